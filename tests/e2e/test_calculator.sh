# F2 in a real form (the data path change of the DOS Portal): the calculator
# opens over the form, computes 5 + 3, and X pastes its total into the path
# field; F10 and Shift-F7 open and close over the same form; Esc then
# leaves the form, so nothing is changed.
source "$(dirname "$0")/lib.sh"
install_programs
config_before=$(cat "$WORK/CONFIG.QV7")

start_program FDD
wait_for "Enter Data Drive & Path:"
# The clock row, the status row and the field's row may differ afterwards.
form_view() { screen | sed '2d;16d;$d'; }
form_before=$(form_view)

keys F2
wait_for "CALCULATOR"
wait_for "X eXit & put"
wait_for "TOTAL:"
keys -l "5+3="
wait_for "TOTAL:           8.00"
# A letter that is no command does nothing; the total stays as shown.
keys -l "b"
sleep 0.3
wait_for "TOTAL:           8.00"
keys X
wait_gone "CALCULATOR"
wait_for "Enter Data Drive & Path:    8.00"
row16=$(screen | sed -n 16p)
[ "${row16:33:5}" = "8.00 " ] || fail "the result is not at the start of the field: '$row16'"
[ "$(form_view)" = "$form_before" ] || fail "the form did not come back: $(diff <(echo "$form_before") <(form_view))"

# F10: the memory figures over the form, then the form as it was.
keys F10
wait_for "Free Main Memory:"
wait_for "String Space Remaining:"
wait_for "Press Something"
figure=$(screen | grep -F "Free Stack Space:" | sed 's/.*Free Stack Space: *//; s/ *▌.*//')
[[ "$figure" =~ ^[0-9]+[KMG]?$ ]] || fail "free stack figure: '$figure'"
keys x
wait_gone "Free Main Memory:"
wait_for "Enter Data Drive & Path:    8.00"
[ "$(form_view)" = "$form_before" ] || fail "the form did not come back after F10"

# Shift-F7: the dog walks along the field's row and the form comes back.
keys S-F7
wait_for "Tobble the Wonder Dog!"
wait_gone "Tobble the Wonder Dog!"
wait_for "Enter Data Drive & Path:    8.00"

# Esc leaves the form: no path change, the configuration stays as it was.
keys Escape
wait_gone "Enter Data Drive & Path:"
wait_for "TEMPORARILY change the Quorvale data drive"
[ "$(cat "$WORK/CONFIG.QV7")" = "$config_before" ] || fail "CONFIG.QV7 changed"
refute "│8.00"
pass
