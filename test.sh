#!/usr/bin/env bash
# Builds Bruvallina (installing what a fresh Debian 12 machine lacks), checks
# that the C++ sources are formatted, runs the whole test suite headless, then
# the widget-free tests again under AddressSanitizer and UBSan (build-asan/).
# Extra arguments go to the main ctest run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/check_format.sh"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" "$@"
"$root/scripts/sanitize.sh"
