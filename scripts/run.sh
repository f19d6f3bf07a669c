#!/usr/bin/env bash
# Builds Vexlorin and opens its window; arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec "${VEXLORIN_BUILD_DIR:-build}/vexlorin" "$@"
