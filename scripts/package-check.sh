#!/usr/bin/env bash
# Builds the Debian package in the normal build directory and checks it: the desktop entry and
# the AppStream metadata validate, the manual pages render, the completion loads, and both
# programs start from the package's files unpacked into a fresh root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run package
dir=$(realpath "${VEXLORIN_BUILD_DIR:-build}")
bash scripts/package.sh >"$dir/package.log" 2>&1 || { cat "$dir/package.log"; exit 1; }

fail() { echo "package-check: $*" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb=$dir/vexlorin_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
work=$(mktemp -d /tmp/vx-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr

depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libqt6widgets6 qt6-qpa-plugins fonts-liberation fonts-wqy-microhei libarchive13 \
    libpoppler-cpp0v5 libpugixml1v5; do
    [[ $depends == *"$pkg"* ]] || fail "Depends lacks $pkg: $depends"
done

desktop-file-validate "$usr/share/applications/vexlorin.desktop"
grep -qx 'Icon=vexlorin' "$usr/share/applications/vexlorin.desktop" || fail "entry without its icon"
metainfo=$usr/share/metainfo/org.vexlorin.vexlorin.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
    appstreamcli validate --no-net --pedantic "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metadata has no release $version"

for size in 16 22 24 32 48 64 128 256; do
    [ -s "$usr/share/icons/hicolor/${size}x${size}/apps/vexlorin.png" ] || fail "no ${size}px icon"
done
[ -s "$usr/share/icons/hicolor/scalable/apps/vexlorin.svg" ] || fail "no scalable icon"
[ -s "$usr/share/vexlorin/language/English.lng" ] || fail "no language files"

for page in vexlorin vexlorin-cli; do
    # man -l renders in any case; its warnings (bad requests, lines too long) must be none.
    text=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>"$work/man.err")
    [ ! -s "$work/man.err" ] || fail "$page.1: $(cat "$work/man.err")"
    [[ $text == *"$page - search the contents"* ]] || fail "$page.1 renders without its NAME"
done

options=$(bash -c 'source "$1" && complete -p vexlorin-cli >/dev/null &&
    COMP_WORDS=(vexlorin-cli --size) COMP_CWORD=1 && _vexlorin_cli && echo "${COMPREPLY[*]}"' \
    _ "$usr/share/bash-completion/completions/vexlorin-cli")
[ "$options" = "--size --size-between" ] || fail "completion of --size offers: $options"

"$usr/bin/vexlorin-cli" --help | grep -q '^Usage: vexlorin-cli' || fail "vexlorin-cli --help"

# The PDF reader is a module the installed program finds beside itself (lib/vexlorin).
mkdir -p "$work/pdf"
printf '%s\n' '%PDF-1.4' '1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj' \
    '2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj' \
    '3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>> endobj' \
    '4 0 obj <</Length 41>> stream' 'BT /F1 12 Tf 10 100 Td (one needle) Tj ET' 'endstream endobj' \
    '5 0 obj <</Type/Font/Subtype/Type1/BaseFont/Helvetica>> endobj' 'trailer <</Root 1 0 R>>' \
    '%%EOF' >"$work/pdf/a.pdf"
"$usr/bin/vexlorin-cli" --documents needle "$work/pdf" '*.pdf' >"$work/pdf.txt" 2>&1 || true
grep -qF '[p. 1] one needle' "$work/pdf.txt" || fail "the installed PDF reader: $(cat "$work/pdf.txt")"

# The window searches at once in its Q mode and closes at the end, leaving the result file.
mkdir -p "$work/tree" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
printf 'one needle here\n' >"$work/tree/a.txt"
VEXLORIN_HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/home/xdg \
    QT_QPA_PLATFORM=offscreen timeout 60 "$usr/bin/vexlorin" Q "$work/tree" needle '*.txt' \
    >"$work/window.log" 2>&1 || fail "the window's Q mode exited with $?: $(cat "$work/window.log")"
grep -q 'one needle here' "$work"/home/history/*.vx || fail "the window wrote no result"
echo "package-check: $(basename "$deb") passed"
