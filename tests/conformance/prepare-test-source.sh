#!/usr/bin/env bash
# Copies one of Wine's conformance test files for building, changed only inside its START_TEST: each call of a
# test function is preceded, on the same line, by a marker that tells the runner which function the following
# results belong to, and the functions named on the command line (those the failure list marks as crashing)
# are not called, so that one crash hides nothing after it. Line numbers stay those of the original file.
#   prepare-test-source.sh SOURCE OUTPUT [FUNCTION...]
set -euo pipefail
src=$1 out=$2; shift 2
skip=" $* "
awk -v skip="$skip" '
  /^START_TEST\(/ { inside = 1 }
  inside && /^}/ { inside = 0 }
  inside && match($0, /^[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*\(.*\)[ \t]*;[ \t]*$/) {
    call = $0
    sub(/^[ \t]+/, "", call); sub(/[ \t]*;[ \t]*$/, "", call)
    name = call; sub(/[ \t]*\(.*$/, "", name)
    if (name ~ /^test_/ || name ~ /_test$/) {
      label = call; gsub(/[ \t]+/, "", label); gsub(/"/, "", label); sub(/\(\)$/, "", label)
      indent = $0; sub(/[^ \t].*$/, "", indent)
      if (index(skip, " " name " ") || index(skip, " " label " "))
        print indent "KELVANE_SKIPPED(\"" label "\");"
      else
        print indent "KELVANE_BEGIN(\"" label "\"); " call ";"
      marked++
      next
    }
  }
  { print }
  END { if (!marked) { print "prepare-test-source: no test calls found in START_TEST" > "/dev/stderr"; exit 1 } }
' "$src" >"$out.tmp"
mv "$out.tmp" "$out"
