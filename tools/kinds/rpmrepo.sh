# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: rpm/
# Shown as: dnf and zypper repository
# A repository of the rows' .rpms for dnf and zypper, laid out as a static
# web server serves it at the project's home, HOMEPAGE/rpm/: its repodata
# by createrepo_c, dated by the release, repomd.xml signed by the release's
# key (repomd.xml.asc); KEYS; and byteorder.repo, which users put in
# /etc/yum.repos.d or /etc/zypp/repos.d, and which asks for both the
# repository's and each package's signature. tools/release runs this once,
# after the rows, with `rows` the rows it made.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
top=$work/rpm
rm -rf "$top" "$dist/rpm"
mkdir -p "$top"
while read -r name; do
	[[ " ${rows[*]} " != *" $name "* ]] || cp "$dist/${file[$name.rpm]}" "$top/"
done < <("$source/tools/platforms" get --makes rpm name)
[[ -n $(compgen -G "$top/*.rpm") ]] || fail "the rpm repository has no .rpm to hold"
cp "$source/KEYS" "$top/"
# createrepo_c records each package's time: the release's.
stamp "$top"
quiet createrepo_c --revision "$SOURCE_DATE_EPOCH" --set-timestamp-to-revision --no-database "$top"
if [[ -n ${BYTEORDER_RELEASE_KEYS:-} ]]; then
	quiet gpg --batch --yes --faked-system-time "$SOURCE_DATE_EPOCH!" --local-user "$fingerprint" --armor --detach-sign \
		--output "$top/repodata/repomd.xml.asc" "$top/repodata/repomd.xml"
fi
# autorefresh: zypper, whose default is not to, reads the repository anew before each command, as dnf does.
printf '%s\n' "[byteorder]" "name=byteorder" "baseurl=${homepage%/}/rpm/" "type=rpm-md" "enabled=1" "autorefresh=1" \
	"gpgcheck=1" "repo_gpgcheck=1" "gpgkey=${homepage%/}/rpm/KEYS" >"$top/byteorder.repo"
stamp "$top"
cp -a "$top" "$dist/rpm"
