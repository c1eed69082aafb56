#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it. A simulated drive
# is started beside it and offered in the port dialog; a real drive's port is listed too.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORIC_TESTS=OFF
cmake --build build --parallel "$(nproc)"

coproc DRIVE { exec build/simulator/velmoric-simdrive; }
trap 'kill "$DRIVE_PID" 2>/dev/null || true' EXIT
read -r -u "${DRIVE[0]}" drive_tty
echo "Simulated drive on $drive_tty"

VELMORIC_DRIVE_TTY="$drive_tty" build/app/velmoric "$@"
