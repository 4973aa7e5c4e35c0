# The demo follows the calendar: mkdata --month moves every date of a
# description by whole months (a day the month lacks becomes its last), and
# make demo writes the sample so that it ends in DEMO_MONTH. A sample only
# looked at moves on to the next month; one whose files were changed stays.
source "$(dirname "$0")/lib.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="$(cd "$BIN/.." && pwd)"
MKDATA="$BUILD_DIR/tools/mkdata"
DEMO="$WORK/demo"

# The dates of the records of a data directory, in file order.
dates() { "$BIN/quorvale-data" csv --account 1 "$1" | awk -F, 'NR > 1 { printf "%s ", $3 }'; }

# 1. Moving by months, the day kept where the month has it, and as many
# records in every month.
cat > "$WORK/months.txt" <<'EOF'
month 01/24
account 1 "Moving"
data 7CHECK1.DAT
repeat monthly 01/31/24 04/30/24 D group=1 amount=1 payee="Salary"
EOF
cases=(
    "2024-01|2024-01-31 2024-02-29 2024-03-31 2024-04-30 "
    "2024-02|2024-02-29 2024-03-31 2024-04-30 2024-05-31 "
    "2023-12|2023-12-31 2024-01-31 2024-02-29 2024-03-31 "
    "2025-02|2025-02-28 2025-03-31 2025-04-30 2025-05-31 "
)
for c in "${cases[@]}"; do
    month=${c%%|*} expected=${c#*|}
    rm -rf "$WORK/out" && mkdir "$WORK/out"
    "$MKDATA" --month "$month" "$WORK/months.txt" "$WORK/out" || fail "mkdata --month $month"
    [ "$(dates "$WORK/out")" = "$expected" ] || fail "--month $month: dates $(dates "$WORK/out"), not $expected"
    [ "$(cat "$WORK/out/.mkdata-month")" = "$month" ] || fail "--month $month: .mkdata-month"
done
# Refused: a month outside the two-digit years, a date moved out of them, a
# description without its month.
status=0; "$MKDATA" --month 2019-12 "$WORK/months.txt" "$WORK/out" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "--month 2019-12: exit status $status"
"$MKDATA" --month 2099-12 "$WORK/months.txt" "$WORK/out" 2>"$WORK/err" && fail "a date moved past 12/31/99 was written"
grep -q 'leaves the years 20 to 99' "$WORK/err" || fail "moved too far: $(cat "$WORK/err")"
sed 1d "$WORK/months.txt" > "$WORK/nomonth.txt"
"$MKDATA" --month 2024-02 "$WORK/nomonth.txt" "$WORK/out" 2>"$WORK/err" && fail "--month without a month directive"
grep -q 'month directive' "$WORK/err" || fail "no month directive: $(cat "$WORK/err")"

# 2. make demo for a month: three years and a quarter of records ending in
# it, the unpaid bills in the next two months.
demo() {
    make -C "$ROOT" --no-print-directory demo BUILD="$BUILD_DIR" DEMO="$DEMO" DEMO_MONTH="$1" \
        > "$WORK/make.log" 2>&1 || { cat "$WORK/make.log" >&2; fail "make demo for $1"; }
}
span() {
    "$BIN/quorvale-data" csv "$DEMO" | awk -F, -v file="$1" '$1 ~ file { print substr($3, 1, 7) }' \
        | sort -u | awk '{ n++; last = $0 } NR == 1 { first = $0 } END { print first, last, n }'
}
demo 2027-01
[ "$(span '^7CHECK1')" = "2023-11 2027-01 39" ] || fail "the demo's checking records span $(span '^7CHECK1')"
[ "$(span '^7UNPDB1')" = "2027-02 2027-03 2" ] || fail "the demo's unpaid bills span $(span '^7UNPDB1')"
"$BIN/quorvale-data" check "$DEMO" > "$WORK/check.txt" || fail "the moved demo has faults: $(cat "$WORK/check.txt")"

# The same month again writes nothing. (The files are not dated back: a
# description newer than the sample, as in a fresh checkout, rewrites it.)
sleep 1 && touch "$WORK/marker"
demo 2027-01
[ -z "$(find "$DEMO" -name '7*' -newer "$WORK/marker")" ] || fail "the demo was written again in its own month"

# Looked at in the program (the menu, a quit that saves), it moves on with
# the calendar.
new_session "cd '$DEMO' && QV7=589 TERM=screen ./UTILQV7.OVL; echo \$? > '$WORK/exit-status'; sleep 60"
wait_for "Hit first capital letter to choose"
quit_from_menu "in the demo"
demo 2027-02
grep -q 'moved from 2027-01 to 2027-02' "$WORK/make.log" || fail "no word of the move: $(cat "$WORK/make.log")"
[ "$(span '^7CHECK1')" = "2023-12 2027-02 39" ] || fail "the moved demo spans $(span '^7CHECK1')"

# Changed data stay as they are, whatever the month.
printf 'X' | dd of="$DEMO/7CHECK2.DAT" bs=1 seek=200 conv=notrunc 2>/dev/null
mkdir "$WORK/kept" && cp -p "$DEMO"/7* "$DEMO/ACCOUNT.QV7" "$WORK/kept/"
demo 2027-05
grep -q '7CHECK2.DAT was changed since the sample was written for 2027-02' "$WORK/make.log" \
    || fail "no word of the changed data: $(cat "$WORK/make.log")"
for f in "$WORK/kept"/*; do
    cmp -s "$f" "$DEMO/$(basename "$f")" || fail "the changed demo's $(basename "$f") was written again"
done
[ "$(cat "$DEMO/.mkdata-month")" = 2027-02 ] || fail "the changed demo's month: $(cat "$DEMO/.mkdata-month")"
pass
