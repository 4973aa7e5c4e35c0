#!/usr/bin/env bash
# Checks the floors of src/: a file may include its own room and the rooms
# below it, never one above it, and the three function families never one
# another. The order of the rooms, bottom to top (rooms on one line stand
# side by side):
LAYERS=(
    "platform"
    "common"
    "data"
    "statement"
    "screen"
    "frame"
    "exchange checks graph"
    "app companion"
)
# Rooms that may include fewer rooms than their floor allows: quorvale-data
# works without the screen, so only on these.
declare -A ONLY=(
    [companion]="platform common data statement"
)
set -euo pipefail
shopt -s nullglob
SRC="${1:-$(dirname "$0")/../src}"

declare -A floor
for i in "${!LAYERS[@]}"; do
    for room in ${LAYERS[$i]}; do floor[$room]=$i; done
done

status=0
checked=0
for file in "$SRC"/*/*.cpp "$SRC"/*/*.h; do
    room=$(basename "$(dirname "$file")")
    if [ -z "${floor[$room]+set}" ]; then
        echo "$file: the room $room is in no floor" >&2
        status=1
        continue
    fi
    while IFS= read -r included; do
        other=${included%%/*}
        [ "$other" = "$included" ] && continue  # a file beside it
        checked=$((checked + 1))
        if [ -z "${floor[$other]+set}" ]; then
            echo "$file: includes $included of no floor" >&2
            status=1
        elif [ -n "${ONLY[$room]+set}" ] && [ "$other" != "$room" ] && [[ " ${ONLY[$room]} " != *" $other "* ]]; then
            echo "$file: includes $included; $room may include only ${ONLY[$room]}" >&2
            status=1
        elif [ "${floor[$other]}" -gt "${floor[$room]}" ]; then
            echo "$file: includes $included, a floor above" >&2
            status=1
        elif [ "${floor[$other]}" -eq "${floor[$room]}" ] && [ "$other" != "$room" ]; then
            echo "$file: includes $included, a family beside its own" >&2
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

# An engine of a function family (a file named *_engine.* there, and the
# exchange's record walk) does the function's work on files and never
# draws: nothing it includes, directly or through other headers, comes
# from the screen or the frame.
declare -A reaches
screenFree() {  # file (relative to src): true when it reaches neither
    local file="$1" included
    [ -n "${reaches[$file]+set}" ] && { [ "${reaches[$file]}" = no ]; return; }
    reaches[$file]=no  # an include cycle ends here
    case "$file" in screen/* | frame/*) reaches[$file]=yes; return 1 ;; esac
    [ -f "$SRC/$file" ] || return 0
    while IFS= read -r included; do
        [ "${included%%/*}" = "$included" ] && included="$(dirname "$file")/$included"
        if ! screenFree "$included"; then
            reaches[$file]=yes
            return 1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$SRC/$file")
    return 0
}
engines=0
for file in "$SRC"/{exchange,checks,graph}/*_engine.{cpp,h} "$SRC"/exchange/record_walk.{cpp,h}; do
    relative="${file#"$SRC"/}"
    engines=$((engines + 1))
    if ! screenFree "$relative"; then
        echo "$file: an engine that reaches the screen or the frame through its includes" >&2
        status=1
    fi
done

[ "$status" = 0 ] && echo "layering: $checked includes, none points up or sideways; $engines engine files reach no screen"
exit "$status"
