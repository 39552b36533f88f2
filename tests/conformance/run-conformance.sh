#!/usr/bin/env bash
# Runs one of Wine's conformance test programs against our DLLs and compares each test function's failures with
# the checked-in list. The program runs inside a Wine virtual desktop, in a Wine prefix and on an X display of
# its own: the Direct3D 8 tests switch display modes, move the cursor and take the foreground, and a virtual
# desktop changes the monitor every program of its prefix sees; none of that may reach other tests.
#   run-conformance.sh PREFIX PROGRAM LIST RUNTIME
# PROGRAM: the test program, beside our DLLs; LIST: the failure list; RUNTIME: the DLL that must be ours.
# Fails when a function fails a different number of times than the list says, when a function crashes, when a
# listed function was not seen, or when the runtime was not loaded from the program's folder.
set -uo pipefail
prefix=$1 program=$(realpath "$2") list=$3 runtime=$4
name=$(basename "$program" .exe)
out="${program%.exe}.log"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="d3d8,dinput8=n,b;mscoree,mshtml="
# Software rendering on two threads leaves the processor to the tests running beside this one.
export LP_NUM_THREADS=2
mkdir -p "$prefix"

display_file=$(mktemp)
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb=$!
# The prefix's Wine server ends by itself once the program and the desktop are gone; it is waited for, so
# nothing of this run is left behind.
trap 'timeout 30 wineserver -w; kill $xvfb 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "conformance: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

if [ ! -f "$prefix/.kelvane-ready" ]; then
  # A crash prints a backtrace and ends the process instead of waiting on a dialog nobody answers.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 \
    || { echo "conformance: the Wine prefix could not be made"; exit 1; }
  touch "$prefix/.kelvane-ready"
fi

# WINETEST_PLATFORM=wine: a check that Wine marks as a known fault of its own is not counted when it fails
# (Wine's Direct3D 9 and DirectInput lie beneath our DLLs too); when it succeeds our DLL answered as Windows
# does, which is reported but not counted as a failure.
( cd "$(dirname "$program")" &&
  WINETEST_PLATFORM=wine timeout --kill-after=10 900 \
    wine explorer "/desktop=kelvane-$name,1024x768" "$(basename "$program")" </dev/null >"$out" 2>&1 )

folder=$(cd "$(dirname "$program")" && pwd)
expected_dll="Z:${folder//\//\\}\\$runtime"

EXPECTED_DLL="$expected_dll" awk -v name="$name" -v list="$list" '
  BEGIN {
    while ((getline line < list) > 0) {
      if (line ~ /^[ \t]*(#|$)/ || line ~ /^\[/) continue
      split(line, field, /[ \t]+/)
      if (field[1] != name) continue
      # A function may be listed more than once (failures of different causes): the counts add up. A count
      # "N-M" is for failures that depend on timing (each such line says why).
      if (field[3] == "crashes") { listed[field[2]] = "crashes"; continue }
      low = field[3]; high = field[3]
      if (field[3] ~ /^[0-9]+-[0-9]+$/) { split(field[3], range, "-"); low = range[1]; high = range[2] }
      listed[field[2]] = 1; least[field[2]] += low; most[field[2]] += high
    }
    current = "START_TEST"; base = 0; ubase = 0; expected_dll = ENVIRON["EXPECTED_DLL"]
  }
  { sub(/\r$/, "") }
  /^kelvane-conformance: loaded / {
    path = substr($0, length("kelvane-conformance: loaded ") + 1)
    if (tolower(path) == tolower(expected_dll)) ours = 1
    next
  }
  /^kelvane-conformance: (begin|end) / {
    if ($2 == "begin") { label = $3; f = $5; u = $7 } else { label = ""; f = $4; u = $6 }
    if (current != "") { failed[current] += f - base; unexpected[current] += u - ubase }
    current = label; base = f; ubase = u
    if ($2 == "begin") seen[current] = 1; else { ended = 1; total = f }
    next
  }
  /^kelvane-conformance: not run / { notrun[$4] = 1; next }
  / unhandled exception / { crashed = current; print; next }
  match($0, /[0-9]+ tests executed \([0-9]+ marked as todo, [0-9]+ as flaky, [0-9]+ failures?\)/) {
    summary = substr($0, RSTART, RLENGTH); split(summary, n, /[^0-9]+/)
    checks = n[1]; finished = 1
  }
  / Test failed: / && shown < 400 { print; shown++ }
  END {
    bad = 0
    if (!ours) { print "conformance: " expected_dll " was not loaded (Wine'"'"'s builtin ran instead?)"; bad = 1 }
    # An abort (a failed assertion in the system runtime) ends the program without an exception report.
    if (crashed == "" && !(finished && ended)) crashed = current
    if (crashed != "") {
      print "conformance: " crashed " crashed (the program ended there); no function may crash"; bad = 1
    }
    for (fn in listed) {
      if (listed[fn] == "crashes") {
        if (!(fn in notrun)) { print "conformance: " fn " is listed as crashing but was called or is unknown"; bad = 1 }
      } else if (!(fn in seen)) {
        print "conformance: " fn " is listed but did not run"; bad = 1
      }
    }
    for (fn in seen) {
      low = (fn in listed) ? least[fn] + 0 : 0
      high = (fn in listed) ? most[fn] + 0 : 0
      want = (low == high) ? low : low "-" high
      got = failed[fn] + 0
      if (fn == crashed) continue
      if (unexpected[fn] + 0)
        printf "conformance: %s: %d checks where Wine itself differs from Windows answered as Windows does\n", fn, unexpected[fn]
      if (got < low || got > high) {
        printf "conformance: %s failed %d times, the list says %s\n", fn, got, want; bad = 1
      }
    }
    if (failed["START_TEST"] + 0 != ("START_TEST" in listed ? least["START_TEST"] : 0)) {
      printf "conformance: START_TEST itself failed %d times\n", failed["START_TEST"]; bad = 1
    }
    printf "conformance: %s: %d checks, %d failures; %s\n", name, checks, total, bad ? "DIFFERS FROM THE LIST" : "as listed"
    exit bad
  }
' "$out"
