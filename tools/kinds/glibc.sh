# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-@NAME@.tar.gz
# Shown as: tarball (glibc)
# A program linked dynamically against glibc, for the processors musl has no
# port to, in a tarball with its manual page, README and licence.
# tools/release runs this for each row of the kind.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
build "${row[name]}"
dir=$work/${row[name]}
program=$dir/stage/bin/byteorder
# The cross compiler's glibc, as a Debian port has it.
oldest=("$(command -v "${row[emulator]}")" -L "/usr/${row[triple]}" -cpu "${row[cores]%%,*}")
within "${row[name]}" "$program" "$dir/reference.stripped" 0
reports "${oldest[@]}" "$program"
# The least glibc: the newest of the versions its symbols ask for.
glibc=$(readelf -VW "$program" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/^GLIBC_//' | sort -V | tail -n 1)
[[ -n $glibc ]] || fail "${row[name]}: the program asks for no version of glibc"
protector=no
grep -qx 'BYTEORDER_HAVE_fstack_protector_strong:INTERNAL=1' "$dir/CMakeCache.txt" && protector=yes
# shellcheck disable=SC2046 # relocations says NAME=VALUEs, a word each
linux_tarball "${row[name]}" glibc "${oldest[@]}" -- GLIBC="$glibc" STACK_PROTECTOR=$protector $(relocations "$program")
# What it loads is the system's glibc, of the least version its README names.
# shellcheck disable=SC2046 # a word for each library it loads
sbom "$dir/byteorder.map" "$program" "$dir/$download" \
	$(readelf -d "$program" | sed -n "s/.*(NEEDED).*\[\(.*\)\]$/\1=glibc>=$glibc/p")
