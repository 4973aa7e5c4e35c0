#!/usr/bin/env bash
# Checks the floors of src/: a file may include its own room and the rooms
# below it, never one above it, and the three function families never one
# another. The order of the rooms, bottom to top (rooms on one line stand
# side by side):
LAYERS=(
    "platform"
    "common"
    "data"
    "screen"
    "frame"
    "exchange checks graph"
    "app"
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
        elif [ "${floor[$other]}" -gt "${floor[$room]}" ]; then
            echo "$file: includes $included, a floor above" >&2
            status=1
        elif [ "${floor[$other]}" -eq "${floor[$room]}" ] && [ "$other" != "$room" ]; then
            echo "$file: includes $included, a family beside its own" >&2
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
# The engines of the exchange family work on files without a screen: they
# stand on the data layer and include nothing of the screen or the frame.
for file in "$SRC"/exchange/record_walk.* "$SRC"/exchange/*_engine.*; do
    while IFS= read -r included; do
        case "$included" in
        screen/* | frame/*)
            echo "$file: an engine includes $included" >&2
            status=1
            ;;
        esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
[ "$status" = 0 ] && echo "layering: $checked includes, none points up or sideways"
exit "$status"
