# Helpers of the end-to-end tests: each test starts the built programs in a
# temporary directory inside a tmux session of its own and drives it by keys.
set -euo pipefail

BIN="$1"
WORK="$(mktemp -d /tmp/qve2e-XXXXXX)"
SOCKET="qve2e-$$"
SESSION="qv"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

cleanup() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    exit 1
}

# Lays out the programs and a configuration with empty paths.
install_programs() {
    cp "$BIN"/UTILQV7.OVL "$BIN"/QUORVALE.EXE "$BIN"/SETUPQV7.OVL "$BIN"/quorvale-pdf "$WORK"/
    [ -f "$BIN"/QUORVALE.HLP ] && cp "$BIN"/QUORVALE.HLP "$WORK"/ || true
    printf '"","","1:",1,1\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"F","[MM/DD/YY]",0,"$","Y","N",1,"","",0,0,66,55\r\n' \
        > "$WORK/CONFIG.QV7"
}

# Opens the test session running the command, in an 80 x 25 window or one
# of the columns and rows given. A tmux server that is still exiting (its
# last session closed, or kill-server) can refuse the first attempt; the
# next one starts a new server.
new_session() {
    local i
    for i in 1 2 3 4 5; do
        tmux -L "$SOCKET" -f /dev/null new-session -d -s "$SESSION" -x "${2:-80}" -y "${3:-25}" "$1" 2>/dev/null && return 0
        sleep 0.2
    done
    fail "tmux would not open a session"
}

# Starts UTILQV7.OVL with the given QV7 value ("-" for none) in an 80 x 25
# terminal; its exit status lands in $WORK/exit-status.
start_program() {
    local qv7="$1"
    local envset="QV7='$qv7'"
    [ "$qv7" = "-" ] && envset="-u QV7"
    new_session "cd '$WORK' && env $envset TERM=screen ./UTILQV7.OVL; echo \$? > exit-status; sleep 60"
}

screen() { tmux -L "$SOCKET" capture-pane -p -t "$SESSION"; }

# From now on every byte that the programs in the pane write to their
# terminal is copied into the file, as written (escape sequences included).
pipe_pane() { tmux -L "$SOCKET" pipe-pane -O -t "$SESSION" "cat > '$1'"; }

keys() { tmux -L "$SOCKET" send-keys -t "$SESSION" "$@"; }

# Waits until the screen shows the text (a fixed string).
wait_for() {
    local text="$1" i
    for i in $(seq 1 100); do
        if screen | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    fail "screen never showed: $text"
}

# Waits until the screen no longer shows the text.
wait_gone() {
    local text="$1" i
    for i in $(seq 1 100); do
        if ! screen | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    fail "screen still shows: $text"
}

# Asserts that the screen does not show the text.
refute() {
    if screen | grep -qF -- "$1"; then fail "screen shows: $1"; fi
}

# Waits until the program has ended and returns its exit status.
wait_exit() {
    local i
    for i in $(seq 1 100); do
        if [ -s "$WORK/exit-status" ]; then cat "$WORK/exit-status"; return 0; fi
        sleep 0.1
    done
    fail "program did not end"
}

# Quits from the menu bar, saving, and checks the exit status 0; the
# argument says when (for the failure message).
quit_from_menu() {
    local status
    keys q
    wait_for "Press ENTER or END key to save all data"
    keys Enter
    status=$(wait_exit)
    [ "$status" = 0 ] || fail "exit status $status $1"
}

# Starts the program anew to the menu bar and quits it there: it must start
# normally on what the files hold now and end with status 0.
restart_and_quit() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/exit-status"
    start_program F589
    wait_for "Hit first capital letter to choose"
    quit_from_menu "after the restart"
}

# Writes the data files that a tools/mkdata description gives into $WORK.
make_data() {
    local mkdata="$BIN/../tools/mkdata"
    [ -x "$mkdata" ] || fail "mkdata is not built at $mkdata"
    "$mkdata" "$1" "$WORK" >/dev/null || fail "mkdata failed on $1"
}

# From the menu bar: the Check writer's Test print of CHEKFORM.CFM, up to
# the alignment prompt before the first check.
test_print_from_menu() {
    keys C
    wait_for "Test print"
    keys T
    wait_for "Check format Macro:   CHEKFORM.CFM"
    keys Enter
    wait_for "Printing will start here. Align"
}

# The same from the check format editor, which Esc leaves for the menu bar.
test_print_from_editor() {
    keys Escape
    wait_for "Check writer"
    test_print_from_menu
}

# Presses Enter n times.
enters() { local i; for i in $(seq 1 "$1"); do keys Enter; done; }

# Presses Enter to start the run on screen, kills the program with SIGKILL at
# a random moment within the first $1 milliseconds and checks that the kill
# ended it; the delay chosen is left in KILL_DELAY (seconds). With a file as
# $2 the delay counts from the moment that file first holds bytes; with
# "written:N" from the moment the program has written N bytes.
kill_during() {
    local ms="$1" grows="${2:-}" pid status base
    pid=$(program_pid)
    base=$(written_by "$pid")
    KILL_DELAY=$(awk -v r=$RANDOM -v d="$ms" 'BEGIN { printf "%.3f", (r % (d + 1)) / 1000 }')
    keys Enter
    case "$grows" in
    "") ;;
    written:*) wait_written "$pid" "${grows#written:}" "$base" ;;
    *) wait_file_bytes "$grows" 1 ;;
    esac
    sleep "$KILL_DELAY"
    kill -KILL "$pid" 2>/dev/null || true
    status=$(wait_exit)
    [ "$status" = 137 ] || fail "the program was not killed (status $status)"
}

# The bytes the process has written so far, to any file, its terminal
# included.
written_by() { awk '/^wchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0; }

# Waits until the process has written that many bytes more than the count
# it had written before (written_by, taken before the work started): for
# output that has no name yet.
wait_written() {
    local pid="$1" bytes="$2" base="$3" until=$(( $(now_us) + 20000000 ))
    while [ $(( $(written_by "$pid") - base )) -lt "$bytes" ]; do
        [ "$(now_us)" -lt "$until" ] || fail "the program never wrote $bytes bytes"
    done
}

# Microseconds of the wall clock, without starting a program.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Waits until the file holds at least $2 bytes, looking without pause (the
# data functions write their blocks within milliseconds); fails after 20 s.
wait_file_bytes() {
    local file="$1" bytes="$2" until=$(( $(now_us) + 20000000 ))
    while :; do
        if [ "$bytes" -le 1 ]; then [ -s "$file" ] && return 0
        elif [ -f "$file" ] && [ "$(stat -c %s "$file")" -ge "$bytes" ]; then return 0; fi
        [ "$(now_us)" -lt "$until" ] || fail "$(basename "$file") never held $bytes bytes"
    done
}

# Process id of the program running in the session's pane.
program_pid() {
    local shell
    shell=$(tmux -L "$SOCKET" display-message -p -t "$SESSION" '#{pane_pid}')
    pgrep -P "$shell" | head -1
}

# Writes $1 delimited checking lines to $2: line i a check of i + 0.5
# dollars, number i, paid to "Payee i" (six digits).
write_check_lines() {
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++)
        printf "\"C\",%d,%d,91,%d,\"N\",\"N\",%d,1,\"Payee %06d\",%d.5,\" \"\r\n", 1 + i % 12, 1 + i % 28, i % 999999, i % 256, i, i }' \
        > "$2"
}

# Presses Enter to start a move on screen and prints how long (ms) the
# journal $1 beside its source stayed: the time its deletion took.
deletion_ms() {
    local journal="$1" started
    keys Enter
    wait_file_bytes "$journal" 1
    started=$(now_us)
    while [ -e "$journal" ]; do :; done
    echo $(( ($(now_us) - started) / 1000 ))
}

# After a kill in the deletion of a move out of 7CHECK1.DAT (round $1): the
# next open of that file finishes it, by quorvale-data in odd rounds (which
# must say so when a journal was there) and by the program in even ones (an
# export of REC 1 to 2 of account 1 to SEEN.TXT); no journal is left.
# JOURNAL_WAS says whether there was one, FINISHED_BY who opened the file.
finish_move() {
    local round="$1" journal="$WORK/7CHECK1.JNL"
    JOURNAL_WAS=$([ -e "$journal" ] && echo "a journal" || echo "no journal")
    if [ $((round % 2)) = 1 ]; then
        "$BIN/quorvale-data" list "$WORK" > /dev/null 2> "$WORK/said" || true
        if [ "$JOURNAL_WAS" = "a journal" ]; then
            grep -q "7CHECK1.DAT: an interrupted move was finished" "$WORK/said" ||
                fail "round $round: quorvale-data said: $(cat "$WORK/said")"
        fi
        FINISHED_BY="quorvale-data"
    else
        tmux -L "$SOCKET" kill-server 2>/dev/null || true
        rm -f "$WORK/exit-status"
        start_program FUE
        wait_for "Take data from:"
        keys 1 Enter Enter Enter Enter SEEN.TXT Enter
        keys ALL Enter Enter Enter Enter Enter Enter 1 Enter 2 Enter Enter Enter Enter Enter Enter Enter
        wait_for "iMport data"
        FINISHED_BY="the program"
    fi
    [ ! -e "$journal" ] || fail "round $round: the journal is still there"
}

# Runs a helper on one of the terminals of a test with two copies.
on() {
    local session="$1"
    shift
    SESSION="$session" "$@"
}

pass() { echo "PASS: $(basename "$0")"; }
