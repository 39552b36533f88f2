#!/usr/bin/env bash
# A game installed in a folder deeper than MAX_PATH: its data folder (settings file and log) must be the one
# beside the executable, and no parent folder may receive one. The host is started from the Unix side, because
# Wine's CreateProcessW cannot start a program by a name that long.
# Usage: deep-game-folder.sh WINE_RUN SHARED_HOST_EXE TEST_WORK_DIR
set -u
wine_run=$1
host=$2
work=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

root="$work/SharedRuntime/DeepGameFolder"
rm -rf "$root"
deep="$root"
parents=()
for letter in a b c d e; do
  parents+=("$deep")
  deep="$deep/$(printf "%0.s$letter" $(seq 1 55))"
done
mkdir -p "$deep" || fail "cannot make $deep"
cp "$host" "$deep/Varn.exe" || fail "cannot copy the host"
windows="Z:$(printf '%s' "$deep" | tr '/' '\\')\\"
[ ${#windows} -gt 300 ] || fail "the folder is only ${#windows} characters long"

run() { (cd "$work" && "$wine_run" "$deep/Varn.exe" "$@") || fail "host $* ended with $?"; }
expect_line() { grep -qxF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "no line '$2'"; }; }

run paths
expect_line "$deep/result.txt" "ExecutableFolder=$windows"
expect_line "$deep/result.txt" "BaseFolder=$windows"
expect_line "$deep/result.txt" "DataFilePath=${windows}Kelvane\\VarnKelvane.ini"
grep -q '^SettingsFilePath=.\+VarnKelvane.ini$' "$deep/result.txt" || fail "the settings file has no usable name"

run load
expect_line "$deep/result.txt" "Mode=1"
ini="$deep/Kelvane/VarnKelvane.ini"
[ -f "$ini" ] || fail "no settings file beside the executable"
ini_text=$(tr -d '\r' <"$ini")
for pair in "[Display]" "Mode=borderless" "AspectRatio=auto" "UIHeight=600" "[Graphics]" "Anisotropy=16" \
            "[Input]" "Sensitivity=1" "[Game]" "FontStyle=2" "Language="; do
  printf '%s\n' "$ini_text" | grep -qxF -- "$pair" || fail "settings file lacks '$pair'"
done
keys=$(printf '%s\n' "$ini_text" | grep -c '=')
[ "$keys" -eq 25 ] || fail "settings file has $keys keys"

run log deep
grep -q 'first line deep' "$deep/Kelvane/test.log" || fail "no log beside the executable"

for parent in "${parents[@]}"; do
  [ ! -e "$parent/Kelvane" ] || fail "a data folder was made in the parent $parent"
done
echo "deep game folder: data folder beside the executable (${#windows} characters)"
