#!/usr/bin/env bash
# Build and start the game; arguments go to the game (e.g. ./run.sh "?Scene=Boss" -Windowed).
set -euo pipefail
MORVEK_TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$MORVEK_TOP/Tools/scripts/setup.sh"
morvek_install_packages
morvek_build "$MORVEK_TOP/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_BUILD_TESTS=OFF -DMORVEK_BUILD_BENCHMARKS=OFF
exec "$MORVEK_TOP/build/HalvishMorvek" "$@"
