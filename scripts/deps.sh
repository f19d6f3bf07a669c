#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Vexlorin need, when missing.
# Usage: scripts/deps.sh [build|run|bench|format|shots|package]...   (default: build)
set -euo pipefail

# librsvg2-bin renders the icon's PNG sizes; RE2 matches regular expressions (found through
# pkg-config); the console writes JSON records with nlohmann-json; ICU finds and converts
# file encodings; ccache keeps compiled objects so rebuilds on one machine reuse them.
# Documents and archives: libarchive reads archives and the zip containers of documents,
# poppler's C++ interface the text of PDF files, pugixml the XML of Word, OpenDocument and EPUB.
build=(qt6-base-dev cmake g++ make ninja-build libgtest-dev libgmock-dev librsvg2-bin
    libre2-dev pkg-config nlohmann-json3-dev libicu-dev ccache
    libarchive-dev libpoppler-cpp-dev libpugixml-dev)
# The window: Qt's runtime comes with qt6-base-dev; fonts metric-compatible with Courier New
# and one that renders Traditional Chinese; Qt's own texts (file dialogs, standard buttons) in
# the languages of the language files; Xvfb for screenshots without a display.
run=(qt6-base-dev fonts-liberation fonts-wqy-microhei qt6-translations-l10n)
bench=(ripgrep ugrep hyperfine time python3 zstd)
format=(clang-format)
# The Debian package: CPack's dependency lookup (dpkg-shlibdeps, file), and the checks of the
# package (desktop entry and metadata validators, manual page rendering).
package=(dpkg-dev file desktop-file-utils appstream man-db)

wanted=()
for group in "${@:-build}"; do
    case "$group" in
        build) wanted+=("${build[@]}") ;;
        run) wanted+=("${run[@]}") ;;
        bench) wanted+=("${bench[@]}") ;;
        format) wanted+=("${format[@]}") ;;
        package) wanted+=("${package[@]}") ;;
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
