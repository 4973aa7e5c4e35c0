# SIGKILL at random moments around a configuration write (the DOS Portal's
# data path change): CONFIG.QV7 is always the configuration before or after
# the change, whole; the program then starts normally on it, and the quit
# leaves no temporary file behind.
source "$(dirname "$0")/lib.sh"
install_programs
ORIGINAL="$(cat "$WORK/CONFIG.QV7"; echo _)"

# CONFIG.QV7 after a data path change to the path (with its final "/").
config_with() {
    head -n 12 "$WORK/config.original"
    printf '"F","[MM/DD/YY]",0,"$","Y","N",1,"%s","",1,0,66,55\r\n' "$1"
    echo _
}
cp "$WORK/CONFIG.QV7" "$WORK/config.original"

previous="$ORIGINAL"
changed=0
for round in 1 2 3 4 5 6 7 8; do
    path="data$round/"
    mkdir -p "$WORK/$path"
    tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
    rm -f "$WORK/exit-status"
    start_program F589
    wait_for "Hit first capital letter to choose"
    keys d
    keys d
    wait_for "Enter Data Drive & Path:"
    pid=$(program_pid)
    keys -l "${path%/}"
    # From at once to a few milliseconds after the Enter: before, during or
    # after the write.
    delay=$((RANDOM % 4))
    keys Enter
    [ $delay = 0 ] || sleep "0.00$delay"
    kill -KILL "$pid" 2>/dev/null || true
    status=$(wait_exit)
    [ "$status" = 137 ] || fail "round $round: the program was not killed (status $status)"

    now="$(cat "$WORK/CONFIG.QV7"; echo _)"
    new="$(config_with "$path")"
    if [ "$now" = "$new" ]; then
        changed=$((changed + 1))
        previous="$new"
    elif [ "$now" != "$previous" ]; then
        fail "round $round: CONFIG.QV7 is neither the old nor the new file: $(cat -A "$WORK/CONFIG.QV7")"
    fi
done
echo "path changes on the disk before the kill: $changed of 8"

# A normal start on what is left, with the path in force on the status bar,
# and a quit that drops it again.
tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
rm -f "$WORK/exit-status"
start_program F589
wait_for "Hit first capital letter to choose"
temporary=$(sed -n 13p "$WORK/CONFIG.QV7" | cut -d, -f8 | tr -d '"')
[ -z "$temporary" ] || wait_for "│${temporary%/}"
keys q
wait_for "Press ENTER or END key to save all data"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status after the restart"
[ "$(cat "$WORK/CONFIG.QV7"; echo _)" = "$ORIGINAL" ] || fail "the quit did not drop the path: $(cat -A "$WORK/CONFIG.QV7")"
leftovers=$(cd "$WORK" && ls -A | grep '^CONFIG\.QV7.' || true)
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
pass
