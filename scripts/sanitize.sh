#!/usr/bin/env bash
# The widget-free tests again, built with AddressSanitizer and UBSan into
# build-asan/: any memory error, leak or undefined behaviour fails the run.
# Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUVALLINA_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bruvallina_guiless_tests

# Leaks are looked for at exit, and no suppression is needed: Qt Core frees
# what it keeps for the process when the application object goes, and libxml2
# and OpenSSL free theirs at exit. A library found to keep a block on purpose
# would get a suppressions file here, one commented line per block.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
exec ctest --test-dir "$build" -L guiless --output-on-failure -j"$(nproc)" "$@"
