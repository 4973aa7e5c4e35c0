# Output that fails on its way out, in the real program: an export file and
# a printer that are links to /dev/full show the disk-full box and come back
# to the menu bar, and a printer command that ends at once or fails shows the
# device error (with the first line the failing one wrote). The data file stays byte for byte as it was (the export asked to
# delete what it exported; no check is marked printed), the links stay, and
# the program quits normally.
source "$(dirname "$0")/lib.sh"
DATA="$(cd "$(dirname "$0")/../data/exchange" && pwd)"
install_programs
MKDATA="$BIN/../tools/mkdata"
[ -x "$MKDATA" ] || fail "mkdata is not built at $MKDATA"
"$MKDATA" "$DATA/roundtrip.txt" "$WORK" > /dev/null || fail "mkdata failed"
printf '"CHEKFORM.CFM"\r\n' > "$WORK/CHEKFORM.CFM"
for v in 6 11 70 18 13 8 25 65 7 1 30  0 3 1 0 3 0 3 4 1 3 0  0 66 9 0 49 35 9 9 73 65 0 \
         6 11 70 18 13 8 25 65 30 1 30  18 18 0 0 0 18 18 19 0 18 0  9 30 0 0 0 17 45 10 0 29 0; do
    printf '"%s"\r\n' "$v" >> "$WORK/CHEKFORM.CFM"
done
cp "$WORK/7CHECK1.DAT" "$WORK/data.original"
ln -s /dev/full "$WORK/EXPORT.TXT"
ln -s /dev/full "$WORK/printer.lnk"

unchanged() { cmp -s "$WORK/7CHECK1.DAT" "$WORK/data.original" || fail "7CHECK1.DAT changed: $1"; }

restart() {
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    rm -f "$WORK/exit-status"
    start_program "$1"
}

# The export of every record of account 1, deleting them as exported.
restart FUE
wait_for "Take data from:"
keys 1 Enter Enter Enter Enter EXPORT.TXT Enter
keys ALL Enter Enter Enter Enter Enter Y
keys 1 Enter 99999 Enter Enter Enter Enter Enter Enter
wait_for "DISK FULL.  START NEW DISK"
wait_for "Error 61 in line"
keys x
wait_gone "DISK FULL"
wait_for "Hit first capital letter to choose"
unchanged "the export deleted records"
[ "$(readlink "$WORK/EXPORT.TXT")" = /dev/full ] || fail "the export file link is gone"

# A batch check run over every record to a printer linked to /dev/full.
export QV7LPT1="$WORK/printer.lnk"
restart FWB
wait_for "First record number:"
keys 0 Enter 99999 End
wait_for "DISK FULL.  START NEW DISK"
keys x
wait_gone "DISK FULL"
wait_for "Hit first capital letter to choose"
unchanged "a check was marked printed on a full printer"
[ "$(readlink "$WORK/printer.lnk")" = /dev/full ] || fail "the printer link is gone"

# The same run into a printer command that fails: the device error box,
# with what the command said when it said anything.
batch_into_failing_command() {
    local said="$1"
    restart FWB
    wait_for "First record number:"
    keys 0 Enter 99999 End
    wait_for "Printing will start here. Align"
    keys x
    wait_for "FAULTY DEVICE INPUT/OUTPUT"
    [ -z "$said" ] || wait_for "$said"
    keys x
    wait_gone "FAULTY DEVICE"
    wait_for "Hit first capital letter to choose"
}

# A command that ends at once.
export QV7LPT1='|true'
batch_into_failing_command ""
unchanged "a check was marked printed that the command never took"

# A command that takes the run, fails and says why.
export QV7LPT1="|sh -c 'cat >/dev/null; echo \"lp: printer on fire\" >&2; exit 1'"
batch_into_failing_command "lp: printer on fire"
unchanged "a check was marked printed by a command that failed"

keys Escape
wait_for "Press Enter to quit"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
pass
