#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and is not there yet.
set -euo pipefail

# Build and test tools; dosfstools and mtools make the FAT images the tests read,
# ghostscript renders the PostScript the reports write; groff and man-db check the manual pages;
# python3's json module reads back the JSON lines; headless chromium, driven through
# chromium-driver, opens the HTML catalogue; tzdata holds the zones the local-time tests use.
packages=(cmake ninja-build tzdata g++ libgtest-dev libgmock-dev libbenchmark-dev tmux dosfstools mtools unar arj jlha-utils arc zip unzip ghostscript groff-base man-db python3 chromium chromium-driver)
# libarchive (static and shared) and the decompressors it is linked with read the archive
# formats beyond DOS; bsdtar, 7-Zip, gcab, bzip2 and xz make and cross-check their fixtures.
packages+=(libarchive-dev liblzma-dev libbz2-dev zlib1g-dev libarchive-tools 7zip gcab bzip2 xz-utils)
# Peers the benchmarks (bench/) measure against.
packages+=(imagemagick plocate)
# CD images: genisoimage and xorriso write them, isoinfo (in genisoimage) lists them.
packages+=(genisoimage xorriso)
# Callers may ask for more (the fuzz build needs clang and its runtime).
read -r -a extra <<< "${EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
