# Two copies of the program and the checks one of them prints.
# 1. Copy A prints a batch of ten checks to a printer command that takes 4 s
#    over its job: the "Printing Checks" box stays meanwhile, copy B's move
#    with delete of the same account is refused (the file is in use) and
#    moves nothing, and once the job has ended the ten checks are marked "y".
# 2. A printer command that never ends: Esc in the box asks whether to stop
#    it; Y stops it (its shell and what that started), nothing is marked,
#    and A is back at its form.
# 3. While A's Selected check print list is open, B's move is refused.
source "$(dirname "$0")/lib.sh"
install_programs
mkdir "$WORK/archive"

{
    echo 'account 1 "Family Checking"'
    echo 'data 7CHECK1.DAT'
    for i in $(seq 1 10); do echo "rec C 01/$((i + 10))/92 sub=1 check=$((1000 + i)) amount=$i.25 payee=\"Payee $i\""; done
} > "$WORK/checks.txt"
make_data "$WORK/checks.txt"
cp "$WORK/7CHECK1.DAT" "$WORK/source.original"
printf '"CHEKFORM.CFM"\r\n' > "$WORK/CHEKFORM.CFM"
for v in 6 11 70 18 13 8 25 65 7 1 30  0 3 1 0 3 0 3 4 1 3 0  0 66 9 0 49 35 9 9 73 65 0 \
         6 11 70 18 13 8 25 65 30 1 30  18 18 0 0 0 18 18 19 0 18 0  9 30 0 0 0 17 45 10 0 29 0; do
    printf '"%s"\r\n' "$v" >> "$WORK/CHEKFORM.CFM"
done
# The printer: takes the job, then keeps it for as long as the file "delay" says.
printf 'echo $$ > printer.pid; cat > /dev/null; exec sleep "$(cat delay)"\n' > "$WORK/printer.sh"

start_copy() {
    local session="$1" qv7="$2"
    SESSION="$session" new_session "cd '$WORK' && env QV7='$qv7' QV7LPT1='|sh printer.sh' TERM=screen ./UTILQV7.OVL; sleep 60"
}
# The print marks of records 3 and up.
marks() { od -An -v -w64 -tu1 -j128 "$WORK/7CHECK1.DAT" | awk '{ printf "%c", $62 }'; }

# B: account 1 moved to archive/, deleted as moved; refused as in use.
move_refused() {
    start_copy B FUT
    on B wait_for "Send data to:"
    on B keys Enter Enter 1 Enter archive Enter
    on B keys ALL Enter Enter Enter Enter Enter Y
    on B keys 1 Enter 99999 Enter Enter Enter Enter Enter Enter
    on B wait_for "7CHECK1.DAT IS IN USE"
    on B keys x
    on B wait_for "Hit first capital letter to choose"
    [ ! -e "$WORK/archive/7CHECK1.DAT" ] || fail "$1: B's move wrote the archive"
    cmp -s "$WORK/7CHECK1.DAT" "$WORK/source.original" || [ "$(marks)" = yyyyyyyyyy ] || fail "$1: B's move changed the source"
    tmux -L "$SOCKET" kill-session -t B
}

batch_to_the_job() {
    start_copy A FWB
    on A wait_for "Check format Macro:   CHEKFORM.CFM"
    on A keys 0 Enter 99999 End
    on A wait_for "Printing will start here. Align"
    on A keys x
    on A wait_for "Printing Checks"
}

# ---- 1: a move while the job runs ------------------------------------------
echo 4 > "$WORK/delay"
batch_to_the_job
move_refused "while the job ran"
on A wait_gone "Printing Checks"
on A wait_for "First record number:"
[ "$(marks)" = yyyyyyyyyy ] || fail "after the job the marks are $(marks)"
tmux -L "$SOCKET" kill-server 2>/dev/null || true

# ---- 2: Esc stops a printer command that never ends ------------------------
cp "$WORK/source.original" "$WORK/7CHECK1.DAT"
echo 3600 > "$WORK/delay"
batch_to_the_job
sleep 0.5
on A keys Escape
on A wait_for "Stop the printer"
on A wait_for "command? (Y/N)"
on A keys n
on A wait_for "Press Esc to Quit"
on A keys Escape
on A wait_for "Stop the printer"
on A keys y
on A wait_gone "Printing Checks"
on A wait_for "First record number:"
[ "$(marks)" = NNNNNNNNNN ] || fail "a stopped job marked $(marks)"
# Gone, or a zombie that its new parent has not reaped yet.
running() { awk '{ sub(/.*\) /, ""); exit $1 == "Z" }' "/proc/$(cat "$WORK/printer.pid")/stat" 2>/dev/null; }
for i in $(seq 1 30); do running || break; sleep 0.1; done
! running || fail "the printer command is still running"
tmux -L "$SOCKET" kill-server 2>/dev/null || true

# ---- 3: a move while the list is open --------------------------------------
cp "$WORK/source.original" "$WORK/7CHECK1.DAT"
start_copy A FWS
on A wait_for "Macro Name:       CHEKFORM.CFM"
on A keys End
on A wait_for "REC   CHECK   DATE"
on A wait_for "Payee 10"
move_refused "while the list was open"
on A keys Escape
on A wait_for "Macro Name:       CHEKFORM.CFM"
pass
