#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# tools/install-deps, run by a user who is not root and has no sudo, with a
# package missing: it must say in one line what to install and how, exit
# non-zero, and install nothing.
set -euo pipefail
script=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT

# A PATH of the tools the script needs, where sudo is not to be found.
for tool in bash env dirname grep sort printf mktemp rm cat; do
	ln -s "$(command -v "$tool")" "$stubs/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\ntouch "%s/apt-get ran"\n' "$stubs" >"$stubs/apt-get"
chmod +x "$stubs/id" "$stubs/dpkg-query" "$stubs/apt-get"

status=0
message=$(PATH=$stubs "$script" build 2>&1 >/dev/null) || status=$?
fail() { echo "FAIL: $*; it said: $message" >&2; exit 1; }

[[ $status -ne 0 ]] || fail "it exited 0"
[[ ! -e "$stubs/apt-get ran" ]] || fail "it ran apt-get"
[[ $(wc -l <<<"$message") -eq 1 ]] || fail "it said more than one line"
[[ $message == *"as root, run: apt-get update && apt-get install cmake g++ gcc make" ]] || fail "it did not say what to run"
echo "ok: $message"
