#!/usr/bin/env bash
# Configures and builds one build tree, all of it or the targets named:
#   scripts/build.sh DIR [cmake options...] [--target TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
options=() targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/$dir" "${options[@]}" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)" ${targets[@]:+--target "${targets[@]}"}
