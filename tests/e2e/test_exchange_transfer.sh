# Transfer through the screens: the February records of an mkdata account
# are moved to an archive directory (appended there, left deleted in the
# source); a transfer past the record limit shows its error box and goes
# back to the menu bar without touching either file.
source "$(dirname "$0")/lib.sh"
install_programs
MKDATA="$BIN/../tools/mkdata"
[ -x "$MKDATA" ] || fail "mkdata is not built at $MKDATA"
cat > "$WORK/data.txt" <<'DESCRIPTION'
account 1 "Family Checking"
data 7CHECK1.DAT
rec O 01/01/91 amount=100.00 payee="Opening balance"
rec D 02/01/91 group=9 amount=50.00 payee="February deposit"
rec C 02/15/91 check=101 group=2 amount=20.00 payee="February check"
rec D 03/01/91 group=9 amount=60.00 payee="March deposit"
DESCRIPTION
"$MKDATA" "$WORK/data.txt" "$WORK" > /dev/null || fail "mkdata failed"
mkdir "$WORK/archive" "$WORK/full"
truncate -s $(( 32695 * 64 )) "$WORK/full/7CHECK1.DAT"

kind_of() { dd if="$1" bs=1 skip=$(( ($2 - 1) * 64 )) count=1 2>/dev/null; }

# Account 1 to account 1 in the directory, all sub-accounts, dates or REC 1-99999.
transfer_to() {
    local directory="$1" delete="$2"
    shift 2
    wait_for "Send data to:"
    keys Enter Enter 1 Enter "$directory" Enter
    keys ALL Enter Enter Enter Enter Enter "$delete"
    "$@"
}
february() { keys Enter Enter 2 Enter 1 Enter 91 2 Enter 28 91 Enter; }
every_record() { keys 1 Enter 99999 Enter Enter Enter Enter Enter Enter; }

start_program FUT
wait_for "TRANSFER DATA"
transfer_to archive Y february
wait_for "iMport data"
[ "$(stat -c %s "$WORK/archive/7CHECK1.DAT")" = $(( 4 * 64 )) ] || fail "the archive does not hold 2 records"
[ "$(kind_of "$WORK/archive/7CHECK1.DAT" 3)$(kind_of "$WORK/archive/7CHECK1.DAT" 4)" = DC ] ||
    fail "the archive does not hold the February records in order"
[ "$(for n in 3 4 5 6; do kind_of "$WORK/7CHECK1.DAT" $n; done)" = OZZD ] ||
    fail "the source does not hold the moved records as deleted records"

keys T
wait_for "TRANSFER DATA"
transfer_to full Y every_record
wait_for "TOO MANY RECORDS TO ARCHIVE"
wait_for "Error 56 in line"
keys x
wait_gone "TOO MANY RECORDS TO ARCHIVE"
wait_for "Hit first capital letter to choose"
[ "$(stat -c %s "$WORK/full/7CHECK1.DAT")" = $(( 32695 * 64 )) ] || fail "the full destination changed"
[ "$(for n in 3 4 5 6; do kind_of "$WORK/7CHECK1.DAT" $n; done)" = OZZD ] || fail "the source changed"

keys Escape
wait_for "Press Enter to quit"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
pass
