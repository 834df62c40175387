#!/usr/bin/env bash
# Installs what this machine lacks, then builds and runs every test: the release and sanitizer
# builds with all their tests, a short fixed number of executions of each fuzz target, the
# Python module and its tests, then the aarch64 cross-build with its unit, end-to-end and
# golden tests under qemu-user. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --workflow --preset release
cmake --workflow --preset sanitize
cmake --workflow --preset fuzz
cmake --workflow --preset python
cmake --workflow --preset aarch64
