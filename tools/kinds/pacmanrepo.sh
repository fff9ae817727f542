# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: pacman/
# Shown as: pacman repository
# A pacman repository of the rows' Arch packages, laid out as a static web
# server serves it at the project's home, HOMEPAGE/pacman/ARCH: a folder for
# each architecture, with its package, the package's signature, and the
# database byteorder.db by repo-add, made again with the release's time on
# each entry, and signed by the release's key (byteorder.db.sig). Users add
# the section that README.md gives to /etc/pacman.conf. tools/release runs
# this once, after the rows, with `rows` the rows it made.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
top=$work/pacman
rm -rf "$top" "$dist/pacman"
mkdir -p "$top"
while read -r name arch; do
	[[ " ${rows[*]} " == *" $name "* ]] || continue
	folder=$top/$arch package=${file[$name.pacman]}
	mkdir -p "$folder/made"
	cp "$dist/$package" "$folder/"
	[[ ! -f $dist/$package.sig ]] || cp "$dist/$package.sig" "$folder/"
	quiet repo-add --quiet "$folder/made/byteorder.db.tar.gz" "$folder/$package"
	# repo-add dates each entry now: the release's time, in the order pacman lists them.
	mkdir "$folder/made/entries"
	tar -xzf "$folder/made/byteorder.db.tar.gz" -C "$folder/made/entries"
	stamp "$folder/made/entries"
	(cd "$folder/made/entries" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
		--format=gnu -cf - -- *) | gzip -9n >"$folder/byteorder.db"
	rm -rf "$folder/made"
	if [[ -n ${BYTEORDER_RELEASE_KEYS:-} ]]; then
		quiet gpg --batch --yes --faked-system-time "$SOURCE_DATE_EPOCH!" --local-user "$fingerprint" --detach-sign \
			--no-armor --output "$folder/byteorder.db.sig" "$folder/byteorder.db"
	fi
done < <("$source/tools/platforms" get --makes pacman name pacman)
[[ -n $(compgen -G "$top/*/byteorder.db") ]] || fail "the pacman repository has no package to hold"
stamp "$top"
cp -a "$top" "$dist/pacman"
