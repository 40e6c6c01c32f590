#!/usr/bin/env bash
# Installs what is missing, builds the program (release, no sanitizers) and starts it.
# Arguments go to the program, for example `bash scripts/run.sh --log console`.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target zelkora-system
exec "$build/sysman/program/zelkora-system" "$@"
