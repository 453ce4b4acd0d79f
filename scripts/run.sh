#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the app and starts it. Arguments go to the app
# (for example --selftest or --probe).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORRELWICK_TESTS=OFF -DSORRELWICK_BENCH=OFF
cmake --build build-app -j"$(nproc)" --target sorrelwick
exec build-app/bin/sorrelwick "$@"
