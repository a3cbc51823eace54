#!/usr/bin/env bash
# scripts/install-packages for a user who is not root and has no sudo: it must name the packages and the command to
# run as root, and fail, rather than stop at "sudo: command not found". And make test asks for every package first.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-packages
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT

# A machine on which nothing of the list is installed, seen by user 1000, with no sudo on PATH.
for tool in bash env sed grep cat dirname; do ln -s "$(command -v "$tool")" "$tools/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$tools/id"
printf '#!/bin/sh\nexit 1\n' >"$tools/dpkg-query"
chmod +x "$tools/id" "$tools/dpkg-query"

status=0
said=$(PATH=$tools "$script" build 2>&1) || status=$?
fail() {
    echo "$1:"
    echo "$said"
    exit 1
}
[ $status -ne 0 ] || fail "it succeeded without installing anything"
[[ $said != *"command not found"* ]] || fail "it ran a command that is not there"
expected=$(sed 's/#.*//' "$(dirname "$script")/packages/build.txt" | xargs)
[[ $said == *"apt-get install --no-install-recommends $expected"* ]] || fail "it does not give the command for root"

# `make test` installs every list it will use before it builds anything, so that sudo asks once, at the start.
cd "$(dirname "$script")/.."
first=$(env -u MAKEFLAGS -u MAKELEVEL make --no-print-directory -n test 2>/dev/null | sed -n 1p)
[[ $first == "scripts/install-packages "* ]] || { echo "make test begins with: $first"; exit 1; }
for list in $(grep -o 'install-packages [a-z ]*' Makefile | cut -d' ' -f2- | tr ' ' '\n' | sort -u); do
    [[ " $first " == *" $list "* ]] || { echo "make test installs $list later: it begins with $first"; exit 1; }
done
