#!/usr/bin/env bash
# Builds the two libraries into dist/: installs missing Debian packages, fetches the third-party sources
# (cached), configures and builds with the MinGW-w64 cross compiler. Extra arguments go to the build tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KELVANE_BUILD_DIR:-$root/build}"

bash "$root/tools/install-packages.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
fi
cmake --build "$build" --target kelvane_core kelvane_renderer -- -j"${KELVANE_JOBS:-8}" "$@"

mkdir -p "$root/dist"
cp "$build/core/dinput8.dll" "$build/renderer/d3d8.dll" "$root/dist/"
echo "Built: $root/dist/dinput8.dll $root/dist/d3d8.dll"
