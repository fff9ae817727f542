# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-@NAME@.tar.gz
# Shown as: tarball
# Get it (7): Any other Linux | `byteorder-@VERSION@-linux-NAME.tar.gz`, NAME by `uname -m` below | `tar -xzf byteorder-@VERSION@-linux-x86-64.tar.gz && byteorder-@VERSION@-linux-x86-64/byteorder`
# A program linked statically against musl, in a tarball with its manual
# page, README and licence. tools/release runs this for each row of the kind.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
build "${row[name]}" -D BYTEORDER_MUSL=ON
dir=$work/${row[name]}
oldest=("$(command -v "${row[emulator]}")" -cpu "${row[cores]%%,*}")
# One page of layout beyond the bound: musl's start-up code aligns its segments.
within "${row[name]}" "$dir/stage/bin/byteorder" "$dir/reference.stripped" 4096
# It gives its report on the oldest core it claims, with no library beside it.
reports "${oldest[@]}" "$dir/stage/bin/byteorder"
# Its own frame checks a canary: its use of the stack protector is what brought that code in.
grep -A1 '/libc\.a(__stack_chk_fail\.l\?o)$' "$dir/byteorder.map" | grep -q 'main\.cpp\.o (__stack_chk_' ||
	fail "${row[name]}: the program's code has no stack protector"
if [[ ${row[triple]} == aarch64-* ]]; then
	# The functions that sign their return addresses are the program's own: musl is built without PAC.
	signing=$("${row[triple]}-objdump" -d "$dir/byteorder" |
		awk '/^[0-9a-f]+ <.*>:$/ { f = substr($2, 2, length($2) - 3) } /\tpaciasp/ { print f }' | sort -u)
	own=$("${row[triple]}-nm" --defined-only "$dir/CMakeFiles/byteorder.dir/src/main.cpp.o" | awk '{ print $NF }' | sort -u)
	[[ -n $signing && -z $(comm -23 <(echo "$signing") <(echo "$own")) ]] ||
		fail "${row[name]}: the functions that sign their return addresses (${signing:-none}) are not the program's own alone"
fi
if [[ ${row[flags]} == *-msoft-float* ]]; then
	quiet "$source/tools/linkmap" soft-float "$dir/byteorder.map" "${row[triple]}"
fi
linux_tarball "${row[name]}" musl "${oldest[@]}" --
sbom "$dir/byteorder.map" "$dir/stage/bin/byteorder" "$dir/$download"
