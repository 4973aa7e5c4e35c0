# A menu walk to a function of the main program: the hand-off starts the
# stand-in, which hands back to the utilities program on the Utilities menu.
source "$(dirname "$0")/lib.sh"
install_programs
start_program F589
wait_for "Add data"
keys e
wait_for 'Function "CE" (Edit data)'
wait_for "belongs to QUORVALE.EXE, which is not installed."
keys x
wait_for "iMport data"
wait_for "Transfer data"
# The setup program's stand-in through the Setup menu.
keys S
wait_for "Set colors"
keys o
wait_for 'Function "SO" (Other defaults)'
wait_for "SETUPQV7.OVL"
keys x
wait_for "iMport data"
# A missing program file: the message, then Esc back to the menu bar.
rm "$WORK/QUORVALE.EXE"
keys C
wait_for "Add data"
keys a
wait_for "Program wasn't found. Change"
wait_for "System disk and try again."
keys Escape
wait_gone "Program wasn't found."
wait_for "Hit first capital letter to choose"
wait_for "Add data"
pass
