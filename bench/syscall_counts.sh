#!/bin/sh
# The system calls of one end-to-end export and one import of 32,698
# records and of a batch of 100 checks to a printer file, counted by
# strace -c -f (Debian package strace), each less the calls of the same
# session ended before the key that starts the work.
#
#   bench/syscall_counts.sh [BUILD-DIRECTORY]     (default: build)
set -eu
build="${1:-build}"
command -v strace >/dev/null 2>&1 || { echo "strace is missing: apt-get install -y strace" >&2; exit 1; }
[ -x "$build/bench/data_function_costs" ] || { echo "build first: make build" >&2; exit 1; }
exec "$build/bench/data_function_costs" --syscalls
