#!/usr/bin/env bash
# A game installed in a folder deeper than MAX_PATH: the four engine overrides that keep the game out of
# exclusive fullscreen must still reach its Varn.ini, and nothing may be written anywhere else. The probe is
# started from the Unix side, because Wine's CreateProcessW cannot start a program by a name that long.
# Usage: deep-game-ini.sh WINE_RUN CORE_PROBE_EXE STANDIN_CORE_DLL TEST_WORK_DIR
set -u
wine_run=$1
probe=$2
engine_core=$3
work=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

root="$work/EngineConfig/DeepGameIni"
rm -rf "$root"
deep="$root"
for letter in a b c d e; do
  deep="$deep/$(printf "%0.s$letter" $(seq 1 55))"
done
mkdir -p "$deep" || fail "cannot make $deep"
cp "$probe" "$deep/CoreProbe.exe" && cp "$engine_core" "$deep/Core.dll" || fail "cannot copy the probe"
windows="Z:$(printf '%s' "$deep" | tr '/' '\\')\\"
[ ${#windows} -gt 270 ] || fail "the folder is only ${#windows} characters long"

(cd "$work" && "$wine_run" "$deep/CoreProbe.exe" overrides) || fail "the probe ended with $?"

ini="$deep/Varn.ini"
[ -f "$ini" ] || fail "no Varn.ini beside the executable"
ini_text=$(tr -d '\r' <"$ini")
for pair in "[WinDrv.WindowsClient]" "StartupFullscreen=False" "[D3DDrv.D3DRenderDevice]" "UseFullscreen=False" \
            "ReduceMouseLag=False" "Use32BitTextures=True"; do
  printf '%s\n' "$ini_text" | grep -qxF -- "$pair" || { echo "$ini_text" >&2; fail "Varn.ini lacks '$pair'"; }
done
found=$(find "$root" -name Varn.ini | wc -l)
[ "$found" -eq 1 ] || fail "$found files named Varn.ini below $root"
echo "deep game folder: the overrides reached Varn.ini (${#windows} characters)"
