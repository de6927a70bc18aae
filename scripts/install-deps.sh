#!/usr/bin/env bash
# Installs the Debian 12 packages Kitabora needs to build, test and run.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  qt6-httpserver-dev qt6-websockets-dev
  qt6-charts-dev qt6-svg-dev libqt6svg6
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev libsimdjson-dev
  libgl-dev libvulkan-dev libxkbcommon-dev libqt6opengl6-dev
  breeze-icon-theme fonts-dejavu-core fonts-noto-core
  libbenchmark-dev
  libsodium-dev qtkeychain-qt6-dev openssl
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
