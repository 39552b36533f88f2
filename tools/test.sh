#!/usr/bin/env bash
# Builds everything (the libraries, the stand-in game and the tests) and runs the whole test suite under Wine
# on a virtual X display. Extra arguments go to ctest (for example -R Settings).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KELVANE_BUILD_DIR:-$root/build}"

bash "$root/tools/build.sh"
cmake --build "$build" -- -j"${KELVANE_JOBS:-8}"

status=0
# A test that fails is run once more before it counts: under Wine on a loaded machine a window test can lose
# the foreground to another test's window, and a test program can crash in Wine's own process exit after
# its tests passed. A real fault fails both runs.
(cd "$build" && ctest --output-on-failure -j"${KELVANE_TEST_JOBS:-6}" --timeout 600 --repeat until-pass:2 "$@") || status=$?
# Leave no Wine or X server running behind a CI run.
if [ "${CI:-}" = "true" ]; then "$build/wine-run" --stop; fi
exit $status
