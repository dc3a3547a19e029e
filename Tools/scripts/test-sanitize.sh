#!/usr/bin/env bash
# The same tests as ./test.sh, built with the address and undefined-behaviour sanitizers in
# build-sanitize, with leak detection on. Any report (a bad access, a leak at exit, undefined
# behaviour) ends the process that made it with an error, so its test fails.
set -euo pipefail
MORVEK_TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$MORVEK_TOP/Tools/scripts/setup.sh"
morvek_install_packages
morvek_build "$MORVEK_TOP/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_BUILD_TESTS=ON \
  -DMORVEK_BUILD_BENCHMARKS=OFF -DMORVEK_SANITIZE=ON "$@"
morvek_headless_env
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$MORVEK_TOP/Tools/LeakSanitizer.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$MORVEK_TOP/build-sanitize"
ctest --output-on-failure --parallel "$(morvek_jobs)" --timeout 900
