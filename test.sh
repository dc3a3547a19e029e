#!/usr/bin/env bash
# Build and run every test: unit tests and the game's own headless self-tests.
set -euo pipefail
MORVEK_TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$MORVEK_TOP/Tools/scripts/setup.sh"
morvek_install_packages
morvek_build "$MORVEK_TOP/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_BUILD_TESTS=ON "$@"

# No display here (CI): render offscreen, mix audio into nothing, let virtual pads talk.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
  export ALSOFT_DRIVERS=null
  export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
fi
cd "$MORVEK_TOP/build-tests"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
