#!/usr/bin/env bash
# Sets up, builds the game (only the program, not the tests or benchmarks) and starts it.
# Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build" --target skyrace -DCMAKE_BUILD_TYPE=Release
exec "$root/build/app/skyrace" "$@"
