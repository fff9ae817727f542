# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# What the makers of the .rpm (rpm.sh) and of the source .rpm (srpm.sh)
# share, which each sources.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"

# rpmbuild_input TOP ARCH...: TOP/byteorder.rpmbuild, packaging/byteorder.rpmbuild
# filled in for the release and the rpm architectures ARCH.
rpmbuild_input() {
	local top=$1
	shift
	quiet cmake -D VERSION="$version" -D HOMEPAGE="$homepage" -D MAINTAINER="$maintainer" -D CHANGED="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%a %b %d %Y')" \
		-D ARCHES="$*" -D IN="$source/packaging/byteorder.rpmbuild" -D OUT="$top/byteorder.rpmbuild" \
		-P "$source/cmake/fill.cmake"
}

# rpm_sign PACKAGE: PACKAGE signed with the release's OpenPGP key, where
# the release signs. Debian's rpm calls a gpg2 that is not there; the
# signature is dated by the release.
rpm_sign() {
	[[ -n ${BYTEORDER_RELEASE_KEYS:-} ]] || return 0
	quiet rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $fingerprint" \
		--define "__gpg_sign_cmd %{shescape:%{__gpg}} gpg --batch --no-verbose --no-armor --faked-system-time $SOURCE_DATE_EPOCH! -u %{shescape:%{_gpg_name}} -sbo %{shescape:%{?__signature_filename}} %{?__plaintext_filename:-- %{shescape:%{__plaintext_filename}}}" \
		"$1"
}
