# A window smaller than 80 x 25 that does not grow when asked (tmux does
# not): the program asks once for the size it lacks, keeping what the
# window has beyond it, then shows the notice with the size it needs and
# the size it has, over as many rows as it takes, until the window is
# enlarged; it asks for no size back at exit. A window of 80 x 25 is asked
# for nothing.
source "$(dirname "$0")/lib.sh"
install_programs
NOTICE="Please enlarge the window to at least 80 x 25"

# columns rows | the request | the notice's sizes
cases=(
    "80 24|8;25;80t|(it is 80 x 24)"
    "120 20|8;25;120t|(it is 120 x 20)"
    "70 30|8;30;80t|(it is 70 x 30)"
    "40 10|8;25;80t|(it is 40 x 10)"
    "80 25||"
)
for c in "${cases[@]}"; do
    IFS='|' read -r size request has <<<"$c"
    read -r cols rows <<<"$size"
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/go" "$WORK/bytes" "$WORK/exit-status"
    new_session "cd '$WORK' && while [ ! -e go ]; do sleep 0.05; done; env QV7=F589 TERM=screen ./UTILQV7.OVL; echo \$? > exit-status; sleep 60" "$cols" "$rows"
    pipe_pane "$WORK/bytes"
    touch "$WORK/go"
    if [ -n "$request" ]; then
        for i in $(seq 1 100); do screen | tr -d '\n' | grep -qF -- "$NOTICE $has" && break; sleep 0.1; done
        screen | tr -d '\n' | grep -qF -- "$NOTICE $has" || fail "$size: no notice \"$NOTICE $has\""
        refute "Hit first capital letter to choose"
        tmux -L "$SOCKET" resize-window -t "$SESSION" -x "$(( cols > 80 ? cols : 80 ))" -y 25
    fi
    wait_for "Hit first capital letter to choose"
    refute "$NOTICE"
    quit_from_menu "in a window of $size"
    asked=$(grep -oaE $'\e\\[8;[0-9]+;[0-9]+t' "$WORK/bytes" | cut -c2- | tr '\n' ' ' || true)
    [ "$asked" = "${request:+[$request }" ] || fail "$size: asked for \"$asked\", not \"${request:+[$request }\""
done
pass
