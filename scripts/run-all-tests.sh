#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
cmake --preset native
cmake --build --preset native
ctest --preset native
