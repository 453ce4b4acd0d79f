#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the app and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev
  libevdev-dev
  libpulse-dev pulseaudio pipewire pipewire-pulse wireplumber
  libsystemd-dev dbus
  libx11-dev libxtst-dev libxi-dev libxss-dev libxext-dev libxinerama-dev libxkbcommon-dev xkb-data
  libxcb1-dev
  xvfb openbox tint2 x11-utils x11-xserver-utils x11-xkb-utils xdotool
  xdg-utils libglib2.0-bin gsettings-desktop-schemas desktop-file-utils dpkg-dev
  qt6-base-dev qt6-qpa-plugins picom fonts-materialdesignicons-webfont fonts-dejavu-core
  librsvg2-bin appstream man-db lintian debootstrap
  qemu-system-x86 busybox-static udev evemu-tools libinput-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
