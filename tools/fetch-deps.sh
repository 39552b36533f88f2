#!/usr/bin/env bash
# Fetches the third-party sources the build needs into a git-ignored cache folder:
#   minhook/   MinHook (from Debian's mumble source package)
#   imgui/     Dear ImGui core and its Win32 and DX11 backends (Debian's imgui source package)
#   vkd3d/     vkd3d-shader's HLSL compiler and the Wine headers it needs (Debian's wine source package)
#   amd-fsr/   the published FSR 1 reference headers, used only by tests as an oracle (Debian's godot source package)
#   fonts/     the overlay's two TrueType faces (npm)
# A second run finds every stamp and fetches nothing. Usage: fetch-deps.sh [CACHE_DIR]
# fetch-deps.sh --print-archive prints the Debian archive (URI and keyring) the sources come from and exits.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "fetch-deps: $*" >&2; exit 1; }

# The Debian archive the machine's apt is set up with, as "URI KEYRING": the first entry of a release suite
# (a plain code name, not -updates or -security) in the deb822 files (sources.list.d/*.sources) or the one-line
# ones (sources.list, sources.list.d/*.list). Nothing is printed when there is none. APT_ETC overrides /etc/apt.
machine_archive() {
  local etc=${APT_ETC:-/etc/apt}
  local default_keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  local files=() f found
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    found=$(awk -v keyring="$default_keyring" '
      function flush() {
        if (!found && types ~ /(^| )deb(-src)?( |$)/ && release && uri != "" && enabled != "no") {
          print uri, (signed != "" ? signed : keyring); found = 1
        }
        types = ""; uri = ""; release = 0; signed = ""; enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key)
        if (key == "types") { types = ""; for (i = 2; i <= NF; i++) types = types " " $i; sub(/^ /, "", types) }
        else if (key == "uris") uri = $2
        else if (key == "suites") { for (i = 2; i <= NF; i++) if ($i !~ /[-\/]/) release = 1 }
        else if (key == "signed-by") signed = $2
        else if (key == "enabled") enabled = tolower($2)
      }
      END { flush() }' "$f")
    if [ -n "$found" ]; then echo "$found"; return 0; fi
  done
  files=()
  for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v keyring="$default_keyring" '
    /^[ \t]*(deb|deb-src)[ \t]/ {
      signed = ""; i = 2
      if ($2 ~ /^\[/) {
        for (; i <= NF; i++) {
          if ($i ~ /^\[?signed-by=/) { signed = $i; sub(/^\[?signed-by=/, "", signed); sub(/\]$/, "", signed) }
          if ($i ~ /\]$/) { i++; break }
        }
      }
      uri = $i; suite = $(i + 1)
      if (uri != "" && suite != "" && suite !~ /[-\/]/) { print uri, (signed != "" ? signed : keyring); exit }
    }' "${files[@]}"
}

if [ "${1:-}" = "--print-archive" ]; then
  archive=$(machine_archive)
  [ -n "$archive" ] || fail "no Debian archive is configured in ${APT_ETC:-/etc/apt} (sources.list or sources.list.d)"
  echo "$archive"
  exit 0
fi

deps=${1:-${KELVANE_DEPS_DIR:-$here/../.deps}}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
dl="$deps/downloads"
mkdir -p "$dl"

# One lock per cache folder, so parallel builds sharing a cache do not fetch twice.
exec 9>"$deps/.lock"
flock 9

apt_dir="$deps/apt"
apt_opts=()
apt_ready=0
prepare_apt() {
  [ $apt_ready -eq 1 ] && return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local archive uri keyring
  archive=$(machine_archive)
  [ -n "$archive" ] || fail "no Debian archive is configured in ${APT_ETC:-/etc/apt} (sources.list or sources.list.d): add one to fetch the source packages"
  read -r uri keyring <<<"$archive"
  cat >"$apt_dir/sources.list" <<SRC
deb-src [signed-by=$keyring] $uri bookworm main
deb-src [signed-by=$keyring] $uri trixie main
deb-src [signed-by=$keyring] $uri sid main
SRC
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  echo "fetch-deps: reading the source package lists"
  apt-get "${apt_opts[@]}" -qq update || fail "apt-get update of the source package lists failed"
  apt_ready=1
}

# source_package NAME VERSION... : downloads the first version that the archive serves into $dl/NAME
source_package() {
  local name=$1; shift
  local out="$dl/$name"
  if [ -f "$out/.done" ]; then return 0; fi
  prepare_apt
  rm -rf "$out"; mkdir -p "$out"
  local v
  for v in "$@"; do
    echo "fetch-deps: downloading source package $name=$v"
    if (cd "$out" && apt-get "${apt_opts[@]}" -qq source --download-only "$name=$v" >/dev/null 2>&1); then
      echo "$v" >"$out/.done"
      return 0
    fi
    echo "fetch-deps: $name=$v could not be downloaded, trying the next version" >&2
    rm -f "$out"/*
  done
  fail "could not download Debian source package '$name' (tried versions: $*)"
}

# orig_tarball NAME: the upstream tarball of a downloaded source package
orig_tarball() {
  local f
  f=$(ls "$dl/$1"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1)
  [ -n "$f" ] || fail "no upstream tarball in the download of '$1'"
  echo "$f"
}

# extract TARBALL DEST PATTERN...: extracts the members below the tarball's top folder matching the patterns
extract() {
  local tarball=$1 dest=$2; shift 2
  local top
  # tar is cut off by head; its broken pipe is no failure.
  top=$( (tar -tf "$tarball" 2>/dev/null || true) | head -n1 | cut -d/ -f1)
  local pats=() p
  for p in "$@"; do pats+=("$top/$p"); done
  rm -rf "$dest.tmp"; mkdir -p "$dest.tmp"
  tar -xf "$tarball" -C "$dest.tmp" --strip-components=1 --wildcards "${pats[@]}" \
    || fail "extracting ${*} from $(basename "$tarball") failed"
  rm -rf "$dest"; mv "$dest.tmp" "$dest"
}

if [ ! -f "$deps/minhook/.done" ]; then
  source_package mumble 1.5.735-5+deb13u1 1.5.857-2
  extract "$(orig_tarball mumble)" "$deps/minhook.x" '3rdparty/minhook/*'
  rm -rf "$deps/minhook"; mv "$deps/minhook.x/3rdparty/minhook" "$deps/minhook"; rm -rf "$deps/minhook.x"
  [ -f "$deps/minhook/src/hook.c" ] || fail "MinHook sources missing from the mumble source package"
  touch "$deps/minhook/.done"
fi

if [ ! -f "$deps/imgui/.done" ]; then
  source_package imgui 1.92.2b+ds-1
  extract "$(orig_tarball imgui)" "$deps/imgui" 'im*' 'backends/*' 'LICENSE.txt'
  [ -f "$deps/imgui/imgui.cpp" ] && [ -f "$deps/imgui/backends/imgui_impl_dx11.cpp" ] \
    || fail "Dear ImGui sources missing from the imgui source package"
  touch "$deps/imgui/.done"
fi

if [ ! -f "$deps/vkd3d/.done" ]; then
  source_package wine 10.0~repack-6
  extract "$(orig_tarball wine)" "$deps/vkd3d" 'libs/vkd3d/*' 'include/*' 'COPYING.LIB'
  [ -f "$deps/vkd3d/libs/vkd3d/libs/vkd3d-shader/hlsl.y" ] || fail "vkd3d-shader sources missing from the wine source package"
  touch "$deps/vkd3d/.done"
fi

if [ ! -f "$deps/amd-fsr/.done" ]; then
  source_package godot 4.6.3+ds-2
  extract "$(orig_tarball godot)" "$deps/amd-fsr" 'thirdparty/amd-fsr/*'
  [ -f "$deps/amd-fsr/thirdparty/amd-fsr/ffx_fsr1.h" ] || fail "FSR 1 reference headers missing from the godot source package"
  touch "$deps/amd-fsr/.done"
fi

fetch_font() {
  local pkg=$1 member=$2 out=$3
  [ -f "$deps/fonts/$out" ] && return 0
  command -v npm >/dev/null 2>&1 || fail "npm is needed to fetch the font package $pkg"
  mkdir -p "$deps/fonts" "$dl/npm"
  echo "fetch-deps: downloading npm package $pkg"
  local tgz
  tgz=$(cd "$dl/npm" && npm pack --silent "$pkg" 2>/dev/null | tail -n1) || fail "npm pack $pkg failed"
  [ -n "$tgz" ] && [ -f "$dl/npm/$tgz" ] || fail "npm pack $pkg produced no archive"
  tar -xzf "$dl/npm/$tgz" -C "$dl/npm" "package/$member" || fail "$member missing from npm package $pkg"
  mv "$dl/npm/package/$member" "$deps/fonts/$out.tmp" && mv "$deps/fonts/$out.tmp" "$deps/fonts/$out"
  rm -rf "$dl/npm/package"
}
fetch_font @expo-google-fonts/anton@0.4.2 400Regular/Anton_400Regular.ttf Anton-Regular.ttf
fetch_font @expo-google-fonts/bebas-neue@0.4.1 400Regular/BebasNeue_400Regular.ttf BebasNeue-Regular.ttf

# Wine 8's conformance tests of Direct3D 8 and DirectInput (an oracle of what Windows answers; only the test
# folders and the headers they include, never the implementation), built and run by tests/conformance.
if [ ! -f "$deps/wine-tests/.done" ]; then
  # The vkd3d step may have left another wine version in the same download folder.
  [ "$(cat "$dl/wine/.done" 2>/dev/null)" = "8.0~repack-4" ] || rm -rf "$dl/wine"
  source_package wine 8.0~repack-4
  extract "$(orig_tarball wine)" "$deps/wine-tests" 'dlls/d3d8/tests/*' 'dlls/dinput/tests/*' \
    'include/wine/*' 'include/dinput.h' 'include/dinputd.h' 'COPYING.LIB'
  [ -f "$deps/wine-tests/dlls/d3d8/tests/device.c" ] && [ -f "$deps/wine-tests/dlls/dinput/tests/device8.c" ] \
    || fail "conformance tests missing from the wine source package"
  touch "$deps/wine-tests/.done"
fi

# The downloads are only needed until everything is extracted.
rm -rf "$dl"
echo "fetch-deps: all dependencies present in $deps"
