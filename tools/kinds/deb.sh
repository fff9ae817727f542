# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder_@VERSION@-1_@DEBIAN@.deb
# Shown as: .deb
# Get it (3): Debian, Ubuntu, Raspberry Pi OS | `byteorder_@VERSION@-1_ARCH.deb`, ARCH as `dpkg --print-architecture` prints it | `sudo apt install ./byteorder_@VERSION@-1_amd64.deb && byteorder`
# A Debian package, which CPack makes (cmake/packaging.cmake), of what the
# row's deb column says: a program linked against the libc6 of the oldest
# Debian release in the row's debians, or another row's static musl program,
# built here again, with a musl of its own (in BYTEORDER_MUSL_BUILDS, where
# that names a folder, else beside it: the other row may be building its own
# at that moment), and named by the row's architecture. tools/release runs
# this for each row of the kind.
# A package's program is not held to the size bound; its check installs and runs it.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
dir=$work/deb-${row[name]}
given=() root=
if [[ ${row[deb]} != glibc ]]; then
	musl=$dir/musl
	[[ -z ${BYTEORDER_MUSL_BUILDS:-} ]] || musl=$BYTEORDER_MUSL_BUILDS/deb-${row[name]}/musl
	build --alone "deb-${row[name]}" -D BYTEORDER_PLATFORM="${row[deb]}" -D BYTEORDER_MUSL=ON -D BYTEORDER_MUSL_DIR="$musl"
	given=(-D "CPACK_DEBIAN_PACKAGE_ARCHITECTURE=${row[debian]}")
else
	build --alone "deb-${row[name]}"
fi
if [[ ${row[family]} != native && ${row[deb]} == glibc ]]; then
	# From the oldest Debian release the package is for.
	needs=$(depends "$dir/stage/bin/byteorder" "${row[debian]}" "${row[debians]%%,*}")
	[[ -n $needs ]] || fail "dpkg-shlibdeps found no Depends for ${row[name]}"
	given=(-D "CPACK_DEBIAN_PACKAGE_DEPENDS=$needs") root=$BYTEORDER_DEBIAN_ROOT/${row[debians]%%,*}/shlibs
fi
# The copyright file names what the link holds, with the texts that Debian ships named.
"$source/tools/linkmap" notices --refer "$dir/byteorder.map" >"$dir/notices" 2>"$dir/notices.error" ||
	fail "$(cat "$dir/notices.error")"
quiet cmake -D BYTEORDER_NOTICES="$dir/notices" "$dir"
(cd "$dir" && quiet cpack -G DEB "${given[@]}")
[[ -f $dir/$download ]] || fail "${row[name]}: cpack made no $download"
keep "$dir/$download" "$download"
quiet dpkg-deb -x "$dir/$download" "$dir/unpacked"
# shellcheck disable=SC2046 # loads says SONAME=PACKAGE=VERSION=ARCH=DISTRO, a word each
sbom "$dir/byteorder.map" "$dir/unpacked/usr/bin/byteorder" "$dir/$download" \
	$(loads "$dir/unpacked/usr/bin/byteorder" "${row[debian]}" "$root")
