# SIGKILL at random moments of a move of 30,000 records to an archive
# directory: the archive always holds whole records, the first ones of the
# source in order; the source keeps every record, or has its first records
# deleted only when all of them are in the archive. Killed while it deletes
# them, the move is finished by the next open of the source (quorvale-data
# or the program): every record is then in the archive and deleted in the
# source. Then the program starts normally to the menu bar and quits.
source "$(dirname "$0")/lib.sh"
install_programs
LINES=30000
mkdir "$WORK/archive"

awk -v n=$LINES 'BEGIN { for (i = 1; i <= n; i++)
    printf "\"%s\",%d,%d,91,%d,\"N\",\"N\",%d,1,\"Payee %06d\",%d.25,\" \"\r\n", substr("CDPW", 1 + i % 4, 1),
        1 + i % 12, 1 + i % 28, i % 999999, i % 256, i, i }' > "$WORK/IN.TXT"

# The source: the import of those lines, run to its end.
start_program FUi
wait_for "Send data to:"
keys 1 Enter Enter 1 Enter IN.TXT Enter
wait_for "iMport data"
cp "$WORK/7CHECK1.DAT" "$WORK/source.original"
SIZE=$(stat -c %s "$WORK/source.original")
[ "$SIZE" = $(( (LINES + 2) * 64 )) ] || fail "the source holds $SIZE bytes"

# Account 1 to account 1 in archive/, all sub-accounts, deleted as moved,
# REC 1 to 99999; up to its last Enter.
start_move() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/exit-status" "$WORK/archive/7CHECK1.DAT" "$WORK/7CHECK1.JNL"
    cp "$WORK/source.original" "$WORK/7CHECK1.DAT"
    start_program FUT
    wait_for "Send data to:"
    keys Enter Enter 1 Enter archive Enter
    keys ALL Enter Enter Enter Enter Enter Y
    keys 1 Enter 99999 Enter Enter Enter Enter Enter
}

# Checks both files; prints the records in the archive and deleted in the source.
check_files() {
    local archive="$WORK/archive/7CHECK1.DAT" source="$WORK/7CHECK1.DAT" copied=0 deleted
    if [ -e "$archive" ]; then
        local size
        size=$(stat -c %s "$archive")
        [ $((size % 64)) = 0 ] || fail "the archive is $size bytes: not whole records"
        copied=$((size / 64 - 2))
        [ $copied -le 0 ] || cmp -s -i 128 -n $((copied * 64)) "$archive" "$WORK/source.original" ||
            fail "the archive does not hold the first $copied records of the source"
    fi
    [ "$(stat -c %s "$source")" = "$SIZE" ] || fail "the source changed its length"
    # The deleted records: kind Z with no date, from record 3 on.
    deleted=$(od -An -v -w64 -tu1 -j128 "$source" |
        awk '$1 == 90 && $2 == 0 && $3 == 0 && $4 == 0 { n++; next } { exit } END { print n + 0 }')
    cmp -s -i $(( (deleted + 2) * 64 )) "$source" "$WORK/source.original" ||
        fail "the source records after the $deleted deleted ones changed"
    [ "$deleted" = 0 ] || [ $copied = $LINES ] || fail "$deleted records deleted with $copied in the archive"
    echo "$copied $deleted"
}

# The kills fall from the archive's first block on the disk over twice the
# copy of a whole move: the copy, then the deletion in the source, which
# writes as much. The end of the move (its flush, the menu after it) is no
# measure of them: on a loaded machine it can take longer than both.
ARCHIVE="$WORK/archive/7CHECK1.DAT"
start_move
keys Enter
wait_file_bytes "$ARCHIVE" 1
started=$(now_us)
wait_file_bytes "$ARCHIVE" "$SIZE"
duration=$(( ($(now_us) - started) / 1000 ))
wait_for "iMport data"
[ "$(check_files)" = "$LINES $LINES" ] || fail "the whole move did not move every record"
echo "the copy of a whole move: $duration ms"

midway=0
for round in 1 2 3 4 5 6; do
    start_move
    kill_during $((2 * duration)) "$ARCHIVE"
    read -r copied deleted <<< "$(check_files)"
    [ "$deleted" -lt $LINES ] && midway=$((midway + 1))
    echo "round $round: killed after ${KILL_DELAY}s with $copied records in the archive, $deleted deleted in the source"
done
[ $midway -gt 0 ] || fail "no round was killed in the middle of the move"

# The deletion runs while the journal beside the source is there; the kills
# fall within that time from its first moment.
JOURNAL="$WORK/7CHECK1.JNL"
start_move
duration=$(deletion_ms "$JOURNAL")
wait_for "iMport data"
[ "$(check_files)" = "$LINES $LINES" ] || fail "the whole move did not move every record"
echo "the deletion of a whole move: $duration ms"

halfway=0
for round in 1 2 3 4 5 6; do
    start_move
    kill_during "$duration" "$JOURNAL"
    read -r copied deleted <<< "$(check_files)"
    [ "$copied" = $LINES ] || fail "round $round: the journal was there with $copied records in the archive"
    [ "$deleted" -lt $LINES ] && halfway=$((halfway + 1))
    finish_move $round
    [ "$(check_files)" = "$LINES $LINES" ] ||
        fail "round $round: after $FINISHED_BY not every record is in exactly one file: $(check_files)"
    echo "round $round: killed ${KILL_DELAY}s into the deletion with $deleted deleted and $JOURNAL_WAS, finished by $FINISHED_BY"
done
[ $halfway -gt 0 ] || fail "no round was killed in the middle of the deletion"

restart_and_quit
pass
