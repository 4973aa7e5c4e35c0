# A checkbook started from nothing, as the README's path goes: quorvale-data
# new writes the directory, import takes the bank's download, and then the
# program's Export and a graph show its transactions, as the journal does
# in hledger; a check written by quorvale-data add stands in the check
# writer's Selected check print as not printed and prints; the program's
# own Import takes a credit-card download (found by its content), and the
# same one again holds every transaction back. The program maps libofx
# (and the SGML parser under it) only once it reads a download.
source "$(dirname "$0")/lib.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
S="$ROOT/tests/data/statement"
Q="$BIN/quorvale-data"
export TZ=UTC
cp "$BIN"/UTILQV7.OVL "$BIN"/QUORVALE.EXE "$BIN"/SETUPQV7.OVL "$WORK"/
[ -f "$BIN"/QUORVALE.HLP ] && cp "$BIN"/QUORVALE.HLP "$WORK"/

"$Q" new "$WORK" --account "Checking" > "$WORK/out" || fail "new: $(cat "$WORK/out")"
grep -q "CONFIG.QV7" "$WORK/out" || fail "new wrote no CONFIG.QV7"
"$Q" import --account 1 "$S/checking-sgml.ofx" "$WORK" > "$WORK/out" || fail "import: $(cat "$WORK/out")"
"$Q" journal "$WORK" | hledger -f - balance --flat --no-total > "$WORK/balance" || fail "hledger"
for line in "1192.23 USD  assets:checking:Checking:Checking" "950.00 USD  expenses:Housing" \
            "-2150.00 USD  income:Salary" "9.00 USD  expenses:Not yet sorted"; do
    grep -qF -- "$line" "$WORK/balance" || fail "hledger lacks '$line': $(cat "$WORK/balance")"
done

# Export: every record of account 1 to EXPORT.TXT.
start_program FUE
wait_for "Take data from:"
keys 1 Enter Enter Enter Enter EXPORT.TXT Enter
keys ALL Enter Enter Enter Enter Enter N
keys 1 Enter 99999 Enter Enter Enter Enter Enter Enter
wait_for "Hit first capital letter to choose"
refute "Enter PURCHASE GROUPS"
for payee in "Landlord Properties" "ACME TOOL PAYROLL" "INTEREST PAID"; do
    grep -q "\"$payee *\"" "$WORK/EXPORT.TXT" || fail "EXPORT.TXT lacks $payee"
done
[ "$(LC_ALL=C grep -c $'"W",1,16,26,0,"Y","N",16,1,"Caf\x82 M\x81ller' "$WORK/EXPORT.TXT")" = 2 ] \
    || fail "EXPORT.TXT lacks the two coffees: $(cat "$WORK/EXPORT.TXT")"
quit_from_menu "after the export"

# A graph of the checks and deposits of January to March 2026 on the screen.
rm -f "$WORK/exit-status"
tmux -L "$SOCKET" kill-server 2>/dev/null || true
start_program FPC
wait_for "CHECKING GRAPH SETUP"
keys Left Enter Enter 0 Enter 010126033126
enters 16
keys Y Y F9
wait_for "Checking Account:  Checking"
wait_for " Months  from  1/26 to  3/26"
wait_for "██"
keys Escape
wait_for "CHECKING GRAPH SETUP"
keys Escape
wait_for "Hit first capital letter to choose"
quit_from_menu "after the graph"

# A check from the shell; the check writer lists it as not printed. Its
# first run finds no check format and opens the editor, which writes the
# default one; then the list shows the bank's check as printed and the new
# one as not, and "1" prints it.
"$Q" add --account 1 --check --date 2026-02-01 --payee "Landlord" --amount 950 "$WORK" > "$WORK/out" \
    || fail "add: $(cat "$WORK/out")"
grep -qx "7CHECK1.DAT REC 7: check 1 of 2026-02-01, Landlord, 950.00, Not yet sorted" "$WORK/out" \
    || fail "add said: $(cat "$WORK/out")"
# From the check writer's menu to the Selected check print of account 1.
selected_check_print() {
    wait_for "Check writer"
    keys C
    wait_for "Selected check print"
    keys S
    wait_for "Macro Name:"
    enters 7
}
rm -f "$WORK/exit-status"
tmux -L "$SOCKET" kill-server 2>/dev/null || true
start_program 589
wait_for "Hit first capital letter to choose"
selected_check_print
wait_for "No macro found."
keys x
wait_for "Check Macro: CHEKFORM.CFM"
keys Escape
selected_check_print
wait_for "REC   CHECK   DATE       PAYEE"
wait_for "    1   1042  1/ 5/26 Landlord Properties           950.00 P"
wait_for "    7      1  2/ 1/26 Landlord                      950.00 N"
keys Down 1
wait_for "Printing will start here. Align"
keys x
for i in $(seq 1 100); do grep -q "Landlord" "$WORK/LPT1.PRN" 2>/dev/null && break; sleep 0.1; done
grep -q "NINE HUNDRED FIFTY & 00/100" "$WORK/LPT1.PRN" || fail "LPT1.PRN lacks the check's amount in words"
grep -q "^ *1 *2/ 1/26 *\$\*\*\*\*\*950.00 *Landlord" "$WORK/LPT1.PRN" || fail "LPT1.PRN lacks the check's stub"
grep -q "January rent" "$WORK/LPT1.PRN" && fail "the bank's check was printed too"
wait_for "    7      1  2/ 1/26 Landlord                      950.00 P"
keys Escape
wait_for "Macro Name:"
keys Escape
wait_for "Hit first capital letter to choose"
quit_from_menu "after the check run"

# The program's Import of a credit-card download named like anything else.
cp "$S/card-v2.qfx" "$WORK/CARD.TXT"
rm -f "$WORK/exit-status"
tmux -L "$SOCKET" kill-server 2>/dev/null || true
ofx_libraries() { grep -oE 'lib(ofx|osp)[^/ ]*\.so' "/proc/$1/maps" | sort -u || true; }
start_program FUi
wait_for "Send data to:"
pid=$(program_pid)
[ -z "$(ofx_libraries "$pid")" ] || fail "the program at rest maps $(ofx_libraries "$pid")"
keys 1 Enter Enter Enter Enter CARD.TXT Enter
wait_for "3 IMPORTED, 0 ALREADY IN FILE.  PRESS SOMETHING"
[ -n "$(ofx_libraries "$pid")" ] || fail "the program read the download without libofx"
keys x
wait_for "Hit first capital letter to choose"
cp "$WORK/7CHECK1.DAT" "$WORK/after-card"
wait_for "iMport data"
keys M
wait_for "Send data to:"
keys 1 Enter Enter Enter Enter CARD.TXT Enter
wait_for "0 IMPORTED, 3 ALREADY IN FILE.  PRESS SOMETHING"
keys x
wait_for "Hit first capital letter to choose"
cmp -s "$WORK/7CHECK1.DAT" "$WORK/after-card" || fail "the second import changed 7CHECK1.DAT"
quit_from_menu "after the imports"
"$Q" csv --account 1 "$WORK" | grep -q ",Säntis Bergbahn Zürich,-120.00," \
    || fail "the card's payee: $("$Q" csv --account 1 "$WORK" | grep -i bergbahn)"
pass
