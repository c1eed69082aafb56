#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless; then builds the tests of the
# link and of the scope's render thread with ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-debian.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DVELMORIC_SANITIZE=ON -DVELMORIC_TESTS=ON
cmake --build build-tests --parallel "$(nproc)"
(
    cd build-tests
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 --parallel "$(nproc)"
)

# The sanitizers cannot share one tree. ThreadSanitizer's runtime stops with "unexpected
# memory mapping" on kernels that randomise mappings widely: without randomisation when
# the machine allows it.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELMORIC_TSAN=ON -DVELMORIC_TESTS=ON
cmake --build build-tsan --parallel "$(nproc)" --target threadtests
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
fi
cd build-tsan
QT_QPA_PLATFORM=offscreen "${norandom[@]}" ctest -L threads --output-on-failure --timeout 900 --parallel "$(nproc)"
