#!/usr/bin/env bash
# Builds Bruvallina (installing what a fresh Debian 12 machine lacks) and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
exec "$root/build/bin/bruvallina"
