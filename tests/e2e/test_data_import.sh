# quorvale-data import of the statements of tests/data/statement/ into
# directories that quorvale-data new made: each import read again by an
# independent reader (Debian's python3-ofxparse for the downloads, Python's
# csv module for the CSV) has as many transactions and the same sum; the
# same statement twice adds it once; a full disk (a file-size limit) and a
# file locked by another program leave the data file byte for byte as it
# was; hledger's balance of the journal is the statement's closing balance.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
S="$ROOT/tests/data/statement"
Q="$BIN/quorvale-data"
WORK="$(mktemp -d /tmp/qvimport-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC

fail() { echo "FAIL: $*" >&2; exit 1; }
# An interpreter with Debian's packages (python3-ofxparse), whatever python3
# comes first on the path.
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
"$PY" -c 'import ofxparse' || fail "python3-ofxparse is not installed"

fresh() {
    rm -rf "$WORK/books"
    "$Q" new "$WORK/books" --account "Checking" > /dev/null || fail "new"
}

# The transactions that went into a data file, by quorvale-data csv: their
# count and sum (memos left out).
recorded() {
    "$Q" csv ${2:+$2} "$WORK/books" > "$WORK/records.csv" || fail "csv of $1"
    "$PY" - "$WORK/records.csv" <<'PY'
import csv, sys
from decimal import Decimal
rows = [r for r in csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")) if r["kind"] != "M"]
print(len(rows), sum(Decimal(r["amount"]) for r in rows if r["amount"]))
PY
}

# 1. Each download against ofxparse: the same count and sum of money (for
# the investment statement the count: its records hold prices per share).
# ofxparse reads a version 2 file only in ASCII, so it gets the letters as
# character references; it leaves out a transaction without a name.
for f in checking-sgml.ofx card-v2.qfx two-accounts.ofx invest-v2.ofx; do
    fresh
    args=(--account 1) selection=(--account 1) statementAccount=
    case $f in
    invest-v2.ofx) args=(--account 0) selection=(--investments) ;;
    two-accounts.ofx) args+=(--statement-account 1111) statementAccount=1111 ;;
    esac
    "$Q" import "${args[@]}" "$S/$f" "$WORK/books" > "$WORK/out" || fail "import of $f: $(cat "$WORK/out")"
    ours=$(recorded "$f" "${selection[*]}")
    theirs=$("$PY" - "$S/$f" "$statementAccount" <<'PY' 2>/dev/null
import io, sys
from decimal import Decimal
import ofxparse
data = open(sys.argv[1], "rb").read()
if data.lstrip().startswith(b"<?xml"):
    data = data.decode("utf-8").encode("ascii", "xmlcharrefreplace")
ofx = ofxparse.OfxParser.parse(io.BytesIO(data), fail_fast=False)
account = [a for a in ofx.accounts if not sys.argv[2] or a.account_id == sys.argv[2]][0]
txs = account.statement.transactions
if account.type == ofxparse.AccountType.Investment:
    print(len(txs), "-")
else:
    # quorvale-data csv writes money out negative, as the download does.
    print(len(txs), sum(Decimal(t.amount) for t in txs))
PY
) || fail "ofxparse could not read $f"
    [ "$f" = invest-v2.ofx ] && ours="${ours% *} -"
    echo "$f: $ours"
    [ "$ours" = "$theirs" ] || fail "$f: quorvale-data stored (count sum) $ours, ofxparse reads $theirs"
done

# 2. The CSV of a German bank (";", decimal commas, Latin-1) against
# Python's csv module reading it with the same columns.
fresh
"$Q" import --account 1 "$S/latin1-semicolon.csv" "$WORK/books" > "$WORK/out" || fail "import of the CSV: $(cat "$WORK/out")"
ours=$(recorded latin1-semicolon.csv "--account 1")
theirs=$("$PY" - "$S/latin1-semicolon.csv" <<'PY'
import csv, sys
from decimal import Decimal
def money(text):
    return Decimal(text.replace(".", "").replace(",", ".")) if text else Decimal(0)
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="latin-1"), delimiter=";"))[1:]
print(len(rows), sum(money(r[4]) - money(r[3]) for r in rows))
PY
)
[ "$ours" = "$theirs" ] || fail "the CSV: quorvale-data stored $ours, Python's csv reads $theirs"
grep -q "Housing *rules line 8" "$WORK/out" || fail "the rent is not in Housing by its rule: $(cat "$WORK/out")"
grep -q "Bäckerei Müller" "$WORK/out" || fail "the Latin-1 payee is not shown as such"

# 3. The same statement twice adds it once; hledger's balance is the
# statement's closing balance, as the last line says.
fresh
"$Q" import --account 1 "$S/checking-sgml.ofx" "$WORK/books" > "$WORK/out" || fail "the first import"
tail -n 1 "$WORK/out" | grep -q "is 1192.23, the statement's closing balance 1192.23 of 2026-01-31$" \
    || fail "the closing balance line: $(tail -n 1 "$WORK/out")"
cp "$WORK/books/7CHECK1.DAT" "$WORK/once"
"$Q" import --account 1 "$S/checking-sgml.ofx" "$WORK/books" > "$WORK/out" || fail "the second import"
[ "$(grep -c '^= ' "$WORK/out")" = 5 ] || fail "the second import does not list five held back"
tail -n 1 "$WORK/out" | grep -q "^0 transactions into 7CHECK1.DAT, 5 held back" || fail "$(tail -n 1 "$WORK/out")"
cmp -s "$WORK/books/7CHECK1.DAT" "$WORK/once" || fail "the second import changed 7CHECK1.DAT"
"$Q" journal "$WORK/books" | hledger -f - balance --flat --no-total assets > "$WORK/balance" || fail "hledger"
grep -q "1192.23 USD  assets:checking:Checking:Checking" "$WORK/balance" || fail "hledger: $(cat "$WORK/balance")"

# 4. A statement larger than the disk holds (a file-size limit of 1 KiB,
# its signal ignored so that the write fails as on a full disk), and one
# whose file a copy of the program holds locked: nothing changes.
{
    echo "date,payee,amount"
    for i in $(seq 1 30); do echo "2026-02-$(printf %02d $(( i % 28 + 1 ))),Shop $i,-$i.00"; done
} > "$WORK/big.csv"
printf 'skip 1\nfields date, payee, amount\n' > "$WORK/big.csv.rules"
set +e
(trap '' XFSZ; ulimit -f 1; exec "$Q" import --account 1 "$WORK/big.csv" "$WORK/books") > /dev/null 2> "$WORK/err"
status=$?
set -e
[ "$status" = 1 ] || fail "the import on a full disk exited $status"
grep -q "disk full" "$WORK/err" || fail "no disk full told: $(cat "$WORK/err")"
cmp -s "$WORK/books/7CHECK1.DAT" "$WORK/once" || fail "the full disk left 7CHECK1.DAT changed"

flock -s "$WORK/books/7CHECK1.DAT" -c "touch '$WORK/locked'; sleep 30" &
holder=$!
for i in $(seq 1 100); do [ -f "$WORK/locked" ] && break; sleep 0.05; done
set +e
"$Q" import --account 1 "$WORK/big.csv" "$WORK/books" > /dev/null 2> "$WORK/err"
status=$?
set -e
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
[ "$status" = 1 ] || fail "the import of a locked file exited $status"
grep -q "7CHECK1.DAT: in use by another program" "$WORK/err" || fail "$(cat "$WORK/err")"
cmp -s "$WORK/books/7CHECK1.DAT" "$WORK/once" || fail "the locked file changed"

# 5. --dry-run writes nothing and says why each group was chosen.
"$Q" import --account 1 --dry-run "$WORK/big.csv" "$WORK/books" > "$WORK/out" || fail "dry run"
[ "$(grep -c '^+ 2026-02-.*Not yet sorted *none$' "$WORK/out")" = 30 ] || fail "the dry run's lines: $(head -3 "$WORK/out")"
cmp -s "$WORK/books/7CHECK1.DAT" "$WORK/once" || fail "the dry run changed 7CHECK1.DAT"
echo "PASS"
