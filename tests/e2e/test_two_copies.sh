# Two copies of the program in two terminals on the same data files.
# 1. Copy A imports into account 1 and waits in its data-error dialog; copy
#    B's import into the same account shows the error box at once and
#    writes nothing; once A has finished, B's import goes through. Every
#    line of both files is in the data file, once.
# 2. Two moves into the same archive file, the first one stopped (SIGSTOP)
#    at a random moment of its run while the second one runs: whichever
#    cannot have the files says so and is run again afterwards; in the end
#    every record of both sources is in the archive exactly once and left
#    deleted in its source.
source "$(dirname "$0")/lib.sh"
install_programs

start_copy() {
    local session="$1" qv7="$2"
    rm -f "$WORK/exit-$session"
    SESSION="$session" new_session "cd '$WORK' && env QV7='$qv7' TERM=screen ./UTILQV7.OVL; echo \$? > exit-$session; sleep 60"
}

copy_pid() {
    local shell
    shell=$(tmux -L "$SOCKET" display-message -p -t "$1" '#{pane_pid}')
    pgrep -P "$shell" | head -1
}

# Delimited checking lines: $1 lines of kind D with payees "$2 000001", ...
lines() {
    awk -v n="$1" -v p="$2" 'BEGIN { for (i = 1; i <= n; i++)
        printf "\"D\",%d,%d,91,0,\"N\",\"N\",9,1,\"%s %06d\",%d.50,\" \"\r\n", 1 + i % 12, 1 + i % 28, p, i, i }'
}

# Payees of the records from record 3 on, one a line, in record order.
payees() {
    od -An -v -w64 -tu1 -j128 "$1" |
        awk '{ s = ""; for (i = 20; i <= 44; i++) s = s sprintf("%c", $i); sub(/ +$/, "", s); gsub(/ /, "", s); print s }'
}
kinds() { od -An -v -w64 -tu1 -j128 "$1" | awk '{ print $1 }' | sort | uniq -c | awk '{ printf "%s:%s ", $2, $1 }'; }

# ---- 1: two imports into one data file ---------------------------------
lines 5 "Alpha" > "$WORK/A.TXT"
lines 5 "Bravo" > "$WORK/B.TXT"
# Line 3 of A has month 13: its dialog waits for a key.
sed -i '3s/^"D",[0-9]*,/"D",13,/' "$WORK/A.TXT"

import_into_1() {
    wait_for "Send data to:"
    keys 1 Enter Enter 1 Enter "$1" Enter
}

start_copy A FUi
on A import_into_1 A.TXT
on A wait_for "Data error in input record 3:  INVALID DATE"

start_copy B FUi
on B import_into_1 B.TXT
on B wait_for "Error 55 in line"
on B wait_for "SYSTEM DISK IS WRITE PROTECTED"
on B wait_for "7CHECK1.DAT IS IN USE"
[ "$(payees "$WORK/7CHECK1.DAT" | grep -c Bravo || true)" = 0 ] || fail "B wrote while A held the file"
on B keys x
on B wait_for "Hit first capital letter to choose"

on A keys S
on A wait_for "Hit first capital letter to choose"
on B keys M
on B import_into_1 B.TXT
on B wait_for "Hit first capital letter to choose"
on B refute "Error 55"
expected=$( (for i in 1 2 4 5; do printf 'Alpha%06d\n' $i; done; for i in 1 2 3 4 5; do printf 'Bravo%06d\n' $i; done) )
[ "$(payees "$WORK/7CHECK1.DAT")" = "$expected" ] || fail "the data file holds: $(payees "$WORK/7CHECK1.DAT" | tr '\n' ' ')"
tmux -L "$SOCKET" kill-server 2>/dev/null || true

# ---- 2: two moves into one archive, interleaved at random -----------------
RECORDS=12000
mkdir "$WORK/archive"
rm -f "$WORK/7CHECK1.DAT"
lines $RECORDS "One" > "$WORK/ONE.TXT"
lines 3000 "Two" > "$WORK/TWO.TXT"
start_copy A FUi
on A import_into_1 ONE.TXT
on A wait_for "Hit first capital letter to choose"
on A keys M
on A wait_for "Send data to:"
on A keys 2 Enter Enter 1 Enter TWO.TXT Enter
on A wait_for "Hit first capital letter to choose"
tmux -L "$SOCKET" kill-server 2>/dev/null || true
cp "$WORK/7CHECK1.DAT" "$WORK/one.original"
cp "$WORK/7CHECK2.DAT" "$WORK/two.original"

# Account $1 to account 1 in archive/, all sub-accounts, deleted as moved,
# REC 1 to 99999, up to its last Enter.
fill_move() {
    wait_for "Send data to:"
    keys "$1" Enter Enter 1 Enter archive Enter
    keys ALL Enter Enter Enter Enter Enter Y
    keys 1 Enter 99999 Enter Enter Enter Enter Enter
}
# After a move's last Enter: "moved", or "refused" when it showed the box.
outcome() {
    local i
    for i in $(seq 1 200); do
        if screen | grep -qF "Error 55 in line"; then echo refused; return 0; fi
        if screen | grep -qF "Hit first capital letter to choose"; then echo moved; return 0; fi
        sleep 0.05
    done
    fail "the move neither ended nor said why"
}

for round in 1 2 3 4 5 6; do
    rm -f "$WORK/archive/7CHECK1.DAT"
    cp "$WORK/one.original" "$WORK/7CHECK1.DAT"
    cp "$WORK/two.original" "$WORK/7CHECK2.DAT"
    start_copy A FUT
    start_copy B FUT
    on A fill_move 1
    on B fill_move 2
    a=$(copy_pid A)
    delay=$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", (r % 60) / 1000 }')
    on A keys Enter
    sleep "$delay"
    kill -STOP "$a"
    on B keys Enter
    b_outcome=$(on B outcome)
    kill -CONT "$a"
    a_outcome=$(on A outcome)
    # Whichever was refused is told, goes back to the menu bar and runs again.
    for copy in A B; do
        eval "result=\$${copy,,}_outcome"
        [ "$result" = refused ] || continue
        on $copy keys x
        on $copy wait_for "Hit first capital letter to choose"
        on $copy keys T
        on $copy fill_move "$([ $copy = A ] && echo 1 || echo 2)"
        on $copy keys Enter
        [ "$(on $copy outcome)" = moved ] || fail "round $round: $copy was refused again"
    done
    archive="$WORK/archive/7CHECK1.DAT"
    size=$(stat -c %s "$archive")
    [ "$size" = $(( (RECORDS + 3000 + 2) * 64 )) ] || fail "round $round: the archive is $size bytes"
    [ "$(payees "$archive" | grep -c '^One')" = $RECORDS ] || fail "round $round: records of account 1 lost"
    [ "$(payees "$archive" | grep -c '^Two')" = 3000 ] || fail "round $round: records of account 2 lost"
    [ "$(payees "$archive" | sort -u | wc -l)" = $((RECORDS + 3000)) ] || fail "round $round: a record twice"
    [ "$(kinds "$WORK/7CHECK1.DAT")" = "90:$RECORDS " ] || fail "round $round: source 1 is $(kinds "$WORK/7CHECK1.DAT")"
    [ "$(kinds "$WORK/7CHECK2.DAT")" = "90:3000 " ] || fail "round $round: source 2 is $(kinds "$WORK/7CHECK2.DAT")"
    echo "round $round: A stopped after ${delay}s; A $a_outcome, B $b_outcome"
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
done
pass
