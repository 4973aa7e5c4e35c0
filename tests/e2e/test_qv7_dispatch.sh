# QV7 "FUE" asks for the export at once; afterwards the menu bar opens on the
# Utilities menu. An unknown first letter gives no pending code.
source "$(dirname "$0")/lib.sh"
install_programs
start_program FUE
wait_for "iMport data"
wait_for "Export data"
wait_for "Import data from data bases and spreadsheets."
keys Escape
wait_for "Press Enter to quit"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
pass
