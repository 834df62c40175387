#!/usr/bin/env bash
# Installs the Debian packages latfit needs that this machine lacks (as root, or through sudo).
#
#   scripts/install-deps.sh build   what building the program needs
#   scripts/install-deps.sh all     and what every test needs (the default)
#   scripts/install-deps.sh bench   and what the whole-process benchmarks need (bench/*.sh)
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
# The table of the space groups' settings is generated from spglib's database at build time.
need_package libsymspg-dev
if [ "$set_name" = all ] || [ "$set_name" = bench ]; then
  need_command tmux tmux
  need_command groff groff-base
  need_command parallel parallel
  need_command clang++ clang
  need_package libclang-rt-14-dev
  # The independent references, the CIF's reader and the Python module, in Debian's python3.
  for package in python3-numpy python3-gemmi pybind11-dev python3-dev python3-pytest \
                 python3-distributed python3-scipy; do
    need_package "$package"
  done
  # The HTML report's browser check: headless Chromium and the fonts its pages name.
  need_package chromium
  need_package fonts-dejavu-core
  # The aarch64 cross-build (its C compiler comes along) and the user-mode emulator its tests
  # run under; GoogleTest builds there from libgtest-dev's sources.
  need_command aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
  need_command qemu-aarch64-static qemu-user-static
fi
if [ "$set_name" = bench ]; then
  need_command hyperfine hyperfine
  [ -x /usr/bin/time ] || missing+=(time)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
