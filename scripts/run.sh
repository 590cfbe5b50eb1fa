#!/usr/bin/env bash
# Sets up, builds and starts Veldrano; an optional argument is a project (.MPT) to open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
args=()
if [ $# -gt 0 ]; then args+=("$(realpath "$1")"); fi
exec "$root/build/veldrano/veldrano" "${args[@]}"
