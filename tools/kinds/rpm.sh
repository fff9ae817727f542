# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2154 # tools/release gives the row, $download, its helpers and their state
# The file: byteorder-@VERSION@-1.@RPM@.rpm
# Shown as: .rpm
# Get it (3): Fedora, openSUSE | `byteorder-@VERSION@-1.ARCH.rpm`, ARCH as `rpm --eval %_arch` prints it | `sudo dnf install ./byteorder-@VERSION@-1.x86_64.rpm && byteorder`, or `sudo zypper install`
# An .rpm of the row's musl program, the same bytes as in its tarball, with
# the tarball's licence file, built by rpmbuild from packaging/byteorder.rpmbuild
# and signed with the release's OpenPGP key. tools/release runs this for each
# row of the kind, after the row's musl tarball.
folder=$(musl_folder "${row[name]}" rpm)
top=$work/rpm-${row[name]}
mkdir -p "$top/SOURCES"
cp "$folder/byteorder" "$folder/LICENSE" "$top/SOURCES/"
gzip -9n <"$folder/byteorder.1" >"$top/SOURCES/byteorder.1.gz"
# Its time is the release's: the build's, and every file's.
quiet rpmbuild -bb --target "${row[rpm]}-linux" --define "_topdir $top" --define "version $version" \
	--define "licences $(licences "$dist/${file[${row[name]}.musl]}.cdx.json")" \
	--define "changed $(date -u -d "@$SOURCE_DATE_EPOCH" '+%a %b %d %Y')" \
	--define "use_source_date_epoch_as_buildtime 1" --define "clamp_mtime_to_source_date_epoch 1" \
	--define "_buildhost byteorder.example" --define "_binary_payload w9.gzdio" \
	--define "_rpmfilename $download" "$source/packaging/byteorder.rpmbuild"
if [[ -n ${BYTEORDER_RELEASE_KEYS:-} ]]; then
	# Debian's rpm calls a gpg2 that is not there; the signature is dated by the release.
	quiet rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $fingerprint" \
		--define "__gpg_sign_cmd %{shescape:%{__gpg}} gpg --batch --no-verbose --no-armor --faked-system-time $SOURCE_DATE_EPOCH! -u %{shescape:%{_gpg_name}} -sbo %{shescape:%{?__signature_filename}} %{?__plaintext_filename:-- %{shescape:%{__plaintext_filename}}}" \
		"$top/RPMS/$download"
fi
keep "$top/RPMS/$download" "$download"
sbom "$work/${row[name]}/byteorder.map" "$folder/byteorder" "$top/RPMS/$download"
