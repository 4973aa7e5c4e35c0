# A terminal the program cannot draw on is refused at start: one line on
# standard error naming what is missing, exit status 1, not a byte written
# to the terminal, whose modes stay as they were.
source "$(dirname "$0")/lib.sh"
install_programs
cp "$WORK/CONFIG.QV7" "$WORK/config.before"

# term|what the message must say
cases=(
    'dumb|"dumb": it cannot move the cursor (terminfo capability "cup" missing)'
    'no-such-terminal|"no-such-terminal": it is not in the terminal database'
)
for c in "${cases[@]}"; do
    term="${c%%|*}" said="${c#*|}"
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK"/{go,err,status,stty-before,stty-after,pane-bytes}
    # The program starts once the pane's output is being recorded.
    new_session "cd '$WORK' && while [ ! -e go ]; do sleep 0.05; done; stty -a > stty-before; env QV7=F589 TERM=$term ./UTILQV7.OVL 2> err; echo \$? > status; stty -a > stty-after; echo DONE; sleep 60"
    pipe_pane "$WORK/pane-bytes"
    touch "$WORK/go"
    wait_for DONE
    [ "$(cat "$WORK/status")" = 1 ] || fail "$term: exit status $(cat "$WORK/status")"
    [ "$(cat "$WORK/pane-bytes")" = "$(printf 'DONE\r')" ] \
        || fail "$term: written to the terminal: $(cat -A "$WORK/pane-bytes")"
    [ "$(wc -l < "$WORK/err")" = 1 ] || fail "$term: standard error is not one line: $(cat -A "$WORK/err")"
    grep -qF -- "$said" "$WORK/err" || fail "$term: message: $(cat "$WORK/err")"
    cmp -s "$WORK/stty-before" "$WORK/stty-after" \
        || fail "$term: terminal modes changed: $(diff "$WORK/stty-before" "$WORK/stty-after")"
    cmp -s "$WORK/CONFIG.QV7" "$WORK/config.before" || fail "$term: CONFIG.QV7 changed"
done
pass
