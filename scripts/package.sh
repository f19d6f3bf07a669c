#!/usr/bin/env bash
# Builds the Debian package vexlorin_VERSION_ARCH.deb into build/ (or $VEXLORIN_BUILD_DIR),
# installing what it needs first. Install it with: sudo apt install ./build/vexlorin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run package
bash scripts/build.sh
cd "${VEXLORIN_BUILD_DIR:-build}"
cpack -G DEB
