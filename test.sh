#!/usr/bin/env bash
# Builds Bruvallina (installing what a fresh Debian 12 machine lacks) and runs
# the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
exec ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" "$@"
