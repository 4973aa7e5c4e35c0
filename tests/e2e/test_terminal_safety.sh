# SIGTERM, SIGHUP, a fault (SIGSEGV, SIGABRT) and a closed terminal while
# the program shows a form or a directory listing, or runs a shell:
# afterwards the pane's terminal is in the modes it had before (canonical
# input, echo), on the normal screen, with the cursor visible and the keypad
# back in normal mode; no shell is left behind, the shell's EXIT directory
# is gone and CONFIG.QV7 is as it was. Ctrl-Z gives the shell its terminal as
# it was, and fg draws the program's screen again.
source "$(dirname "$0")/lib.sh"
install_programs
mkdir -p "$WORK/tmp"
cp "$WORK/CONFIG.QV7" "$WORK/config.before"
# Enough files for a listing of more than one page.
for i in $(seq -w 1 30); do touch "$WORK/LIST$i.TXT"; done

# A session of its own keeps the tmux server up while the test sessions are
# closed and opened again (a server that exits with its last session races
# the next new-session).
tmux -L "$SOCKET" -f /dev/null new-session -d -s keeper -x 80 -y 25 "sleep 600"

# The pane records its terminal modes before and after the program, which
# runs with the given shell.
start_watched() {
    local shell="$1"
    tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
    rm -f "$WORK/exit-status" "$WORK/stty-before" "$WORK/stty-after"
    new_session "cd '$WORK' && ulimit -c 0 && stty -a > stty-before; env QV7=F589 TERM=screen SHELL=$shell TMPDIR='$WORK/tmp' ./UTILQV7.OVL; echo \$? > exit-status; stty -a > stty-after 2>&1; sleep 60"
    wait_for "Hit first capital letter to choose"
}

pane() { tmux -L "$SOCKET" display-message -p -t "$SESSION" "$1"; }

# The process the program started (the shell), when there is one.
child_of() { pgrep -P "$1" | head -1 || true; }

gone() {
    local pid="$1" i
    for i in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

check_files() {
    local what="$1"
    cmp -s "$WORK/CONFIG.QV7" "$WORK/config.before" || fail "$what: CONFIG.QV7 changed: $(cat -A "$WORK/CONFIG.QV7")"
    [ -z "$(ls -A "$WORK/tmp")" ] || fail "$what: left in TMPDIR: $(ls -A "$WORK/tmp")"
}

# Sends the signal and checks what the pane is left with.
signal_and_check() {
    local what="$1" signal="$2" expected="$3" pid child status i
    pid=$(program_pid)
    child=$(child_of "$pid")
    kill -"$signal" "$pid"
    status=$(wait_exit)
    [ "$status" = "$expected" ] || fail "$what: exit status $status, not $expected"
    for i in $(seq 1 50); do [ -s "$WORK/stty-after" ] && break; sleep 0.1; done
    grep -qw -- "-icanon" "$WORK/stty-after" && fail "$what: canonical input left off"
    grep -qw -- "-echo" "$WORK/stty-after" && fail "$what: echo left off"
    cmp -s "$WORK/stty-before" "$WORK/stty-after" \
        || fail "$what: terminal modes changed: $(diff "$WORK/stty-before" "$WORK/stty-after")"
    [ "$(pane '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')" = "0 1 0" ] \
        || fail "$what: alternate screen, cursor, keypad: $(pane '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')"
    if [ -n "$child" ]; then gone "$child" || fail "$what: process $child left running"; fi
    check_files "$what"
}

# A form: the data path entry of the DOS Portal.
start_watched /bin/sh
keys d
keys d
wait_for "Enter Data Drive & Path:"
keys -l "half typed"
signal_and_check "SIGTERM in a form" TERM 143

start_watched /bin/sh
keys d
keys d
wait_for "Enter Data Drive & Path:"
signal_and_check "SIGHUP in a form" HUP 129

# Faults: the signal ends the program as it would have, after the terminal
# is put back.
for fault in "SEGV 139" "ABRT 134" "FPE 136"; do
    read -r signal status <<< "$fault"
    start_watched /bin/sh
    keys d
    keys d
    wait_for "Enter Data Drive & Path:"
    signal_and_check "SIG$signal in a form" "$signal" "$status"
done

# A key prompt hides the cursor; it is visible again afterwards.
start_watched /bin/sh
keys F5
wait_for "Press Something"
[ "$(pane '#{cursor_flag}')" = 0 ] || fail "the key prompt shows the cursor"
signal_and_check "SIGTERM at a key prompt" TERM 143

# A shell: bash's line editor changes the terminal modes while it waits.
start_watched /bin/bash
keys d
keys e
wait_for "Type EXIT to return to Quorvale"
sleep 0.5
[ -n "$(ls -A "$WORK/tmp")" ] || fail "no EXIT directory while the shell runs"
signal_and_check "SIGTERM in a shell" TERM 143

start_watched /bin/sh
keys d
keys e
wait_for "Type EXIT to return to Quorvale"
sleep 0.5
signal_and_check "SIGHUP in a shell" HUP 129

# A directory listing waiting under its first page.
start_watched /bin/sh
keys d
keys a
wait_for "Press any key to continue . . ."
wait_for "LIST01.TXT"
signal_and_check "SIGTERM in a listing" TERM 143

# A shell that takes the terminal over and does not answer SIGTERM (as one
# starved of the processor) is ended by the later signals, which leave the
# other screen, keypad mode and a hidden cursor behind; the program puts
# them back.
cat > "$WORK/slowshell" <<'EOF'
#!/bin/sh
trap '' TERM
printf '\033[?1049h\033[?1h\033=\033[?25lSHELL READY'
exec sleep 60
EOF
chmod +x "$WORK/slowshell"
start_watched "$WORK/slowshell"
keys d
keys e
wait_for "SHELL READY"
[ "$(pane '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')" = "1 0 1" ] \
    || fail "the slow shell did not take over the terminal"
signal_and_check "SIGTERM in a shell slow to end" TERM 143
rm "$WORK/slowshell"

# Ctrl-Z in a form, under a shell with job control: the shell has its
# terminal as it was; fg draws the form again and the program goes on to
# its quit.
tmux -L "$SOCKET" kill-session -t "$SESSION" 2>/dev/null || true
rm -f "$WORK/stty-before" "$WORK/stty-stopped"
new_session "env -i PATH='$PATH' HOME='$WORK' LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen PS1='READY> ' bash --norc --noprofile -i"
wait_for "READY>"
keys "cd '$WORK' && stty -a > stty-before && env QV7=F589 TMPDIR='$WORK/tmp' ./UTILQV7.OVL" Enter
wait_for "Hit first capital letter to choose"
keys d
keys d
wait_for "Enter Data Drive & Path:"
keys -l "typed"
keys C-z
wait_for "Stopped"
[ "$(pane '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')" = "0 1 0" ] \
    || fail "Ctrl-Z: alternate screen, cursor, keypad: $(pane '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')"
keys "stty -a > stty-stopped" Enter
for i in $(seq 1 50); do [ -s "$WORK/stty-stopped" ] && break; sleep 0.1; done
cmp -s "$WORK/stty-before" "$WORK/stty-stopped" \
    || fail "Ctrl-Z: terminal modes changed: $(diff "$WORK/stty-before" "$WORK/stty-stopped")"
keys "fg" Enter
wait_for "Enter Data Drive & Path:"
wait_gone "READY>"
[ "$(pane '#{alternate_on}')" = 1 ] || fail "fg: not on the program's screen"
screen | grep -qF "typed" || fail "fg: the form lost what was typed"
keys Escape
wait_for "Hit first capital letter to choose"
keys q
wait_for "Press ENTER or END key to save all data"
keys Enter
wait_for "READY>"
check_files "Ctrl-Z and fg"

# A closed terminal: the program and what it started end.
for step in form shell; do
    start_watched /bin/sh
    keys d
    if [ $step = form ]; then
        keys d
        wait_for "Enter Data Drive & Path:"
    else
        keys e
        wait_for "Type EXIT to return to Quorvale"
        sleep 0.5
    fi
    pid=$(program_pid)
    child=$(child_of "$pid")
    tmux -L "$SOCKET" kill-session -t "$SESSION"
    gone "$pid" || fail "closed terminal in a $step: the program is still running"
    if [ -n "$child" ]; then gone "$child" || fail "closed terminal in a $step: process $child left running"; fi
    check_files "closed terminal in a $step"
done
pass
