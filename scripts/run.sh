#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it. A simulated drive
# is started beside it and offered in the port dialog; a real drive's port is listed too.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-debian.sh

# Configure only when the build tree is new or was configured with other options; the
# build step re-runs CMake by itself when a list file changed.
build_type=RelWithDebInfo
cache=build/CMakeCache.txt
if [ ! -f "$cache" ] \
    || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" "$cache" \
    || ! grep -qx "VELMORIC_TESTS:BOOL=OFF" "$cache" \
    || grep -qx "VELMORIC_SANITIZE:BOOL=ON" "$cache"; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" -DVELMORIC_TESTS=OFF -DVELMORIC_SANITIZE=OFF
fi
cmake --build build --parallel "$(nproc)"

coproc DRIVE { exec build/simulator/velmoric-simdrive; }
trap 'kill "$DRIVE_PID" 2>/dev/null || true' EXIT
read -r -u "${DRIVE[0]}" drive_tty
echo "Simulated drive on $drive_tty"

VELMORIC_DRIVE_TTY="$drive_tty" build/app/velmoric "$@"
