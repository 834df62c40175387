#!/usr/bin/env bash
# Installs the Debian packages latfit needs that this machine lacks (as root, or through sudo).
#
#   scripts/install-deps.sh build   what building the program needs
#   scripts/install-deps.sh all     and what every test needs (the default)
set -euo pipefail

set_name=${1:-all}
missing=()
need_command() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need_package() { dpkg -s "$1" >/dev/null 2>&1 || missing+=("$1"); }

need_command cmake cmake
need_command g++ g++
need_package libgtest-dev
need_package libgmock-dev
# The JSON writer's structure and escaping (header-only).
need_package nlohmann-json3-dev
if [ "$set_name" = all ]; then
  need_command tmux tmux
  need_command groff groff-base
  need_command parallel parallel
  need_command clang++ clang
  need_package libclang-rt-14-dev
  # The independent references, the CIF's reader and the Python module, in Debian's python3.
  for package in python3-numpy python3-scipy python3-gemmi pybind11-dev python3-dev python3-pytest \
                 python3-distributed; do
    need_package "$package"
  done
  # The HTML report's browser check: headless Chromium and the fonts its pages name.
  need_package chromium
  need_package fonts-dejavu-core
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
