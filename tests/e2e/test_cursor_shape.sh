# The cursor shape follows the insert mode: on a terminal with cursor styles
# (terminfo "Ss") a blinking block in insert mode and a blinking underline in
# overwrite mode, each sent only when the shape changes; the terminal's own
# style ("Se") is put back before a shell starts and when the program ends,
# also by a fatal signal. A terminal without the styles gets none.
source "$(dirname "$0")/lib.sh"
install_programs
export SHELL=/bin/sh

# Starts the program on the terminal type once the pane's output is being
# recorded in $WORK/bytes.
start_recorded() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/go" "$WORK/bytes" "$WORK/exit-status"
    new_session "cd '$WORK' && while [ ! -e go ]; do sleep 0.05; done; env QV7=F589 TERM=$1 ./UTILQV7.OVL; echo \$? > exit-status; sleep 60"
    pipe_pane "$WORK/bytes"
    touch "$WORK/go"
    wait_for "Hit first capital letter to choose"
}

# The cursor styles sent so far, by their parameters, a style sent again
# counted once: "1 3 1 2". (Showing a hidden cursor may send its style again.)
styles() { grep -ao $'\e\[[0-9] q' "$WORK/bytes" | tr -dc '0-9\n' | uniq | paste -sd ' ' || true; }
# How many were sent, each time counted.
sent() { grep -ao $'\e\[[0-9] q' "$WORK/bytes" | wc -l; }

expect_styles() {
    local s
    sleep 0.3
    s=$(styles)
    [ "$s" = "$1" ] || fail "$2: cursor styles sent: '$s', not '$1'"
}

start_recorded tmux-256color
expect_styles "1" "the menu in insert mode"
keys d
keys d
wait_for "Enter Data Drive & Path:"
expect_styles "1" "the form, same shape"
keys IC
wait_for "│O│"
expect_styles "1 3" "overwrite mode"
before=$(sent)
keys -l "abc"
wait_for "Enter Data Drive & Path:    abc"
[ "$(sent)" = "$before" ] || fail "typing sent the cursor style again"
keys IC
wait_for "│I│"
expect_styles "1 3 1" "insert mode again"
keys Escape
wait_gone "Enter Data Drive & Path:"

# The shell starts on the terminal's own style; coming back sets the block again.
keys e
wait_for "Type EXIT to return to Quorvale"
expect_styles "1 3 1 2" "before the shell"
keys -l "EXIT"
keys Enter
wait_for "Press any key to return to Quorvale"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"
expect_styles "1 3 1 2 1" "after the shell"

# A fatal signal puts the terminal's style back too.
kill -TERM "$(program_pid)"
status=$(wait_exit)
[ "$status" = 143 ] || fail "exit status $status after SIGTERM"
expect_styles "1 3 1 2 1 2" "after SIGTERM"

# Quitting puts it back.
start_recorded tmux-256color
quit_from_menu "after quitting"
expect_styles "1 2" "after quitting"

# Without "Ss" in the terminal description no style is sent.
start_recorded screen
keys d
keys d
wait_for "Enter Data Drive & Path:"
keys IC
wait_for "│O│"
keys IC
wait_for "│I│"
keys Escape
quit_from_menu "on screen"
expect_styles "" "a terminal without cursor styles"
pass
