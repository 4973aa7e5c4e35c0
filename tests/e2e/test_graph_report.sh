# A checking graph of an mkdata file: described on the set-up screen, kept
# as the macro GRAPH1, written to REPORT.QVG (compared with the expected
# chart kept with the tests), then loaded from the macro and shown on the
# screen with its legend; Esc leads back to the set-up and to the menu.
source "$(dirname "$0")/lib.sh"
DATA="$(cd "$(dirname "$0")/../data/graph" && pwd)"
install_programs
make_data "$DATA/report-data.txt"

start_program FPC
wait_for "CHECKING GRAPH SETUP"
wait_for "Rolling Time Frame:    [36]"

# Macro GRAPH1; months from 01/01/91 to 06/30/91; disk file REPORT; plot 1
# the entire account's checks and deposits; plot 2 group 2 with its monthly
# budget and checks, colour 4, style B.
keys Left graph1 Enter Enter 0 Enter 010191063091
enters 1
keys report
enters 11
keys 2
enters 5
keys YY
enters 7
keys Y Enter Y
enters 6
keys 4 Enter B F9
wait_for "ENTER/CHANGE DATA"
keys F9
for i in $(seq 1 100); do [ -s "$WORK/REPORT.QVG" ] && [ -s "$WORK/GRAPH1.CGM" ] && break; sleep 0.1; done
wait_for "Rolling Time Frame:    [36]"
cmp "$WORK/REPORT.QVG" "$DATA/report-expected.qvg" || fail "REPORT.QVG differs from the expected chart"
[ "$(grep -c . "$WORK/GRAPH1.CGM")" = 68 ] || fail "GRAPH1.CGM does not hold 68 lines"

# The same graph from its macro, on the screen: the disk file is blanked.
keys Left graph1 F9
wait_for "ENTER/CHANGE DATA"
wait_for "[report  .QVG]"
enters 10
keys Space F9
wait_for "L = Legend │ F1 = Help"
wait_for "Checking Account:  Family Checking"
wait_for " Months  from  1/91 to  6/91"
refute "PRINTING TO"
keys Enter
wait_for "█ Entire Account      , C, D"
wait_for "░ Housing             , M, C"
wait_for "≈ Monthly budget levels"
wait_for "PRESS SOMETHING"
keys x
wait_gone "Entire Account"
wait_for "L = Legend │ F1 = Help"
keys Escape
wait_for "CHECKING GRAPH SETUP"
keys Escape
wait_gone "CHECKING GRAPH SETUP"
wait_for "Graphing"
pass
