# F5 at the menu bar shows the main-account names of ACCOUNT.QV7; the sample
# files come from mkdata. The Checking menu shows the active sub-account's name.
source "$(dirname "$0")/lib.sh"
install_programs
MKDATA="$BIN/../tools/mkdata"
[ -x "$MKDATA" ] || fail "mkdata is not built at $MKDATA"
cat > "$WORK/names.txt" <<'DESCRIPTION'
account 1 "Family Checking"
account 2 "Home Business"
account 9 "Rainy Day Fund"
account 16 "Last of Sixteen"
names 7GROUP1.DAT "Family Books"
name "Groceries"
names 7SUBNM1.DAT
name "Joint checking"
start 7INITC1.DAT
startrec 1 balance=1250.75 date=03/31/92 check=1044 warn=100
DESCRIPTION
"$MKDATA" "$WORK/names.txt" "$WORK" || fail "mkdata failed"

start_program 589
wait_for "Add data"
wait_for "Joint checking"
keys F5
wait_for "Checking (Main) Account Names"
wait_for "ACCOUNT # 1: Family Checking"
wait_for "ACCOUNT # 2: Home Business"
wait_for "ACCOUNT # 3: Checking Account 3"
wait_for "ACCOUNT # 9: Rainy Day Fund"
wait_for "ACCOUNT #16: Last of Sixteen"
wait_for "Press Something"
keys x
wait_gone "Checking (Main) Account Names"
wait_for "Add data"
pass
