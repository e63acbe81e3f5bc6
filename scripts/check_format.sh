#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not as clang-format (with
# the committed .clang-format) would write it. Fix with:
#   clang-format -i <file>...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find app bench importer resources shell tests viewer -name '*.cpp' -o -name '*.h' | sort)
fi

unformatted=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue  # deleted in the working tree, not yet in the index
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done

if ((${#unformatted[@]})); then
  echo "format: ${#unformatted[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "format: run  clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "format: ${#files[@]} C++ files as .clang-format writes them"
