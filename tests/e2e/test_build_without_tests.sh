# A package build: configured without the tests and without GoogleTest, the
# programs and the help file build, answer --version and --help without a
# terminal, and the test programs are not part of the build.
source "$(dirname "$0")/lib.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$WORK/build"
VERSION=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$VERSION" ] || fail "no VERSION in project() of CMakeLists.txt"

cmake -S "$ROOT" -B "$OUT" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_BUILD_TYPE=Release > "$WORK/configure.log" 2>&1 \
    || { cat "$WORK/configure.log" >&2; fail "configuring without the tests failed"; }
cmake --build "$OUT" -j "$(nproc)" --target utilqv7 quorvale_data standin_main standin_setup helpfile \
    > "$WORK/build.log" 2>&1 || { tail -n 40 "$WORK/build.log" >&2; fail "building without the tests failed"; }
for f in UTILQV7.OVL QUORVALE.EXE SETUPQV7.OVL quorvale-data; do
    [ -x "$OUT/bin/$f" ] || fail "$f was not built"
done
[ -f "$OUT/bin/QUORVALE.HLP" ] || fail "the help file was not built"
cmake --build "$OUT" --target help > "$WORK/targets" 2>&1
for t in unit_tests pngcompare; do
    grep -qw "$t" "$WORK/targets" && fail "$t is a target of a build without tests"
done
[ "$(TERM=dumb "$OUT/bin/UTILQV7.OVL" --version </dev/null)" = "quorvale $VERSION" ] || fail "--version"
TERM=dumb "$OUT/bin/UTILQV7.OVL" --help </dev/null | grep -q '^usage: quorvale' || fail "--help"
pass
