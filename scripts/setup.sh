#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the programs at
# run time need (only those missing).
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libgtest-dev
          qt6-base-dev libqscintilla2-qt6-dev qt6-serialport-dev libhidapi-dev
          xvfb xauth openbox x11-utils socat poppler-utils
          fonts-dejavu-core fonts-dejavu-extra)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
