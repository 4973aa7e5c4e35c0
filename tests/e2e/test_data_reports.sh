# quorvale-data on the fixture of tests/data/companion/: the output of each
# subcommand against its golden file (QV_UPDATE_GOLDEN=1 writes them anew),
# the journal through the real hledger, the CSV through Python's csv module,
# check on a copy with one fault of each kind, and the usage errors.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
FIXTURES="$ROOT/tests/data/companion"
MKDATA="$(cd "$BIN/.." && pwd)/tools/mkdata"
Q="$BIN/quorvale-data"
WORK="$(mktemp -d /tmp/qvdata-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$WORK/data"
"$MKDATA" "$FIXTURES/fixture.txt" "$WORK/data" || fail "mkdata fixture.txt"
D="$WORK/data"

# 1. Goldens: golden file, then the arguments.
golden() {
    local file="$1"; shift
    "$Q" "$@" > "$WORK/out" || fail "quorvale-data $* exited $?"
    if [ "${QV_UPDATE_GOLDEN:-}" = 1 ]; then cp "$WORK/out" "$FIXTURES/$file"; return; fi
    diff -u "$FIXTURES/$file" "$WORK/out" >&2 || fail "quorvale-data $* differs from $file"
}
golden list.golden list "$D"
golden journal.golden journal "$D"
golden journal-account2.golden journal --account 2 "$D"
golden journal-investments.golden journal --investments "$D"
golden journal-dates.golden journal --account 1 --from 01/05/24 --to 02/04/24 "$D"
golden csv.golden csv "$D"
golden csv-investments.golden csv --investments "$D"
golden check-clean.golden check "$D"
# The current directory is the default.
(cd "$D" && "$Q" list) | cmp -s - "$FIXTURES/list.golden" || fail "list without DIR"

# 2. hledger reads the journal, and its balance of each sub-account is the
# balance of the records: the start record's balance on its date, plus what
# the records dated after it move (money out negative in the CSV).
"$Q" journal "$D" | hledger -f - check || fail "hledger check"
"$Q" journal --investments "$D" | hledger -f - check || fail "hledger check of the investments"
"$Q" journal "$D" | hledger -f - balance --flat --no-total -O csv assets > "$WORK/hledger.csv" \
    || fail "hledger balance"
"$Q" csv "$D" > "$WORK/records.csv"
python3 - "$WORK/records.csv" "$WORK/hledger.csv" <<'PY' || fail "hledger balances differ from the records"
import csv, sys
from decimal import Decimal
# Start records of the fixture: (account, sub-account) -> (balance, date).
starts = {("Family", "Joint"): (Decimal("1940.50"), "2024-02-29"),
          ("Family", "Savings"): (Decimal("525.00"), "2024-02-15"),
          ("Shop- Main St", "Till"): (Decimal("250.00"), "2024-02-29")}
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
assert rows and list(rows[0].keys())[:4] == ["file", "rec", "date", "kind"], rows[0].keys()
recorded, moved = {}, {}
for r in rows:
    if r["kind"] not in "CWPDIRO" or r["main_kind"] == "B":
        continue
    key = (r["account"].replace(":", "-"), r["sub_account"])
    amount = Decimal(r["amount"])
    recorded[key] = recorded.get(key, Decimal(0)) + amount
    if key in starts and r["date"] > starts[key][1]:
        moved[key] = moved.get(key, Decimal(0)) + amount
expected = {}
for key in recorded:
    expected[key] = starts[key][0] + moved.get(key, Decimal(0)) if key in starts else recorded[key]
# On this fixture the start records of account 1 agree with its records.
assert recorded[("Family", "Joint")] == starts[("Family", "Joint")][0], recorded
with open(sys.argv[2], newline="", encoding="utf-8") as f:
    got = {}
    for row in list(csv.reader(f))[1:]:
        parts = row[0].split(":")
        got[(parts[2], parts[3])] = Decimal(row[1])
if got != expected:
    print("hledger:", got, "\nrecords:", expected, file=sys.stderr)
    sys.exit(1)
# A payee with a comma comes back whole.
assert any(r["payee"] == "Acme, Tool & Die" for r in rows)
# Split parts carry the check number of their main record.
parts = [r for r in rows if r["kind"] == "S"]
assert parts and all(r["check"] == "102" for r in parts), parts
PY

# Names are code page 437: a glyph comes out in UTF-8, a control byte as a
# blank (runs of blanks as one, which hledger would end a name at).
cp -r "$D" "$WORK/glyphs"
python3 - "$WORK/glyphs/7GROUP2.DAT" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(40)
    f.write(b"Caf\x82\x07 \x01bar".ljust(20))
PY
"$Q" journal --account 2 "$WORK/glyphs" > "$WORK/out"
grep -q '^    expenses:Café bar  ' "$WORK/out" || fail "a code page 437 name: $(grep expenses "$WORK/out")"
"$Q" journal --account 2 "$WORK/glyphs" | hledger -f - check || fail "hledger check with a code page 437 name"

# 3. check on a copy with one fault of each kind. faults.txt describes the
# files; the bytes no description can hold are patched here.
mkdir "$WORK/faults"
"$MKDATA" "$FIXTURES/faults.txt" "$WORK/faults" || fail "mkdata faults.txt"
python3 - "$WORK/faults" <<'PY'
import sys
d = sys.argv[1] + "/"
def patch(name, rec, offset, value):
    with open(d + name, "r+b") as f:
        f.seek((rec + 1) * 64 + offset)
        f.write(value)
patch("7CHECK1.DAT", 2, 0, b"X")       # REC 2: an unknown kind
patch("7CHECK1.DAT", 3, 2, bytes([31]))  # REC 3: February 31st
with open(d + "7CHECK2.DAT", "ab") as f:
    f.write(b"\0" * 10)                # a cut-off last record
with open(d + "7INITC1.DAT", "r+b") as f:
    f.seek(19)
    f.write(b"13/01/24")              # a balance date of month 13
PY
set +e
"$Q" check "$WORK/faults" > "$WORK/out"
status=$?
set -e
[ "$status" = 1 ] || fail "check on faults exited $status"
if [ "${QV_UPDATE_GOLDEN:-}" = 1 ]; then cp "$WORK/out" "$FIXTURES/check-faults.golden"
else diff -u "$FIXTURES/check-faults.golden" "$WORK/out" >&2 || fail "check on faults differs"; fi

# The journal of the faulty files still reads: what cannot be a transaction
# is a comment.
"$Q" journal "$WORK/faults" > "$WORK/out"
hledger -f "$WORK/out" check || fail "hledger check of the faulty files' journal"
grep -q '^; REC 3: impossible date, left out$' "$WORK/out" || fail "no note of the impossible date"
grep -q '^; REC 9: split parts without their main record, left out$' "$WORK/out" || fail "no note of the cut-off parts"

# 4. Usage: bad usage exits 2 with the usage on standard error; --help
# prints it on standard output; an unreadable directory is one line.
while IFS='|' read -r expected args; do
    set +e
    # shellcheck disable=SC2086
    "$Q" $args > "$WORK/out" 2> "$WORK/err"
    status=$?
    set -e
    [ "$status" = "$expected" ] || fail "quorvale-data $args exited $status, not $expected"
    if [ "$expected" = 2 ]; then
        grep -q '^usage: quorvale-data' "$WORK/err" || fail "quorvale-data $args: no usage on stderr"
        [ ! -s "$WORK/out" ] || fail "quorvale-data $args wrote to stdout"
    fi
done <<EOF2
2|
2|frobnicate
2|list --account 1
2|journal --account 17 $D
2|journal --account 1 --investments $D
2|journal --from 02/30/24 $D
2|csv --from 01/01/24 $D
2|check $D $D
0|--help
0|journal --help
1|list $WORK/missing
EOF2
"$Q" list --help > "$WORK/out" && grep -q '^usage: quorvale-data' "$WORK/out" || fail "--help prints no usage"
"$Q" list "$WORK/missing" > "$WORK/out" 2> "$WORK/err" || true
[ "$(cat "$WORK/err")" = "quorvale-data: $WORK/missing: path not found" ] || fail "a missing directory: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || fail "a missing directory: output on stdout"
# A data file that another program holds under an exclusive lock (flock
# holds it while it runs the report) is one line naming it, exit status 1.
if command -v flock >/dev/null; then
    set +e
    flock -x "$D/7CHECK1.DAT" "$Q" csv --account 1 "$D" > "$WORK/out" 2> "$WORK/err"
    status=$?
    set -e
    [ "$status" = 1 ] || fail "a locked file: exit status $status"
    [ "$(cat "$WORK/err")" = "quorvale-data: 7CHECK1.DAT: in use by another program" ] \
        || fail "a locked file: $(cat "$WORK/err")"
fi
echo "data reports: all passed"
