# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: apt/
# Shown as: apt repository
# An apt repository of the rows' .debs, laid out as a static web server
# serves it at the project's home, HOMEPAGE/apt/: the suite "stable", with
# a Packages index for each architecture and a Release by apt-ftparchive,
# signed by the release's key as InRelease and Release.gpg; the .debs in
# pool/; and byteorder.sources, the deb822 entry that users put in
# /etc/apt/sources.list.d, whose Signed-By is the release key where users
# put KEYS, once they have checked it: /etc/apt/keyrings/byteorder.asc. tools/release
# runs this once, after the rows, with `rows` the rows it made.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
top=$work/apt
rm -rf "$top" "$dist/apt"
mkdir -p "$top/pool"
architectures=()
while read -r name debian; do
	[[ " ${rows[*]} " == *" $name "* ]] || continue
	cp "$dist/${file[$name.deb]}" "$top/pool/"
	mkdir -p "$top/dists/stable/main/binary-$debian"
	(cd "$top" && apt-ftparchive --arch "$debian" packages pool >"dists/stable/main/binary-$debian/Packages") 2>>"$log" ||
		fail "apt-ftparchive could not index the $debian .deb"
	architectures+=("$debian")
done < <("$source/tools/platforms" get --makes deb name debian)
((${#architectures[@]} > 0)) || fail "the apt repository has no .deb to hold"
release=$top/dists/stable/Release
# apt-ftparchive dates the Release now: the release's own time, for a repository made the same each time.
(cd "$top/dists/stable" && apt-ftparchive -o APT::FTPArchive::Release::Origin=byteorder \
	-o APT::FTPArchive::Release::Label=byteorder -o APT::FTPArchive::Release::Suite=stable \
	-o APT::FTPArchive::Release::Codename=stable -o APT::FTPArchive::Release::Components=main \
	-o APT::FTPArchive::Release::Architectures="${architectures[*]}" \
	-o APT::FTPArchive::Release::Description="byteorder $version" release .) 2>>"$log" |
	sed "s/^Date: .*/Date: $(date -u -R -d "@$SOURCE_DATE_EPOCH")/" >"$release.made"
mv "$release.made" "$release"
if [[ -n ${BYTEORDER_RELEASE_KEYS:-} ]]; then
	quiet gpg --batch --yes --faked-system-time "$SOURCE_DATE_EPOCH!" --local-user "$fingerprint" --clearsign \
		--output "$top/dists/stable/InRelease" "$release"
	quiet gpg --batch --yes --faked-system-time "$SOURCE_DATE_EPOCH!" --local-user "$fingerprint" --armor --detach-sign \
		--output "$top/dists/stable/Release.gpg" "$release"
fi
printf '%s\n' "Types: deb" "URIs: ${homepage%/}/apt/" "Suites: stable" "Components: main" \
	"Signed-By: /etc/apt/keyrings/byteorder.asc" >"$top/byteorder.sources"
stamp "$top"
cp -a "$top" "$dist/apt"
