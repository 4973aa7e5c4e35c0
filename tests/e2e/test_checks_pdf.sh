# Test prints of the default check format to a PDF printer file: each print
# action is a document of its own, the second one beside the first
# (check-2.pdf), named in the status area. The page is Letter; its text
# holds the lines of the plain printer file at the same columns, and its
# picture matches the golden one kept with the tests. The program maps no
# PDF, font or X library, before or after: the renderer quorvale-pdf beside
# it makes the pages, and makes the same document by hand from the plain
# printer file.
source "$(dirname "$0")/lib.sh"
install_programs
DATA="$(cd "$(dirname "$0")/../data/checks" && pwd)"
COMPARE="$BIN/../tools/pngcompare"
[ -x "$COMPARE" ] || fail "pngcompare is not built at $COMPARE"
export QV7LPT1="pdf:$WORK/check.pdf"

# The libraries of the renderer, none of which the program is to map.
renderer_libraries() { grep -oE 'lib(cairo|pixman|fontconfig|freetype|X11|xcb|Xrender|Xext|png16)[^/ ]*\.so' "/proc/$1/maps" | sort -u || true; }

start_program FWC
wait_for "FIELD LENGTH"
pid=$(program_pid)
[ -z "$(renderer_libraries "$pid")" ] || fail "the program at rest maps $(renderer_libraries "$pid")"
test_print_from_editor
keys x
wait_for "PRINTED TO check.pdf"
wait_for "Check format Macro:   CHEKFORM.CFM"
keys Enter
wait_for "PRINTED TO check-2.pdf"
keys Escape
wait_for "Check writer"
[ -s "$WORK/check.pdf" ] && [ -s "$WORK/check-2.pdf" ] || fail "the two documents were not written"
[ ! -e "$WORK/LPT1.PRN" ] || fail "the plain printer file was written"
[ -z "$(renderer_libraries "$pid")" ] || fail "the program maps $(renderer_libraries "$pid") after printing"
without_date() { sed 's|/CreationDate ([^)]*)||' "$1"; }
"$WORK/quorvale-pdf" < "$DATA/test_print_default.prn" > "$WORK/by-hand.pdf" || fail "quorvale-pdf failed by hand"
cmp -s <(without_date "$WORK/check.pdf") <(without_date "$WORK/by-hand.pdf") ||
    fail "quorvale-pdf by hand made another document from the printer file"
QV7PDF_PAPER=a4 "$WORK/quorvale-pdf" < "$DATA/test_print_default.prn" > "$WORK/a4.pdf"
said="$("$WORK/quorvale-pdf" < "$DATA/test_print_default.prn" 2>&1 > /dev/full)" && fail "quorvale-pdf wrote to a full disk"
[ "$said" = "quorvale-pdf: cannot write the document: disk full" ] || fail "a full disk: $said"
pdfinfo "$WORK/a4.pdf" | grep -qE '^Page size: +595.2[0-9]* x 841.8[0-9]* pts' || fail "not an A4 page: $(pdfinfo "$WORK/a4.pdf")"

info="$(pdfinfo "$WORK/check.pdf")"
grep -qE '^Pages: +1$' <<<"$info" || fail "not one page: $info"
grep -qE '^Page size: +612 x 792 pts' <<<"$info" || fail "not a Letter page: $info"

# The lines with text, without the left margin that pdftotext leaves out.
text_lines() { tr -d '\r\f' | sed 's/ *$//' | grep . | sed "s/^$(printf '%*s' "$1" '')//"; }
margin() { tr -d '\r' | grep . | sed 's/[^ ].*//' | awk '{ print length }' | sort -n | head -1; }
expected="$(text_lines "$(margin < "$DATA/test_print_default.prn")" < "$DATA/test_print_default.prn")"
shown="$(pdftotext -layout "$WORK/check.pdf" - | text_lines "$(pdftotext -layout "$WORK/check.pdf" - | margin)")"
[ "$shown" = "$expected" ] || fail "the text of the page differs: $(diff <(echo "$expected") <(echo "$shown"))"
cmp -s "$WORK/check.pdf" "$WORK/check-2.pdf" || pdftotext -layout "$WORK/check-2.pdf" - | grep -qF "NINE MILLION" ||
    fail "the second document has no check"

pdftoppm -r 50 -png -singlefile "$WORK/check.pdf" "$WORK/page"
"$COMPARE" "$WORK/page.png" "$DATA/test_print_default.png" 64 40 || fail "the page differs from the golden picture"
pass
