#!/usr/bin/env bash
# Installs what this machine lacks, then builds and runs every test: the release and sanitizer
# builds with all their tests, a short fixed number of executions of each fuzz target, then
# the Python module and its tests. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --workflow --preset release
cmake --workflow --preset sanitize
cmake --workflow --preset fuzz
cmake --workflow --preset python
