# Long work shows on the terminal while it runs: a chart sent to a printer
# command that takes its time shows its "PRINTING TO" box until the command
# has ended, not the set-up form it was started from.
source "$(dirname "$0")/lib.sh"
DATA="$(cd "$(dirname "$0")/../data/graph" && pwd)"
install_programs
make_data "$DATA/report-data.txt"

# The command waits until the test lets it go, then takes the chart.
export QV7LPT1="|while [ ! -f '$WORK/go' ]; do sleep 0.05; done; cat > '$WORK/chart.prn'"
start_program FPC
wait_for "CHECKING GRAPH SETUP"
wait_for "Rolling Time Frame:    [36]"

# Months from 01/01/91 to 06/30/91 on the printer; plot 1 the entire
# account's checks and deposits.
keys Enter 0 Enter 010191063091 P
enters 11
keys Y Enter Y
enters 6
keys F9
wait_for "PRINTING TO"
refute "CHECKING GRAPH SETUP"
[ ! -s "$WORK/chart.prn" ] || fail "the command took the chart before it was let go"
touch "$WORK/go"
wait_for "Rolling Time Frame:    [36]"
for i in $(seq 1 50); do [ -s "$WORK/chart.prn" ] && break; sleep 0.1; done
grep -q "Checking Account:  Family Checking" "$WORK/chart.prn" || fail "the chart did not reach the printer"
pass
