# The install rules (cmake --install, which make install runs) into a
# staging directory (DESTDIR), then the launcher in a data directory: it
# sets QV7, creates or completes CONFIG.QV7 so that the system path names
# the installed programs, and the hand-off to a sibling stand-in and back
# works from there. Last the Debian package: make deb builds it from a copy
# of the sources, lintian finds nothing, it installs into a throwaway root
# with the same files in the same places, and its launcher starts the
# program in an empty directory.
source "$(dirname "$0")/lib.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="$(cd "$BIN/.." && pwd)"
STAGE="$WORK/stage"
PREFIX=/usr/local
LIB="$STAGE$PREFIX/lib/quorvale"
LAUNCHER="$STAGE$PREFIX/bin/quorvale"

DESTDIR="$STAGE" cmake --install "$BUILD_DIR" --prefix "$PREFIX" --strip >/dev/null || fail "cmake --install failed"
for f in UTILQV7.OVL QUORVALE.EXE SETUPQV7.OVL; do
    [ -x "$LIB/$f" ] || fail "$LIB/$f missing or not executable"
done
[ -f "$LIB/QUORVALE.HLP" ] || fail "QUORVALE.HLP not installed"
[ -x "$LAUNCHER" ] || fail "launcher not installed"
[ -x "$STAGE$PREFIX/bin/quorvale-data" ] || fail "quorvale-data not installed"
"$STAGE$PREFIX/bin/quorvale-data" --help | grep -q '^usage: quorvale-data' || fail "quorvale-data --help"
for page in quorvale.1 quorvale-data.1 quorvale-pdf.1; do
    [ -f "$STAGE$PREFIX/share/man/man1/$page" ] || fail "manual page $page not installed"
done
if command -v groff >/dev/null; then
    for page in quorvale.1 quorvale-data.1 quorvale-pdf.1; do
        warnings=$(groff -man -ww -z "$STAGE$PREFIX/share/man/man1/$page" 2>&1)
        [ -z "$warnings" ] || fail "manual page $page: $warnings"
    done
fi
# The version of project() is the one the programs, the launcher and the
# manual page show; --help is a usage; a wrong argument is refused with it.
VERSION=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$VERSION" ] || fail "no VERSION in project() of CMakeLists.txt"
for prog in "$LAUNCHER" "$LIB/UTILQV7.OVL"; do
    [ "$(TERM=dumb "$prog" --version </dev/null)" = "quorvale $VERSION" ] || fail "$prog --version"
    TERM=dumb "$prog" --help </dev/null > "$WORK/help.txt" || fail "$prog --help exit status"
    grep -q '^usage: quorvale' "$WORK/help.txt" || fail "$prog --help: $(cat "$WORK/help.txt")"
    for word in QV7LPT1 pdf: QV7PDF_PAPER QV7PDF_OFFSET SHELL CONFIG.QV7; do
        grep -qF -- "$word" "$WORK/help.txt" || fail "$prog --help does not name $word"
    done
    status=0
    (cd "$WORK" && TERM=dumb "$prog" extra </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt") || status=$?
    [ "$status" = 2 ] || fail "$prog extra: exit status $status"
    [ ! -s "$WORK/out.txt" ] && grep -q '^usage: quorvale' "$WORK/err.txt" || fail "$prog extra: no usage on standard error"
done
[ ! -e "$WORK/CONFIG.QV7" ] || fail "the launcher with an argument created CONFIG.QV7"
grep -q "^\.TH QUORVALE 1 .*\"quorvale $VERSION\"" "$STAGE$PREFIX/share/man/man1/quorvale.1" \
    || fail "the manual page does not show version $VERSION: $(head -n 1 "$STAGE$PREFIX/share/man/man1/quorvale.1")"
# quorvale-data answers as the program does, and its manual page shows the version.
DATA="$STAGE$PREFIX/bin/quorvale-data"
[ "$("$DATA" --version)" = "quorvale-data $VERSION" ] || fail "quorvale-data --version: $("$DATA" --version)"
status=0
"$DATA" extra >"$WORK/out.txt" 2>"$WORK/err.txt" || status=$?
[ "$status" = 2 ] && [ ! -s "$WORK/out.txt" ] && grep -q '^usage: quorvale-data' "$WORK/err.txt" \
    || fail "quorvale-data extra: exit status $status, $(cat "$WORK/err.txt")"
grep -q "^\.TH QUORVALE-DATA 1 .*\"quorvale-data $VERSION\"" "$STAGE$PREFIX/share/man/man1/quorvale-data.1" \
    || fail "the manual page of quorvale-data does not show version $VERSION"
# Every version the manual pages and the README name is that one.
others=$(grep -ohE 'quorvale(-data)? [0-9]+\.[0-9]+\.[0-9]+|\(1\.[0-9]+\.[0-9]+\)' "$ROOT/man/quorvale.1" \
    "$ROOT/man/quorvale-data.1" "$ROOT/README.md" | grep -vF "$VERSION" || true)
[ -z "$others" ] || fail "another version in the manual page or the README: $others"
# The renderer answers as the program does.
PDF="$STAGE$PREFIX/bin/quorvale-pdf"
[ -x "$PDF" ] || fail "quorvale-pdf not installed"
[ "$("$PDF" --version </dev/null)" = "quorvale-pdf $VERSION" ] || fail "quorvale-pdf --version"
"$PDF" --help </dev/null | grep -q '^usage: quorvale-pdf' || fail "quorvale-pdf --help"
status=0
"$PDF" extra </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt" || status=$?
[ "$status" = 2 ] && [ ! -s "$WORK/out.txt" ] && grep -q '^usage: quorvale-pdf' "$WORK/err.txt" \
    || fail "quorvale-pdf extra: status $status, $(cat "$WORK/err.txt")"
grep -q "^\.TH QUORVALE-PDF 1 .*\"quorvale $VERSION\"" "$STAGE$PREFIX/share/man/man1/quorvale-pdf.1" \
    || fail "the manual page of quorvale-pdf does not show version $VERSION"
# The programs are stripped; the licence is installed beside the README.
for f in "$LIB/UTILQV7.OVL" "$LIB/QUORVALE.EXE" "$LIB/SETUPQV7.OVL" "$STAGE$PREFIX/bin/quorvale-data" "$PDF"; do
    sections=$(readelf -S -W "$f") || fail "readelf $f"
    ! grep -qE '\.symtab|\.debug_' <<<"$sections" || fail "$f is not stripped"
done
cmp -s "$ROOT/LICENSE" "$STAGE$PREFIX/share/doc/quorvale/LICENSE" || fail "LICENSE not installed"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$ROOT/LICENSE" && grep -q 'Version 3, 29 June 2007' "$ROOT/LICENSE" \
    || fail "LICENSE is not the GPL version 3"

DEFAULTS_REST=$(printf '15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"F","[MM/DD/YY]",0,"$","Y","N",1,"","",0,0,66,55\r\n_')

# Starts a launcher in a fresh session: qv7 ("-" for none), directory, launcher.
start_launcher() {
    local qv7="$1" dir="$2" launcher="$3" envset
    envset="QV7='$qv7'"
    [ "$qv7" = "-" ] && envset="-u QV7"
    tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
    rm -f "$WORK/exit-status" "$WORK/launcher.err"
    new_session "cd '$dir' && env $envset TERM=screen '$launcher' 2>'$WORK/launcher.err'; echo \$? > '$WORK/exit-status'; sleep 60"
}

quit_program() {
    keys q
    wait_for "Press ENTER or END key to save all data"
    keys Enter
    local status
    status=$(wait_exit)
    [ "$status" = 0 ] || fail "exit status $status"
}

# 1. No QV7, no CONFIG.QV7: the defaults with the installed system path.
mkdir -p "$WORK/data"
start_launcher - "$WORK/data" "$LAUNCHER"
wait_for "Hit first capital letter to choose"
refute "Improper Quorvale installation."
[ -f "$WORK/data/CONFIG.QV7" ] || fail "no CONFIG.QV7 created"
grep -qF "quorvale: created CONFIG.QV7 in $WORK/data" "$WORK/launcher.err" \
    || fail "the launcher did not say it created CONFIG.QV7: $(cat "$WORK/launcher.err")"
line1=$(head -n 1 "$WORK/data/CONFIG.QV7")
[ "$line1" = "$(printf '"","%s/","1:",1,1\r' "$LIB")" ] || fail "CONFIG.QV7 line 1: $line1"
[ "$(tail -n +2 "$WORK/data/CONFIG.QV7"; echo _)" = "$DEFAULTS_REST" ] \
    || fail "CONFIG.QV7 after line 1: $(cat -A "$WORK/data/CONFIG.QV7")"
# The help file comes from the system path.
keys F1
wait_for "Press PgDn for more or Esc to Quit"
keys Escape
wait_gone "Press PgDn for more"
# Hand-off to the main program's stand-in, found in the system path, and back.
keys e
wait_for 'Function "CE" (Edit data)'
wait_for "belongs to QUORVALE.EXE, which is not installed."
keys x
wait_for "iMport data"
wait_for "Transfer data"
quit_program
[ "$(head -n 1 "$WORK/data/CONFIG.QV7")" = "$line1" ] || fail "the quit lost the system path"

# The installed program finds the renderer in the bin directory beside its
# lib/quorvale/: a test print to a PDF file.
cp "$ROOT/tools/CHEKFORM.CFM" "$WORK/data/"
tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
new_session "cd '$WORK/data' && env QV7=589 QV7LPT1='pdf:$WORK/data/test.pdf' TERM=screen '$LAUNCHER'; sleep 60"
wait_for "Hit first capital letter to choose"
test_print_from_menu
keys x
wait_for "PRINTED TO test.pdf"
pdfinfo "$WORK/data/test.pdf" | grep -qE '^Pages: +1$' || fail "the installed program printed no PDF page"
keys Escape
wait_for "Check writer"

# 2. A CONFIG.QV7 of the user's with an empty system path: only that item
# is filled in. QV7 as given is passed on (FDD runs the data path change).
mkdir -p "$WORK/books/ledger"
printf '"ledger/","","2:",1,1\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"S","[DD/MM/YY]",1,"$","N","N",0,"","",0,0,66,55\r\n' \
    > "$WORK/books/CONFIG.QV7"
expected=$(printf '"ledger/","%s/","2:",1,1\r\n' "$LIB"; tail -n +2 "$WORK/books/CONFIG.QV7"; echo _)
start_launcher FDD "$WORK/books" "$LAUNCHER"
wait_for "Enter Data Drive & Path:    ledger"
! grep -q created "$WORK/launcher.err" || fail "the launcher claims to have created a CONFIG.QV7 that was there"
[ "$(cat "$WORK/books/CONFIG.QV7"; echo _)" = "$expected" ] \
    || fail "CONFIG.QV7 completed wrongly: $(cat -A "$WORK/books/CONFIG.QV7")"
keys Escape
wait_for "Hit first capital letter to choose"
keys S
wait_for "Set colors"
keys o
wait_for 'Function "SO" (Other defaults)'
wait_for "SETUPQV7.OVL"
keys x
wait_for "iMport data"
quit_program

# 3. A system path that is set stays as it is (here without its final "/"),
# and a launcher reached through a symbolic link finds the programs too.
mkdir -p "$WORK/own" "$WORK/bin"
ln -s "$LAUNCHER" "$WORK/bin/quorvale"
printf '"","%s","1:",1,1\r\n' "$LIB" > "$WORK/own/CONFIG.QV7"
cp "$WORK/own/CONFIG.QV7" "$WORK/own.before"
start_launcher F589 "$WORK/own" "$WORK/bin/quorvale"
wait_for "Hit first capital letter to choose"
cmp -s "$WORK/own/CONFIG.QV7" "$WORK/own.before" || fail "a set system path was changed"
keys e
wait_for 'Function "CE" (Edit data)'
keys x
wait_for "iMport data"

# 4. The Debian package. Its build is a whole build of the programs of its
# own, using every processor (the test runs alone).
DEB_DIR="$WORK/deb"
make -C "$ROOT" --no-print-directory deb DEB_BUILD="$DEB_DIR" JOBS="$(nproc)" \
    LINTIAN_FLAGS="--fail-on error,warning" > "$WORK/deb.log" 2>&1 \
    || { tail -n 40 "$WORK/deb.log" >&2; fail "make deb failed (or lintian found an error or a warning)"; }
! grep -n 'warning:' "$WORK/deb.log" || fail "the package build printed warnings"
DEB="$DEB_DIR/quorvale_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$DEB" ] || fail "no $DEB: $(ls "$DEB_DIR")"
depends=$(dpkg-deb -f "$DEB" Depends)
for p in libncursesw6 libcairo2 libofx7 fonts-dejavu-core; do
    grep -qw "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# Installed into a throwaway root (its dependencies are this machine's);
# without root only unpacked.
ROOTFS="$WORK/root"
if [ "$(id -u)" = 0 ]; then
    mkdir -p "$ROOTFS/var/lib/dpkg/info" "$ROOTFS/var/lib/dpkg/updates"
    : > "$ROOTFS/var/lib/dpkg/status"
    dpkg --root="$ROOTFS" --log=/dev/null --force-depends -i "$DEB" > "$WORK/dpkg.log" 2>&1 \
        || { cat "$WORK/dpkg.log" >&2; fail "dpkg -i failed"; }
    dpkg --root="$ROOTFS" -s quorvale | grep -q '^Status: install ok installed' || fail "the package is not installed"
else
    dpkg-deb -x "$DEB" "$ROOTFS" || fail "dpkg-deb -x failed"
fi
# The files of make install, in the same places under /usr (manual pages
# and README compressed; the licence is debian/copyright).
installed() {
    (cd "$1" && find . -type f) | sed -E 's#^\./(usr/local|usr)/##; s#\.gz$##' \
        | grep -vE '^share/doc/quorvale/(LICENSE|changelog|copyright)$|^share/lintian/|^\./var/' | sort
}
[ "$(installed "$ROOTFS")" = "$(installed "$STAGE")" ] \
    || fail "the package and make install differ: $(diff <(installed "$STAGE") <(installed "$ROOTFS"))"
[ "$(TERM=dumb "$ROOTFS/usr/bin/quorvale" --version </dev/null)" = "quorvale $VERSION" ] \
    || fail "the packaged quorvale --version"
mkdir -p "$WORK/empty"
start_launcher - "$WORK/empty" "$ROOTFS/usr/bin/quorvale"
wait_for "Hit first capital letter to choose"
[ "$(head -n 1 "$WORK/empty/CONFIG.QV7")" = "$(printf '"","%s/","1:",1,1\r' "$ROOTFS/usr/lib/quorvale")" ] \
    || fail "CONFIG.QV7 of the packaged launcher: $(head -n 1 "$WORK/empty/CONFIG.QV7")"
quit_program
pass
