# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-1.@RPM@.rpm
# Shown as: .rpm
# Get it (4): Fedora, openSUSE | `byteorder-@VERSION@-1.ARCH.rpm`, ARCH as `rpm --eval %_target_cpu` prints it | `sudo dnf install ./byteorder-@VERSION@-1.x86_64.rpm && byteorder`, or `sudo zypper install ./byteorder-@VERSION@-1.x86_64.rpm && byteorder`
# An .rpm of the row's musl program, the same bytes as in its tarball, with
# the tarball's licence file, built by rpmbuild from packaging/byteorder.rpmbuild
# and signed with the release's OpenPGP key. It is what `rpmbuild --rebuild`
# makes of the source .rpm (srpm.sh) for its architecture, which its Source
# RPM names. tools/release runs this for each row of the kind, after the
# row's musl tarball.
# shellcheck source=tools/kinds/rpm.bash
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
. "$source/tools/kinds/rpm.bash"
folder=$(musl_folder "${row[name]}" rpm)
top=$work/rpm-${row[name]}
mkdir -p "$top/SOURCES"
cp "$folder/byteorder" "$top/SOURCES/byteorder.${row[rpm]}"
cp "$folder/LICENSE" "$top/SOURCES/LICENSE.${row[rpm]}"
cp "$folder/NEWS" "$top/SOURCES/NEWS"
licences "$dist/${file[${row[name]}.musl]}.cdx.json" >"$top/SOURCES/licences.${row[rpm]}"
gzip -9n <"$folder/byteorder.1" >"$top/SOURCES/byteorder.1.gz"
# rpmbuild's input names every architecture's sources, as the source .rpm's does.
# shellcheck disable=SC2046 # an architecture a word
rpmbuild_input "$top" $("$source/tools/platforms" get --makes rpm rpm)
quiet rpmbuild -bb --target "${row[rpm]}-linux" --define "_topdir $top" --define "_rpmfilename $download" \
	"$top/byteorder.rpmbuild"
rpm_sign "$top/RPMS/$download"
keep "$top/RPMS/$download" "$download"
sbom "$work/${row[name]}/byteorder.map" "$folder/byteorder" "$top/RPMS/$download"
