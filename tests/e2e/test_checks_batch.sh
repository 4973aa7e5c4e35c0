# A batch check run over all records of sub-account 1: its two checks
# (one printed before) go to a printer command as one job, which ends with
# the pass of the form; once the command has ended well both are marked "y"
# in the data file; the check of sub-account 2 stays unprinted.
source "$(dirname "$0")/lib.sh"
install_programs
MKDATA="$BIN/../tools/mkdata"
[ -x "$MKDATA" ] || fail "mkdata is not built at $MKDATA"
cat > "$WORK/checks.txt" <<'DESCRIPTION'
account 1 "Family Checking"
names 7SUBNM1.DAT
name "Joint checking"
name "Savings"
data 7CHECK1.DAT
rec O 01/01/92 sub=1 amount=1000.00 payee="Opening balance"
rec C 01/03/92 sub=1 check=1001 amount=865.00 payee="First Federal Mortgage"
memo "January payment"
rec C 01/10/92 sub=2 check=1002 amount=45.10 payee="City Power & Light"
rec C 01/12/92 sub=1 check=1003 amount=24.00 payee="Bell Telephone" print=y
rec D 01/15/92 sub=1 amount=2150.00 payee="Salary"
DESCRIPTION
"$MKDATA" "$WORK/checks.txt" "$WORK" || fail "mkdata failed"
printf '"CHEKFORM.CFM"\r\n' > "$WORK/CHEKFORM.CFM"
for v in 6 11 70 18 13 8 25 65 7 1 30  0 3 1 0 3 0 3 4 1 3 0  0 66 9 0 49 35 9 9 73 65 0 \
         6 11 70 18 13 8 25 65 30 1 30  18 18 0 0 0 18 18 19 0 18 0  9 30 0 0 0 17 45 10 0 29 0; do
    printf '"%s"\r\n' "$v" >> "$WORK/CHEKFORM.CFM"
done

# The print mark (byte 62) of record n.
mark() { dd if="$WORK/7CHECK1.DAT" bs=1 skip=$((($1 - 1) * 64 + 61)) count=1 2>/dev/null; }

export QV7LPT1="|cat > '$WORK/spool.tmp' && mv '$WORK/spool.tmp' '$WORK/spool.prn'"
start_program FWB
wait_for "First record number:"
wait_for "Check format Macro:   CHEKFORM.CFM"
keys 0 Enter 99999 End
wait_for "Printing will start here. Align"
keys x
# Record 7 was printed before; record 4 is marked once the job has ended.
for i in $(seq 1 50); do [ "$(mark 4)" = y ] && break; sleep 0.1; done
wait_gone "Printing Checks"
wait_for "First record number:"
for n in 4 7; do [ "$(mark $n)" = y ] || fail "record $n is not marked printed"; done
[ "$(mark 6)" = N ] || fail "the check of sub-account 2 was marked"
# The marks come after the job: the command had ended (and moved its spool).
[ -e "$WORK/spool.prn" ] || fail "the printer command did not end with the pass"
[ "$(stat -c %s "$WORK/spool.prn")" = $((2 * 33 * 82)) ] || fail "the job does not hold two checks"
grep -qF "EIGHT HUNDRED SIXTY FIVE & 00/100" "$WORK/spool.prn" || fail "no amount in words"
grep -qF "January payment" "$WORK/spool.prn" || fail "no memo"
grep -qF "TWENTY FOUR & 00/100" "$WORK/spool.prn" || fail "the check printed before is missing"
! grep -qF "City Power" "$WORK/spool.prn" || fail "the check of sub-account 2 was printed"

keys Escape
wait_for "Check writer"
pass
