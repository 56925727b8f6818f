#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Only missing packages are installed, so a second run is quick.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins libqt6svg6
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libsodium-dev libxlsxwriter-dev qt6-charts-dev libqt6opengl6-dev unzip clang libclang-rt-14-dev fonts-dejavu-core qt6-image-formats-plugins
  desktop-file-utils appstream groff-base
  libzint-dev faketime zlib1g-dev libfreexl-dev libxml2-utils qt6-serialport-dev socat
  xvfb xdotool at-spi2-core python3-pyatspi dbus-daemon openbox
)
if [ "${WITH_SERVER:-0}" = 1 ]; then PKGS+=(firebird3.0-server); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
