# In a real 80 x 24 xterm (on a virtual X display, the resize allowed as
# the README says) the program asks the window to grow and comes up at
# 80 x 25; at
# exit it puts back 80 x 24: after a quit, after a hand-off to a sibling
# and back, and after SIGTERM; stopped, it gives the window back until it
# continues. A window that the user resized meanwhile
# keeps its size.
source "$(dirname "$0")/lib.sh"
install_programs
XVFB_PID="" XTERM_PID=""
stop_x() {
    [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    cleanup
}
trap stop_x EXIT

# A display of its own: Xvfb names the free one it took.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for i in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(cat "$WORK/display")"
# xterm's window operations but the resize (8), which it refuses by default.
ALL_BUT_RESIZE=1,2,3,4,5,6,7,9,11,13,14,18,19,20,21,GetSelection,SetSelection,SetWinLines,SetXprop

# Starts the program in a new 80 x 24 xterm; its process id lands in
# $WORK/program.pid, its exit status in exit-status and the window's size
# before it in size-before.
start_xterm() {
    [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2>/dev/null
    rm -f "$WORK/program.pid" "$WORK/exit-status" "$WORK/size-before"
    xterm -geometry 80x24 -xrm "XTerm*disallowedWindowOps: $ALL_BUT_RESIZE" -e sh -c "cd '$WORK' && stty size > size-before
        sh -c 'echo \$\$ > program.pid; QV7=F589 exec ./UTILQV7.OVL'; echo \$? > exit-status
        sleep 60" 2>>"$WORK/xterm.log" &
    XTERM_PID=$!
    for i in $(seq 1 100); do [ -s "$WORK/program.pid" ] && break; sleep 0.1; done
    [ -s "$WORK/program.pid" ] || fail "xterm did not start the program: $(cat "$WORK/xterm.log")"
    PROGRAM=$(cat "$WORK/program.pid")
    TTY=$(readlink "/proc/$PROGRAM/fd/0")
    wait_size "25 80"
    [ "$(cat "$WORK/size-before")" = "24 80" ] || fail "the xterm started at $(cat "$WORK/size-before")"
    WINDOW=$(xdotool search --pid "$XTERM_PID" | head -1)
    xdotool windowfocus --sync "$WINDOW"
    sleep 0.3  # the program draws its first screen
}

# Waits until the terminal of the program has that size ("rows columns").
wait_size() {
    local i
    for i in $(seq 1 50); do [ "$(stty -F "$TTY" size 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
    fail "the window is $(stty -F "$TTY" size 2>/dev/null), not $1"
}

# Waits until the process runs the program file.
wait_program() {
    local i
    for i in $(seq 1 50); do [[ "$(readlink "/proc/$PROGRAM/exe")" == */"$1" ]] && return 0; sleep 0.1; done
    fail "$1 did not start: $(readlink "/proc/$PROGRAM/exe")"
}

# The terminal takes the program's last request after the program has
# ended, so the size is waited for rather than read once.
ended_at() {
    local status="$1" size="$2" i
    for i in $(seq 1 50); do [ -s "$WORK/exit-status" ] && break; sleep 0.1; done
    [ "$(cat "$WORK/exit-status" 2>/dev/null)" = "$status" ] || fail "exit status $(cat "$WORK/exit-status" 2>/dev/null), not $status"
    wait_size "$size"
}

# Quits, saving, and expects the window at that size afterwards.
quit_saving() {
    sleep 0.3
    xdotool key q
    sleep 0.3
    xdotool key Return
    ended_at 0 "$1"
}

# A quit that saves.
start_xterm
quit_saving "24 80"

# A hand-off to the main program's stand-in and back, then the quit.
start_xterm
xdotool key e
wait_program QUORVALE.EXE
sleep 0.3
xdotool key x
wait_program UTILQV7.OVL
wait_size "25 80"
quit_saving "24 80"

# Stopped (Ctrl-Z) the shell gets its window back at 80 x 24; continued
# (fg) the program grows it again.
start_xterm
kill -TSTP "$PROGRAM"
wait_size "24 80"
kill -CONT "$PROGRAM"
wait_size "25 80"
quit_saving "24 80"

# SIGTERM.
start_xterm
kill -TERM "$PROGRAM"
ended_at 143 "24 80"

# Resized by the user to 100 x 30: the quit leaves it so.
start_xterm
xdotool windowsize --usehints "$WINDOW" 100 30
wait_size "30 100"
quit_saving "30 100"
pass
