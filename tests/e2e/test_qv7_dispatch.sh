# QV7 "FUE" asks for the export at once, without the menu bar; after it the
# menu bar opens on the Utilities menu.
source "$(dirname "$0")/lib.sh"
install_programs
start_program FUE
wait_for "EXPORT DATA"
refute "Hit first capital letter to choose"
keys Escape
wait_for "iMport data"
wait_for "Import data from data bases and spreadsheets."
keys Escape
wait_for "Press Enter to quit"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
pass
