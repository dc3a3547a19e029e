#!/usr/bin/env bash
# Build and run every test: unit tests and the game's own headless self-tests.
set -euo pipefail
MORVEK_TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$MORVEK_TOP/Tools/scripts/setup.sh"
morvek_install_packages
morvek_build "$MORVEK_TOP/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_BUILD_TESTS=ON "$@"
morvek_headless_env
cd "$MORVEK_TOP/build-tests"
ctest --output-on-failure --parallel "$(morvek_jobs)" --timeout 900
