#!/usr/bin/env bash
# Sets everything up, then runs every test: the unit and integration tests of the normal build,
# the Debian package on a clean Debian 12 root, the unit tests of the Qt-free libraries under
# AddressSanitizer and UBSan, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 300 --repeat until-pass:2)

# The Debian package installed into a clean Debian 12 root (debootstrap, cached under build/);
# it says so and is left out (exit 77) without root.
scripts/check-package.sh build || [ $? -eq 77 ]

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_WITH_QT=OFF \
    -DORVANE_SANITIZE=ON -DORVANE_BENCH=OFF
cmake --build build-asan --parallel "$jobs"
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --timeout 300 -L unit --repeat until-pass:2)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANE_WITH_QT=OFF -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF -DORVANE_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
cmake --build build-fuzz --parallel "$jobs"
scripts/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-20}"
