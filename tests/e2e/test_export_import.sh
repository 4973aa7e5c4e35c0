# Export of an mkdata checking account through the screens to a delimited
# file, checked line by line against the expected file; then an import of
# that file into an empty account and an export of that account, which
# gives the same lines: the same records came back.
source "$(dirname "$0")/lib.sh"
DATA="$(cd "$(dirname "$0")/../data/exchange" && pwd)"
install_programs
MKDATA="$BIN/../tools/mkdata"
[ -x "$MKDATA" ] || fail "mkdata is not built at $MKDATA"
"$MKDATA" "$DATA/roundtrip.txt" "$WORK" > /dev/null || fail "mkdata failed"

# Fills the export form: account, file name, all sub-accounts, REC 1-99999.
export_account() {
    local account="$1" name="$2"
    wait_for "Take data from:"
    keys "$account" Enter Enter Enter Enter
    keys "$name" Enter
    keys ALL Enter Enter Enter Enter Enter
    keys 1 Enter 99999
    keys Enter Enter Enter Enter Enter Enter
}

# Compares an export file with the expected one, line by line.
check_lines() {
    local file="$1" expected="$2" n=0 line
    [ -f "$file" ] || fail "$(basename "$file") was not written"
    [ "$(wc -l < "$file")" = "$(wc -l < "$expected")" ] || fail "$(basename "$file"): wrong number of lines"
    while IFS= read -r line; do
        n=$((n + 1))
        [ "$line" = "$(sed -n "${n}p" "$expected")" ] || fail "$(basename "$file") line $n: $line"
    done < "$file"
    cmp -s "$file" "$expected" || fail "$(basename "$file") differs from $(basename "$expected")"
}

start_program FUE
wait_for "EXPORT DATA"
export_account 1 EXPORT.TXT
wait_for "iMport data"
check_lines "$WORK/EXPORT.TXT" "$DATA/roundtrip_export.txt"

keys M
wait_for "IMPORT DATA"
wait_for "Send data to:"
keys 2 Enter Enter Enter Enter
keys EXPORT.TXT Enter
wait_for "iMport data"
refute "Data error"
[ "$(stat -c %s "$WORK/7CHECK2.DAT")" = $(( (2 + 12) * 64 )) ] || fail "7CHECK2.DAT does not hold 12 records"

keys E
wait_for "EXPORT DATA"
export_account 2 AGAIN.TXT
wait_for "iMport data"
check_lines "$WORK/AGAIN.TXT" "$DATA/roundtrip_export.txt"

keys Escape
wait_for "Press Enter to quit"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
pass
