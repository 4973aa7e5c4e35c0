# Started without QV7: the installation warning, then the menu bar.
source "$(dirname "$0")/lib.sh"
install_programs
start_program -
wait_for "Improper Quorvale installation."
wait_for "Put SET QV7=589 in AUTOEXEC.BAT."
wait_for "PRESS ANY KEY TO CONTINUE"
keys x
wait_gone "Improper Quorvale installation."
wait_for "Checking    Investment   Utilities    DOS Portal     Setup         Quit"
wait_for "Add data"
pass
