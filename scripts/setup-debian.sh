#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run the program.
# A no-op when everything is already present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5serialport5-dev libqt5charts5-dev libqt5svg5-dev
    libqcustomplot-dev
    qttranslations5-l10n
    libmodbus-dev
    libtsan2
    libbenchmark-dev libfftw3-dev
    fonts-wqy-microhei fonts-wine fonts-liberation2
    xdg-utils
)

# One query for all packages: a second start of the run command should cost little.
missing=()
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
    | awk '/ install ok installed$/ { print $1 }' || true)
for p in "${packages[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine's Tahoma (drawn to Tahoma's metrics) lies outside fontconfig's folders: offer it
# as the machine's "Tahoma", which the windows name.
fonts=/usr/local/share/fonts/velmoric
if [ ! -e "$fonts/tahoma.ttf" ]; then
    $sudo mkdir -p "$fonts"
    $sudo ln -sf /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
    $sudo fc-cache -f "$fonts" >/dev/null
fi
