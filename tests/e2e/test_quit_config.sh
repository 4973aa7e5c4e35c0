# Quitting drops the temporary overrides from CONFIG.QV7 and deletes the
# scratch files; SIGHUP ends the program without touching the configuration;
# a CONFIG.QV7 of 2 GB of NUL bytes is refused at once with its error.
source "$(dirname "$0")/lib.sh"
install_programs
mkdir -p "$WORK/data" "$WORK/tmpdata"
printf '"data/","","2:",1,1\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"F","[MM/DD/YY]",0,"$","Y","N",1,"tmpdata/","",3,0,0,0\r\n' \
    > "$WORK/CONFIG.QV7"
touch "$WORK/tmpdata/SORT.DAT" "$WORK/tmpdata/ERASE.ME" "$WORK/ERASE.ME"
start_program F589
wait_for "Add data"
keys q
wait_for "Press ENTER or END key to save all data, quit Quorvale and return to DOS."
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
expected=$(printf '"data/","","2:",1,1\r\n15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"F","[MM/DD/YY]",0,"$","Y","N",1,"","",0,0,66,55\r\n' | od -c)
actual=$(od -c < "$WORK/CONFIG.QV7")
[ "$expected" = "$actual" ] || fail "CONFIG.QV7 after quit: $(cat -A "$WORK/CONFIG.QV7")"
[ ! -e "$WORK/tmpdata/SORT.DAT" ] || fail "SORT.DAT not deleted"
[ ! -e "$WORK/tmpdata/ERASE.ME" ] || fail "ERASE.ME not deleted"
[ ! -e "$WORK/ERASE.ME" ] || fail "system-path ERASE.ME not deleted"
ls "$WORK" | grep -q '^CONFIG.QV7.' && fail "temporary configuration file left behind"

# SIGHUP at the menu bar: the program ends, the configuration stays whole.
rm -f "$WORK/exit-status"
tmux -L "$SOCKET" kill-server
before=$(od -c < "$WORK/CONFIG.QV7")
start_program F589
wait_for "Add data"
pid=$(program_pid)
[ -n "$pid" ] || fail "no program process"
kill -HUP "$pid"
for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "program still running after SIGHUP"
[ "$before" = "$(od -c < "$WORK/CONFIG.QV7")" ] || fail "CONFIG.QV7 changed by SIGHUP"

# A sparse configuration of 2 GB: the error box within a second, then the
# menu bar on the defaults.
rm -f "$WORK/exit-status" "$WORK/CONFIG.QV7"
tmux -L "$SOCKET" kill-server
truncate -s 2G "$WORK/CONFIG.QV7"
started=$(now_us)
start_program F589
until screen | grep -qF "INVALID FILE DATA, RETRY"; do
    [ $(( $(now_us) - started )) -lt 1000000 ] || fail "no error box within a second of the start"
    sleep 0.02
done
echo "the error box of a 2 GB CONFIG.QV7: $(( ($(now_us) - started) / 1000 )) ms after the start"
keys x
wait_for "Add data"
pass
