# The demo directory as `make demo` lays it out (programs, CONFIG.QV7,
# CHEKFORM.CFM, the sample data): Check writer > Test print prints the
# test page into LPT1.PRN at once, with no format to make first.
source "$(dirname "$0")/lib.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
grep -q 'tools/CHEKFORM.CFM' "$ROOT/Makefile" || fail "the demo target does not copy tools/CHEKFORM.CFM"
cp "$BIN"/UTILQV7.OVL "$BIN"/QUORVALE.EXE "$BIN"/SETUPQV7.OVL "$WORK"/
cp "$ROOT/tools/CONFIG.QV7" "$ROOT/tools/CHEKFORM.CFM" "$WORK"/
make_data "$ROOT/tools/demo-data.txt"
EXPECTED="$ROOT/tests/data/checks/test_print_default.prn"

start_program 589
wait_for "Hit first capital letter to choose"
test_print_from_menu
keys x
for i in $(seq 1 100); do
    [ "$(stat -c %s "$WORK/LPT1.PRN" 2>/dev/null || echo 0)" = 2706 ] && break
    sleep 0.1
done
cmp "$WORK/LPT1.PRN" "$EXPECTED" || fail "the demo's test page differs from $EXPECTED"
wait_for "Check format Macro:   CHEKFORM.CFM"
keys Escape
wait_for "Check writer"
pass
