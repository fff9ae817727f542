# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-1.src.rpm
# Shown as: source .rpm
# The source .rpm that each .rpm's Source RPM names: rpmbuild's input, and each
# .rpm's sources (its program, licence file and licences, the manual page),
# from which `rpmbuild --rebuild --target ARCH-linux` makes the .rpm of
# ARCH again. Signed with the release's OpenPGP key. tools/release runs
# this once, after the rows, with `rows` the rows it made; each row of the
# kind makes its .rpm first.
# shellcheck source=tools/kinds/rpm.bash
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
. "$source/tools/kinds/rpm.bash"
top=$work/srpm
rm -rf "$top"
mkdir -p "$top/SOURCES"
arches=() parts=()
while read -ra made; do
	[[ " ${rows[*]} " == *" ${made[0]} "* ]] || continue
	[[ -d $work/rpm-${made[0]}/SOURCES ]] ||
		fail "${made[0]}: its source .rpm holds its .rpm's sources: its release column must name rpm before srpm"
	cp "$work/rpm-${made[0]}/SOURCES/"* "$top/SOURCES/"
	arches+=("${made[1]}")
	parts+=("${made[1]}=$dist/${file[${made[0]}.musl]}.cdx.json")
done < <("$source/tools/platforms" get --makes srpm name rpm)
wait $!  # the table's reader, which fails on a row it cannot read
rpmbuild_input "$top" "${arches[@]}"
quiet rpmbuild -bs --define "_topdir $top" --define "source_package 1" "$top/byteorder.rpmbuild"
[[ -f $top/SRPMS/$download ]] || fail "rpmbuild made no $download"
rpm_sign "$top/SRPMS/$download"
keep "$top/SRPMS/$download" "$download"
said=$("$source/tools/linkmap" source-sbom "$dist/$download" "$version" "${parts[@]}" 2>&1 >"$dist/$download.cdx.json") ||
	fail "$said"
