# SIGKILL at random moments of an export of 30,000 records over an older
# export file: the file under the export's name is always the older export
# or the whole new one, never a part that looks whole, and nothing else is
# left in the directory. Killed while an export with delete deletes what it
# wrote, the next open of the source (quorvale-data or the program) finishes
# the deletion: every record is then in exactly one of the two files. The
# program then starts normally and quits.
source "$(dirname "$0")/lib.sh"
install_programs
LINES=30000

write_check_lines $LINES "$WORK/IN.TXT"
start_program FUi
wait_for "Send data to:"
keys 1 Enter Enter 1 Enter IN.TXT Enter
wait_for "iMport data"

# Account 1 to OUT.TXT, all sub-accounts, REC 1 to 99999, up to its last Enter.
start_export() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/exit-status"
    start_program FUE
    wait_for "Take data from:"
    keys 1 Enter Enter Enter Enter OUT.TXT Enter
    keys ALL Enter Enter Enter Enter Enter
    keys 1 Enter 99999 Enter Enter Enter Enter Enter
}

printf 'an older export\r\n' > "$WORK/OUT.TXT"
cp "$WORK/OUT.TXT" "$WORK/older"
# The export has no name until it is whole, so the kills count from its
# first block written, over twice the time from there to the whole file (its
# end, the menu after it, is no measure: on a loaded machine it can take
# longer than the export itself).
FIRST_BLOCK=65536
start_export
pid=$(program_pid)
base=$(written_by "$pid")
keys Enter
wait_written "$pid" "$FIRST_BLOCK" "$base"
started=$(now_us)
until [ "$(stat -c %s "$WORK/OUT.TXT")" -gt 100 ]; do [ $(( $(now_us) - started )) -lt 20000000 ] || fail "no whole export"; done
duration=$(( ($(now_us) - started) / 1000 ))
wait_for "iMport data"
[ "$(wc -l < "$WORK/OUT.TXT")" = $LINES ] || fail "the whole export does not hold $LINES lines"
mv "$WORK/OUT.TXT" "$WORK/whole"
echo "the writing of a whole export: $duration ms"

listing() { ls -A "$WORK" | grep -vxE 'UTILQV7.OVL|QUORVALE.EXE|SETUPQV7.OVL|quorvale-pdf|QUORVALE.HLP|CONFIG.QV7|IN.TXT|7CHECK1.DAT|7INITC1.DAT|older|whole|exit-status' || true; }
# The window between the first block and the whole file is a few
# milliseconds, about what the kill itself takes to arrive, so the rounds go
# on (up to 30) until one has landed inside it.
older=0
for round in $(seq 1 30); do
    [ $round -gt 6 ] && [ $older -gt 0 ] && break
    cp "$WORK/older" "$WORK/OUT.TXT"
    start_export
    kill_during $((2 * duration)) "written:$FIRST_BLOCK"
    if cmp -s "$WORK/OUT.TXT" "$WORK/older"; then
        older=$((older + 1))
        echo "round $round: killed after ${KILL_DELAY}s, the older export stands"
    else
        cmp -s "$WORK/OUT.TXT" "$WORK/whole" || fail "round $round: OUT.TXT is neither the older nor the whole export"
        echo "round $round: killed after ${KILL_DELAY}s, the whole export stands"
    fi
    [ "$(listing)" = "OUT.TXT" ] || fail "round $round: left behind: $(listing | tr '\n' ' ')"
done
[ $older -gt 0 ] || fail "no round was killed before the export was whole"

# The same export deleting what it wrote. The deletion runs while the
# journal beside the source is there; the kills fall within that time from
# its first moment.
cp "$WORK/7CHECK1.DAT" "$WORK/source.original"
JOURNAL="$WORK/7CHECK1.JNL"
start_move() {
    cp "$WORK/source.original" "$WORK/7CHECK1.DAT"
    rm -f "$WORK/OUT.TXT" "$JOURNAL"
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/exit-status"
    start_program FUE
    wait_for "Take data from:"
    keys 1 Enter Enter Enter Enter OUT.TXT Enter
    keys ALL Enter Enter Enter Enter Enter Y 1 Enter 99999 Enter Enter Enter Enter Enter
}
# Records deleted in the source (kind Z, no date), the others as they were.
deleted_records() {
    od -An -v -w64 -tu1 -j128 "$WORK/7CHECK1.DAT" | awk '$1 == 90 && $2 == 0 && $3 == 0 && $4 == 0 { n++ } END { print n + 0 }'
}
start_move
duration=$(deletion_ms "$JOURNAL")
wait_for "iMport data"
cmp -s "$WORK/OUT.TXT" "$WORK/whole" || fail "the export with delete differs from the export"
[ "$(deleted_records)" = $LINES ] || fail "the export with delete deleted $(deleted_records) records"
echo "the deletion of a whole export: $duration ms"

halfway=0
for round in 1 2 3 4 5 6; do
    start_move
    kill_during "$duration" "$JOURNAL"
    cmp -s "$WORK/OUT.TXT" "$WORK/whole" || fail "round $round: the journal was there without the whole export"
    deleted=$(deleted_records)
    [ "$deleted" -lt $LINES ] && halfway=$((halfway + 1))
    finish_move $round
    [ "$(deleted_records)" = $LINES ] ||
        fail "round $round: after $FINISHED_BY $(deleted_records) records are deleted in the source"
    cmp -s "$WORK/OUT.TXT" "$WORK/whole" || fail "round $round: the export changed"
    echo "round $round: killed ${KILL_DELAY}s into the deletion with $deleted deleted and $JOURNAL_WAS, finished by $FINISHED_BY"
done
[ $halfway -gt 0 ] || fail "no round was killed in the middle of the deletion"

restart_and_quit
pass
