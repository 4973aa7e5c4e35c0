# `make install` configures a Release build without the tests and without
# GoogleTest, builds the programs with what is installed (never through
# apt-get) and without a warning, and stages them stripped; they answer
# --version and --help without a terminal, and the test programs are no
# targets.
source "$(dirname "$0")/lib.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$WORK/build"
STAGE="$WORK/stage"
VERSION=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$VERSION" ] || fail "no VERSION in project() of CMakeLists.txt"
# An apt-get that only tells it was called.
mkdir -p "$WORK/path"
printf '#!/bin/sh\ntouch "%s/apt-get-called"\nexit 1\n' "$WORK" > "$WORK/path/apt-get"
chmod +x "$WORK/path/apt-get"

PATH="$WORK/path:$PATH" make -C "$ROOT" --no-print-directory install INSTALL_BUILD="$OUT" \
    INSTALL_CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON DESTDIR="$STAGE" PREFIX=/usr \
    JOBS="$(nproc)" > "$WORK/install.log" 2>&1 || { tail -n 40 "$WORK/install.log" >&2; fail "make install failed"; }
[ ! -e "$WORK/apt-get-called" ] || fail "make install called apt-get"
! grep -n 'warning:' "$WORK/install.log" || fail "the Release build printed warnings"
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$OUT/CMakeCache.txt" || fail "the install build is no Release build"
grep -q '^BUILD_TESTING:BOOL=OFF$' "$OUT/CMakeCache.txt" || fail "the install build has the tests"
cmake --build "$OUT" --target help > "$WORK/targets" 2>&1
for t in unit_tests pngcompare; do
    ! grep -qw "$t" "$WORK/targets" || fail "$t is a target of a build without tests"
done
[ ! -e "$OUT/bench" ] || fail "the benchmarks were built"
LIB="$STAGE/usr/lib/quorvale"
for f in "$LIB/UTILQV7.OVL" "$LIB/QUORVALE.EXE" "$LIB/SETUPQV7.OVL" "$STAGE/usr/bin/quorvale-data" \
         "$STAGE/usr/bin/quorvale-pdf"; do
    [ -x "$f" ] || fail "$f was not installed"
    ! readelf -S -W "$f" | grep -qE '\.symtab|\.debug_' || fail "$f is not stripped"
done
[ -f "$LIB/QUORVALE.HLP" ] || fail "the help file was not installed"
[ -f "$STAGE/usr/share/doc/quorvale/LICENSE" ] || fail "LICENSE was not installed"
[ "$(TERM=dumb "$STAGE/usr/bin/quorvale" --version </dev/null)" = "quorvale $VERSION" ] || fail "--version"
TERM=dumb "$STAGE/usr/bin/quorvale" --help </dev/null | grep -q '^usage: quorvale' || fail "--help"
[ "$("$STAGE/usr/bin/quorvale-pdf" --version </dev/null)" = "quorvale-pdf $VERSION" ] || fail "quorvale-pdf --version"
pass
