#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Vexlorin need, when missing.
# Usage: scripts/deps.sh [build|run|bench|format|shots]...   (default: build)
set -euo pipefail

build=(qt6-base-dev cmake g++ make ninja-build libgtest-dev libgmock-dev)
# The window: Qt's runtime comes with qt6-base-dev; fonts metric-compatible with Courier New
# and one that renders Traditional Chinese; Xvfb for screenshots without a display.
run=(qt6-base-dev fonts-liberation fonts-wqy-microhei)
bench=(ripgrep ugrep hyperfine time python3)
format=(clang-format)

wanted=()
for group in "${@:-build}"; do
    case "$group" in
        build) wanted+=("${build[@]}") ;;
        run) wanted+=("${run[@]}") ;;
        bench) wanted+=("${bench[@]}") ;;
        format) wanted+=("${format[@]}") ;;
        shots) wanted+=(xvfb xauth imagemagick "${run[@]}") ;;
        *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
    esac
done

missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
