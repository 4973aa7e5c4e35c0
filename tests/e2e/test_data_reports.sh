# quorvale-data on the fixture of tests/data/companion/: the output of each
# subcommand against its golden file (QV_UPDATE_GOLDEN=1 writes them anew),
# the journal through the real hledger and ledger, the beancount file
# through bean-check and bean-query, the CSV through Python's csv module,
# check on a copy with one fault of each kind, the demo data, and the usage.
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
golden beancount.golden beancount "$D"
golden beancount-investments.golden beancount --investments "$D"
golden csv.golden csv "$D"
golden csv-investments.golden csv --investments "$D"
golden check-clean.golden check "$D"
# The current directory is the default; ISO dates are the same dates.
(cd "$D" && "$Q" list) | cmp -s - "$FIXTURES/list.golden" || fail "list without DIR"
"$Q" journal --account 1 --from 2024-01-05 --to 2024-02-04 "$D" | cmp -s - "$FIXTURES/journal-dates.golden" \
    || fail "ISO dates give another journal"
# The balance of 0 is a warning: check --strict fails on it.
set +e; "$Q" check --strict "$D" > /dev/null; status=$?; set -e
[ "$status" = 1 ] || fail "check --strict on a balance of 0 exited $status"

# 2. The readers. hledger and ledger take every journal strictly and agree
# on the balances, which are what the records give; bean-check takes every
# beancount file, and bean-query's balances are hledger's.
# readers_take DIR ARGS...: the journal and the beancount file of DIR with
# ARGS through every reader, strictly.
readers_take() {
    local dir="$1"; shift
    "$Q" journal "$@" "$dir" > "$WORK/journal" || fail "journal $* of $dir"
    hledger -f "$WORK/journal" check --strict || fail "hledger check --strict of journal $* of $dir"
    ledger -f "$WORK/journal" --strict balance > /dev/null 2> "$WORK/err" && [ ! -s "$WORK/err" ] \
        || fail "ledger --strict on journal $* of $dir: $(cat "$WORK/err")"
    "$Q" beancount "$@" "$dir" > "$WORK/beancount" || fail "beancount $* of $dir"
    bean-check "$WORK/beancount" || fail "bean-check of beancount $* of $dir"
}
# same_values JOURNAL END: hledger's and ledger's market values (-V) of the
# investments at END agree to the cent (a value of half a cent may round
# either way).
same_values() {
    hledger -f "$1" balance -V -e "$2" --flat --no-total assets > "$WORK/hledger-v" || fail "hledger -V -e $2"
    ledger -f "$1" balance -V --end "$2" --flat --no-total assets > "$WORK/ledger-v" || fail "ledger -V --end $2"
    python3 - "$WORK/hledger-v" "$WORK/ledger-v" <<'PY' || fail "hledger and ledger value the investments of $1 differently at $2"
import sys
def values(name):
    out = {}
    for line in open(name, encoding="utf-8"):
        words = line.split()
        if len(words) >= 3:
            out[" ".join(words[2:])] = float(words[0])
    return out
h, l = values(sys.argv[1]), values(sys.argv[2])
assert h and h.keys() == l.keys(), (h, l)
bad = {k: (h[k], l[k]) for k in h if abs(h[k] - l[k]) > 0.011}
assert not bad, bad
PY
}
readers_take "$D"
readers_take "$D" --investments
readers_take "$D" --account 2
"$Q" journal "$D" | hledger -f - balance --flat --no-total -O csv assets > "$WORK/hledger.csv" \
    || fail "hledger balance"
"$Q" journal "$D" > "$WORK/journal"
ledger -f "$WORK/journal" balance --flat --no-total -F '%(account)\t%(quantity(display_total))\n' assets \
    > "$WORK/ledger.tsv" || fail "ledger balance"
"$Q" beancount "$D" > "$WORK/beancount"
bean-query -f csv "$WORK/beancount" "SELECT account, sum(number) AS total GROUP BY account ORDER BY account" \
    > "$WORK/bean.csv" || fail "bean-query"
hledger -f "$WORK/journal" balance --flat --no-total -O csv > "$WORK/hledger-all.csv" || fail "hledger balance"
"$Q" csv "$D" > "$WORK/records.csv"
python3 - "$WORK/records.csv" "$WORK/hledger.csv" "$WORK/ledger.tsv" "$WORK/bean.csv" "$WORK/hledger-all.csv" <<'PY' \
    || fail "the balances of the readers differ from the records"
import csv, sys
from decimal import Decimal
# Sub-accounts whose start balance the records do not reach (older records
# moved away): (account, sub-account) -> (balance, date).
cut = {("Shop- Main St", "Till"): (Decimal("250.00"), "2024-02-29")}
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
assert rows and list(rows[0].keys())[:4] == ["file", "rec", "date", "kind"], rows[0].keys()
recorded, before = {}, {}
for r in rows:
    if r["kind"] not in "CWPDIRO" or r["main_kind"] == "B":
        continue
    key = (r["account"].replace(":", "-"), r["sub_account"])
    amount = Decimal(r["amount"])
    recorded[key] = recorded.get(key, Decimal(0)) + amount
    if key in cut and r["date"] <= cut[key][1]:
        before[key] = before.get(key, Decimal(0)) + amount
# The balance is the records'; where a start balance is cut, the difference
# is an opening balance on top of them.
expected = dict(recorded)
for key, (balance, _) in cut.items():
    expected[key] = recorded[key] + balance - before.get(key, Decimal(0))
def bank(name):
    parts = name.split(":")
    return (parts[2], parts[3])
with open(sys.argv[2], newline="", encoding="utf-8") as f:
    hledger = {bank(row[0]): Decimal(row[1].split()[0]) for row in list(csv.reader(f))[1:]}
with open(sys.argv[3], encoding="utf-8") as f:
    ledger = {bank(line.split("\t")[0]): Decimal(line.split("\t")[1].split()[0]) for line in f if line.strip()}
with open(sys.argv[4], newline="", encoding="utf-8") as f:
    bean = {row[0].strip(): Decimal(row[1].strip() or "0") for row in list(csv.reader(f))[1:]}
for name, got in (("hledger", hledger), ("ledger", ledger)):
    if got != expected:
        print(name + ":", got, "\nrecords:", expected, file=sys.stderr)
        sys.exit(1)
# Every account of bean-query, under its beancount name, holds hledger's.
import re
def bean_name(name):
    parts = []
    for part in name.split(":"):
        part = re.sub(r"[^A-Za-z0-9\x80-\U0010ffff]+", "-", part).strip("-") or "X"
        parts.append(part[0].upper() + part[1:])
    return ":".join(parts)
with open(sys.argv[5], newline="", encoding="utf-8") as f:
    everything = {bean_name(row[0]): Decimal(row[1].split()[0]) for row in list(csv.reader(f))[1:]}
nonzero = {k: v for k, v in bean.items() if v}
if nonzero != {k: v for k, v in everything.items() if v}:
    print("bean-query:", nonzero, "\nhledger:", everything, file=sys.stderr)
    sys.exit(1)
assert bean["Assets:Checking:Shop-Main-St:Safe"] == expected[("Shop- Main St", "Safe")], bean
# A payee with a comma comes back whole; one that a spreadsheet would take
# for a formula stays text, its amount a number.
assert any(r["payee"] == "Acme, Tool & Die" for r in rows)
petty = [r for r in rows if r["payee"].endswith("petty cash")]
assert petty and petty[0]["payee"] == "'=1+2 petty cash" and petty[0]["amount"] == "-10.00", petty
# Split parts carry the check number of their main record.
parts = [r for r in rows if r["kind"] == "S"]
assert parts and all(r["check"] == "102" for r in parts), parts
PY
# The investments' market values: hledger and ledger give the same for the
# same date (without one, ledger values at today's prices, hledger at those
# of the journal's last date).
"$Q" journal --investments "$D" > "$WORK/journal"
same_values "$WORK/journal" 2024-04-01
grep -q '^ *147.40 USD  assets:investments:Growth Fund$' "$WORK/hledger-v" \
    || fail "value of the growth fund: $(cat "$WORK/hledger-v")"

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
hledger -f "$WORK/out" check --strict || fail "hledger check with a code page 437 name"
"$Q" beancount --account 2 "$WORK/glyphs" > "$WORK/out"
bean-check "$WORK/out" || fail "bean-check with a code page 437 name"

# 3. check on a copy with one fault of each kind. faults.txt describes the
# files; the bytes no description can hold are patched here.
mkdir "$WORK/faults"
"$MKDATA" "$FIXTURES/faults.txt" "$WORK/faults" || fail "mkdata faults.txt"
python3 - "$WORK/faults" <<'PY'
import struct, sys
d = sys.argv[1] + "/"
def patch(name, rec, offset, value):
    with open(d + name, "r+b") as f:
        f.seek((rec + 1) * 64 + offset)
        f.write(value)
patch("7CHECK1.DAT", 2, 0, b"X")       # REC 2: an unknown kind
patch("7CHECK1.DAT", 3, 2, bytes([31]))  # REC 3: February 31st
for rec, amount in ((2, 1e308), (3, 1e20), (4, float("nan")), (5, -1.0)):
    patch("7CHECK2.DAT", rec, 11, struct.pack("<d", amount))
patch("7CHECK2.DAT", 6, 6, struct.pack("<f", 1e7))  # a check number out of range
patch("7INVEST.DAT", 1, 45, struct.pack("<d", float("nan")))  # shares that are no number
with open(d + "7INITC2.DAT", "r+b") as f:
    f.seek(11)
    f.write(struct.pack("<d", 1e20))  # a start balance beyond any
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

# The reports of the faulty files still read, with no wrong figure: what
# cannot be a transaction or a row is left out, named in a comment (and on
# standard error), and the exit status is 1.
for report in "journal" "journal --investments" "beancount" "csv" "csv --investments"; do
    set +e
    # shellcheck disable=SC2086
    "$Q" $report "$WORK/faults" > "$WORK/out" 2> "$WORK/err"
    status=$?
    set -e
    [ "$status" = 1 ] || fail "$report of the faulty files exited $status"
    ! grep -q '92233720368547758' "$WORK/out" || fail "$report prints an overflowed figure"
    grep -q '^quorvale-data: 7CHECK2.DAT REC 4: amount nan, not a number, left out$' "$WORK/err" || [ "${report#* }" = "--investments" ] \
        || fail "$report: no line on standard error for the NaN amount: $(cat "$WORK/err")"
    case "$report" in
    journal*) hledger -f "$WORK/out" check --strict || fail "hledger check of the faulty files' $report" ;;
    beancount) bean-check "$WORK/out" || fail "bean-check of the faulty files' beancount" ;;
    esac
    if [ "$report" = journal ]; then
        for note in '7CHECK1.DAT REC 3: impossible date 02/31/24' \
                    '7CHECK1.DAT REC 9: split part REC 9 cut off: no main record of kind "C" after it' \
                    '7CHECK2.DAT REC 2: amount 1e+308 beyond 9999999.99' \
                    '7CHECK2.DAT REC 3: amount 1e+20 beyond 9999999.99' \
                    '7CHECK2.DAT REC 6: check number 10000000.00 outside 0-999999' \
                    '7INITC2.DAT record 1: balance 1e+20 beyond 100000000.00'; do
            grep -qxF "; $note, left out" "$WORK/out" || fail "no comment of the left-out $note"
        done
    fi
done

# 4. The demo data, whole: every reader takes it.
mkdir "$WORK/demo"
"$MKDATA" "$ROOT/tools/demo-data.txt" "$WORK/demo" > /dev/null || fail "mkdata demo-data.txt"
readers_take "$WORK/demo"
readers_take "$WORK/demo" --investments
for end in 2024-01-01 2025-07-01 2026-04-01; do same_values "$WORK/journal" "$end"; done

# 5. Usage: bad usage exits 2 with the usage on standard error; --help
# prints it on standard output, --version the version; an unreadable
# directory is one line.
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
2|journal --from 2050-01-01 $D
2|journal --to 31/01/2026 $D
2|beancount --from 01/01/24 $D
2|csv --from 01/01/24 $D
2|check --account 1 $D
2|check $D $D
2|--version list
0|--help
0|journal --help
1|list $WORK/missing
EOF2
"$Q" list --help > "$WORK/out" && grep -q '^usage: quorvale-data' "$WORK/out" || fail "--help prints no usage"
[ "$("$Q" --version)" = "quorvale-data $(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")" ] \
    || fail "--version: $("$Q" --version)"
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
