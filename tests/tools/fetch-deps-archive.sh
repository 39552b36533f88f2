#!/usr/bin/env bash
# fetch-deps.sh takes the Debian archive from the machine's apt set-up, in either of apt's two file forms, and
# stops with a clear message when none is configured. Each case is a small apt configuration folder.
# Usage: fetch-deps-archive.sh FETCH_DEPS_SCRIPT TEST_WORK_DIR
set -u
script=$1
root="$2/FetchDeps/Archive"
failures=0

# check NAME EXPECTED: runs the script's archive query on the folder "$root/NAME" (set up by the caller)
check() {
  local name=$1 expected=$2 output status
  output=$(APT_ETC="$root/$name" bash "$script" --print-archive 2>&1)
  status=$?
  if [ "$expected" = "none" ]; then
    if [ $status -eq 0 ] || ! grep -q "no Debian archive is configured" <<<"$output"; then
      echo "FAIL $name: expected a stop with a clear message, got status $status: $output" >&2
      failures=$((failures + 1))
    fi
  elif [ $status -ne 0 ] || [ "$output" != "$expected" ]; then
    echo "FAIL $name: expected [$expected], got status $status: [$output]" >&2
    failures=$((failures + 1))
  fi
}

# folder NAME: a fresh, empty apt configuration folder
folder() { rm -rf "${root:?}/$1"; mkdir -p "$root/$1/sources.list.d"; }

keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# deb822: the security archive comes first; the release suite's archive is the one taken, with its keyring.
folder deb822
cat >"$root/deb822/sources.list.d/debian.sources" <<SRC
Types: deb
URIs: file:/srv/mirror/debian-security
Suites: bookworm-security
Components: main
Signed-By: /etc/keys/security.gpg

# a comment line
Types: deb deb-src
URIs: file:/srv/mirror/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /etc/keys/archive.gpg
SRC
check deb822 "file:/srv/mirror/debian /etc/keys/archive.gpg"

# deb822 without Signed-By and a disabled entry before it: Debian's own keyring, the enabled entry.
folder deb822-plain
cat >"$root/deb822-plain/sources.list.d/mirror.sources" <<SRC
Enabled: no
Types: deb
URIs: file:/srv/old/debian
Suites: bookworm

Types: deb
URIs: file:/srv/local/debian
Suites: trixie
Components: main
SRC
check deb822-plain "file:/srv/local/debian $keyring"

# One-line form with options; the updates line before it is not a release suite.
folder one-line
cat >"$root/one-line/sources.list" <<SRC
# deb file:/srv/commented/debian bookworm main
deb file:/srv/mirror/debian bookworm-updates main
deb [arch=amd64 signed-by=/etc/keys/line.gpg] file:/srv/mirror/debian bookworm main contrib
SRC
check one-line "file:/srv/mirror/debian /etc/keys/line.gpg"

# One-line form in sources.list.d, plain; a deb822 file holding only the security suite is passed over.
folder mixed
printf 'deb copy:/srv/cd/debian bookworm main\n' >"$root/mixed/sources.list.d/cd.list"
printf 'Types: deb\nURIs: file:/srv/sec\nSuites: bookworm-security\n' >"$root/mixed/sources.list.d/sec.sources"
check mixed "copy:/srv/cd/debian $keyring"

# Nothing configured, or only files without a usable entry: a stop with a message, no built-in fallback.
folder empty
check empty none
folder useless
printf '# nothing here\n' >"$root/useless/sources.list"
printf 'Types: deb\nURIs: file:/srv/sec\nSuites: bookworm-security\n' >"$root/useless/sources.list.d/sec.sources"
check useless none

[ $failures -eq 0 ] || exit 1
echo "all archive cases pass"
