# The check writer through the menu: the editor creates the default check
# format, and a test print of it reaches the printer file byte for byte
# (33 times CR LF and 80 characters); a second test print in the same run
# follows it without the alignment warning.
source "$(dirname "$0")/lib.sh"
install_programs
EXPECTED="$(cd "$(dirname "$0")/../data/checks" && pwd)/test_print_default.prn"

start_program FWC
wait_for "FIELD LENGTH"
wait_for "Use F1 for help in calling default configuration"
[ -f "$WORK/CHEKFORM.CFM" ] || fail "CHEKFORM.CFM was not created"
[ "$(grep -c . "$WORK/CHEKFORM.CFM")" = 67 ] || fail "CHEKFORM.CFM does not have 67 lines"
test_print_from_editor
wait_for "check in printer if necessary."
keys x
for i in $(seq 1 100); do
    [ "$(stat -c %s "$WORK/LPT1.PRN" 2>/dev/null || echo 0)" = 2706 ] && break
    sleep 0.1
done
cmp "$WORK/LPT1.PRN" "$EXPECTED" || fail "the test page differs from $EXPECTED"

wait_for "Check format Macro:   CHEKFORM.CFM"
keys Enter
for i in $(seq 1 100); do
    [ "$(stat -c %s "$WORK/LPT1.PRN")" = 5412 ] && break
    sleep 0.1
done
refute "Printing will start here"
cat "$EXPECTED" "$EXPECTED" | cmp - "$WORK/LPT1.PRN" || fail "the second test page differs"
wait_for "Check format Macro:   CHEKFORM.CFM"
keys Escape
wait_for "Check writer"
pass
