#!/usr/bin/env bash
# Builds everything and runs every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR=$(mktemp -d /tmp/vx-runtime-XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
fi
cd "${VEXLORIN_BUILD_DIR:-build}"
ctest --output-on-failure --no-tests=error --timeout 300 -j2
cd "$OLDPWD" && bash scripts/package-check.sh
