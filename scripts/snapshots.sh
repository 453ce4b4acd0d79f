#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the README's pictures into docs/pictures at twice the size, offscreen, with a private
# home so no settings of yours are read or written. Uses the build in $BUILD (default build/) when
# it has the app, else builds one into build-app/.
set -euo pipefail
cd "$(dirname "$0")/.."
app="${BUILD:-build}/bin/sorrelwick"
if [[ ! -x "$app" ]]; then
    cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORRELWICK_TESTS=OFF -DSORRELWICK_BENCH=OFF
    cmake --build build-app -j"$(nproc)" --target sorrelwick
    app=build-app/bin/sorrelwick
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
mkdir -p docs/pictures
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=offscreen SNAPSHOT_SCALE=2 "$app" --snapshot docs/pictures
