#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it. A simulated drive
# is started beside it and offered in the port dialog; a real drive's port is listed too.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-debian.sh

# Configure only when the build tree is new or was configured otherwise; the build step
# re-runs CMake by itself when a list file changed. Ninja's no-op build takes a fraction
# of a second, so a second start reaches the window at once.
build_type=RelWithDebInfo
cache=build/CMakeCache.txt
if [ ! -f "$cache" ] \
    || ! grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" "$cache" \
    || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" "$cache" \
    || ! grep -qx "VELMORIC_TESTS:BOOL=OFF" "$cache" \
    || ! grep -qx "VELMORIC_SANITIZE:BOOL=OFF" "$cache"; then
    rm -rf build/CMakeCache.txt build/CMakeFiles
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DVELMORIC_TESTS=OFF -DVELMORIC_SANITIZE=OFF
fi
cmake --build build

coproc DRIVE { exec build/simulator/velmoric-simdrive; }
trap 'kill "$DRIVE_PID" 2>/dev/null && wait "$DRIVE_PID" 2>/dev/null; true' EXIT
read -r -u "${DRIVE[0]}" drive_tty
echo "Simulated drive on $drive_tty"

# Whether a program started from this run still lives: a process named like ours whose
# environment names this run's drive. A language change restarts the program as a
# detached process that inherits that environment, so it counts too. Builtins only:
# the scan runs every second over every process.
program=build/app/velmoric
program_alive() {
    local dir name entry
    for dir in /proc/[0-9]*; do
        read -r name 2>/dev/null <"$dir/comm" || continue
        [ "$name" = velmoric ] || continue
        while IFS= read -r -d '' entry; do
            [ "$entry" = "VELMORIC_DRIVE_TTY=$drive_tty" ] && return 0
        done 2>/dev/null <"$dir/environ" || true
    done
    return 1
}

status=0
VELMORIC_DRIVE_TTY="$drive_tty" "$program" "$@" || status=$?
# The drive lives as long as the last of them; the exit trap then ends it.
while program_alive; do
    sleep 1
done
exit "$status"
