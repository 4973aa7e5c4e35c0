# SIGKILL at random moments of an import of 30,000 lines into an empty
# account: every round leaves 7CHECK1.DAT with whole records only, each the
# record of its line (in order, numbered, nothing twice), and a start record
# that is whole or not written; the program then starts normally to the
# menu bar and quits.
source "$(dirname "$0")/lib.sh"
install_programs
LINES=30000

# Line i: a check of i + 0.5 dollars, stored at record i + 2.
write_check_lines $LINES "$WORK/IN.TXT"

# Checks the records of the file: its length, then for record n (3 and up)
# the kind, the line's date and amount, the record number in the quantity
# and the print mark N. Prints the number of records.
check_records() {
    local file="$1" size records
    size=$(stat -c %s "$file")
    [ $((size % 64)) = 0 ] || fail "$(basename "$file") is $size bytes: not whole records"
    records=$((size / 64 - 2))
    [ $records -le $LINES ] || fail "$(basename "$file") holds $records records"
    [ $records -le 0 ] && { echo 0; return; }
    local bad
    bad=$( { od -An -v -w64 -tu1 -j128 "$file" | awk '{ print $1, $2, $3, $4, $62 }'; } |
        paste -d' ' - <(od -An -v -w64 -tf8 -j139 "$file" | awk '{ print $1 }') \
                     <(od -An -v -w64 -tf8 -j173 "$file" | awk '{ print $1 }') |
        awk '{ n = NR; i = n;
               if ($1 != 67 || $2 != 1 + i % 12 || $3 != 1 + i % 28 || $4 != 91 || $5 != 78 ||
                   $6 != i + 0.5 || $7 != n + 2) { print "record " n + 2 ": " $0; exit } }')
    [ -z "$bad" ] || fail "$(basename "$file"): $bad"
    echo $records
}

# Starts the import screen and fills it in up to its last Enter.
start_import() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/exit-status" "$WORK/7CHECK1.DAT" "$WORK/7INITC1.DAT"
    start_program FUi
    wait_for "Send data to:"
    keys 1 Enter Enter 1 Enter IN.TXT
}

# How long a whole import takes in this build, from its first block of
# records on the disk to its last: the kills fall inside it.
start_import
keys Enter
wait_file_bytes "$WORK/7CHECK1.DAT" 1
started=$(now_us)
wait_file_bytes "$WORK/7CHECK1.DAT" $(( (LINES + 2) * 64 ))
duration=$(( ($(now_us) - started) / 1000 ))
wait_for "iMport data"
[ "$(check_records "$WORK/7CHECK1.DAT")" = $LINES ] || fail "the whole import did not store every line"
[ "$(stat -c %s "$WORK/7INITC1.DAT")" = 64 ] || fail "the whole import wrote no start record"
echo "a whole import: $duration ms after its first block"

midway=0
for round in 1 2 3 4 5 6; do
    start_import
    kill_during "$duration" "$WORK/7CHECK1.DAT"  # from the first block to the end of the import
    records=0
    [ -e "$WORK/7CHECK1.DAT" ] && records=$(check_records "$WORK/7CHECK1.DAT")
    # The lock of the start record's write creates a missing file just
    # before the record goes in: empty, it holds no start record, as before.
    if [ -e "$WORK/7INITC1.DAT" ]; then
        case "$(stat -c %s "$WORK/7INITC1.DAT")" in
            0 | 64) ;;
            *) fail "round $round: a start record that is not whole" ;;
        esac
    fi
    [ "$records" -gt 0 ] && [ "$records" -lt $LINES ] && midway=$((midway + 1))
    echo "round $round: killed after ${KILL_DELAY}s with $records of $LINES records stored"
done
[ $midway -gt 0 ] || fail "no round was killed in the middle of the import"

# The program starts normally on what the last kill left.
restart_and_quit
pass
