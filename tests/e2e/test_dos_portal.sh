# The DOS Portal menu: a data path change rewrites CONFIG.QV7 with the
# temporary path, reads the account names there and shows the path on the
# status bar; the directory listing is paged on the screen and its last page
# stays there above the key prompt; a path made of shell characters is only
# ever a path; the shell starts on a cleared screen under its notice and
# comes back on EXIT; a sub letter the portal does not know ends with the
# key prompt.
source "$(dirname "$0")/lib.sh"
install_programs
export SHELL=/bin/sh PS1='qvshell$ '
mkdir -p "$WORK/newdata" "$WORK/many"
for i in $(seq -w 1 40); do touch "$WORK/many/FILE$i.DAT"; done
printf '"Household","Business"\r\n' > "$WORK/newdata/ACCOUNT.QV7"
weird='-w x;$(touch PWNED)`touch PWNED2`'
mkdir -p "$WORK/$weird"
touch "$WORK/$weird/INSIDE.DAT"

# The terminal shows a line of its own before the program starts.
new_session "cd '$WORK' && echo 'A line before the program' && env QV7=F589 TERM=screen ./UTILQV7.OVL; echo \$? > exit-status; sleep 60"
wait_for "Add data"

# DD from the menu: type a relative path, which keeps its case.
keys d
wait_for "TEMPORARILY change the Quorvale data drive"
keys d
wait_for "Enter Data Drive & Path:"
wait_for "Ex:  /home/me/quorvale/data  ─ or ─  ."
keys -l "newdata"
keys Enter
wait_gone "Enter Data Drive & Path:"
wait_for "│newdata"
wait_for "Household"
line13=$(sed -n 13p "$WORK/CONFIG.QV7")
[ "$line13" = "$(printf '"F","[MM/DD/YY]",0,"$","Y","N",1,"newdata/","",1,0,66,55\r')" ] \
    || fail "CONFIG.QV7 line 13: $(cat -A "$WORK/CONFIG.QV7" | sed -n 13p)"

# DD again: the field starts with the path; Esc keeps it.
keys d
wait_for "Enter Data Drive & Path:    newdata"
keys Escape
wait_gone "Enter Data Drive & Path:"
wait_for "│newdata"

# Dd: the listing of the data directory, one page: it stays on the screen
# with the key prompt under it.
keys a
wait_for "Press any key to return to Quorvale"
[ "$(screen | head -1)" = " Directory of newdata/" ] || fail "the listing's heading"
screen | grep -q -- "-.* ACCOUNT.QV7$" || fail "the listing does not show ACCOUNT.QV7"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"

# A listing longer than a screen waits under each full page, as DIR /P did;
# the last page stays.
keys d
wait_for "Enter Data Drive & Path:"
keys -l "many"
keys Enter
wait_for "│many"
keys a
wait_for "Press any key to continue . . ."
screen | grep -q "FILE21.DAT$" || fail "the first page does not end with FILE21.DAT"
refute "FILE22.DAT"
refute "Press any key to return to Quorvale"
keys x
wait_for "Press any key to return to Quorvale"
[ "$(screen | head -1 | sed 's/.* //')" = FILE22.DAT ] || fail "the last page does not begin with FILE22.DAT"
screen | grep -q "FILE40.DAT$" || fail "the last page does not show FILE40.DAT"
refute "Press any key to continue"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"

# A data path made of shell characters is listed as a directory; nothing
# in it runs.
keys d
wait_for "Enter Data Drive & Path:"
keys -l -- "$weird"
keys Enter
wait_gone "Enter Data Drive & Path:"
keys a
wait_for "Press any key to return to Quorvale"
wait_for "INSIDE.DAT"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"
[ ! -e "$WORK/PWNED" ] && [ ! -e "$WORK/PWNED2" ] || fail "a path was run as a command"
grep -qF -- "$weird/" "$WORK/CONFIG.QV7" || fail "the path is not in CONFIG.QV7: $(cat -A "$WORK/CONFIG.QV7")"

# A path that does not exist: the listing says so and the portal goes on.
keys d
wait_for "Enter Data Drive & Path:"
keys -l "missing"
keys Enter
wait_gone "Enter Data Drive & Path:"
keys a
wait_for "Press any key to return to Quorvale"
wait_for "No such file or directory"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"

# DE: the shell starts on a cleared screen under the notice, which is in
# the warning colours (entries 3 and 4: red on light grey), and EXIT comes
# back.
keys e
wait_for "qvshell\$"
[ "$(screen | head -2)" = "$(printf 'Type EXIT to return to Quorvale\nqvshell$')" ] \
    || fail "the shell's screen does not begin with the notice and the prompt"
refute "A line before the program"
tmux -L "$SOCKET" capture-pane -p -e -t "$SESSION" | head -1 | grep -qF $'\e[31m\e[47mType EXIT to return to Quorvale' \
    || fail "the notice's colours: $(tmux -L "$SOCKET" capture-pane -p -e -t "$SESSION" | head -1 | cat -v)"
keys -l "touch SHELLRAN"
keys Enter
keys -l "EXIT"
keys Enter
wait_for "Press any key to return to Quorvale"
[ -e "$WORK/SHELLRAN" ] || fail "the shell did not run the command"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"

# Quitting drops the temporary path again.
quit_from_menu "after the path change"
line13=$(sed -n 13p "$WORK/CONFIG.QV7")
[ "$line13" = "$(printf '"F","[MM/DD/YY]",0,"$","Y","N",1,"","",0,0,66,55\r')" ] \
    || fail "CONFIG.QV7 line 13 after quit: $(cat -A "$WORK/CONFIG.QV7" | sed -n 13p)"
# A DOS-portal code with a sub letter the portal does not know, as a sibling
# program may pass it: only the key prompt, then the DOS Portal menu.
tmux -L "$SOCKET" kill-server 2>/dev/null || true
rm -f "$WORK/exit-status"
start_program FDx
wait_for "Press any key to return to Quorvale"
keys x
wait_for "TEMPORARILY change the Quorvale data drive"
quit_from_menu "after FDx"
pass
