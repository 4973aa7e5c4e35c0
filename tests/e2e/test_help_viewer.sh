# F1 on the menu bar shows the menu pages and the general pages of the built
# help file; PgDn reaches the last page, Esc puts the menu bar back as it
# was. Without the help file F1 warns and the menu bar comes back.
source "$(dirname "$0")/lib.sh"
install_programs
[ -f "$WORK/QUORVALE.HLP" ] || fail "QUORVALE.HLP is not built in $BIN"

# The clock on row 2 may move on while the help is shown, and the form
# engine blanks the message cell of the bottom line after every key.
menu_screen() { screen | sed '2d;$d'; }

start_program F589
wait_for "Add data"
wait_for "Hit first capital letter to choose"
before=$(menu_screen)
keys F1
wait_for "Page 1 of 6"
wait_for "THE MENU BAR"
wait_for "Press PgDn for more or Esc to Quit"
wait_for "Quorvale 7"
keys NPage
wait_for "Page 2 of 6"
wait_for "THE MAIN MENUS"
for n in 3 4 5 6; do keys NPage; wait_for "Page $n of 6"; done
wait_for "ABOUT QUORVALE 7"
wait_for "Press PgUp to go back, Esc to Quit"
keys NPage
sleep 0.3
refute "Page 5 of 6"
wait_for "Page 6 of 6"
keys PPage
wait_for "Page 5 of 6"
wait_for "TYPING IN A FIELD"
keys Escape
wait_gone "Page 5 of 6"
wait_for "Hit first capital letter to choose"
[ "$before" = "$(menu_screen)" ] || fail "the menu bar did not come back as it was: $(diff <(echo "$before") <(menu_screen))"

# F1 on the DOS Portal menu: the same menu pages; the portal's own page
# belongs to its path box.
keys d
wait_for "TEMPORARILY change the Quorvale data drive"
keys d
wait_for "Enter Data Drive & Path:"
keys F1
wait_for "Page 1 of 4"
wait_for "DOS PORTAL"
keys Escape
wait_gone "Page 1 of 4"
wait_for "Enter Data Drive & Path:"
keys Escape
wait_gone "Enter Data Drive & Path:"
wait_for "TEMPORARILY change the Quorvale data drive"

# No help file in the system path: warning 155, then the screen as before.
rm "$WORK/QUORVALE.HLP"
before=$(menu_screen)
keys F1
wait_for "Help file wasn't found.  Please"
wait_for "check the configuration."
keys x
wait_gone "Help file wasn't found."
[ "$before" = "$(menu_screen)" ] || fail "the screen did not come back after the warning: $(diff <(echo "$before") <(menu_screen))"
refute "Page 1 of"
pass
