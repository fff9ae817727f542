# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-1-@PACMAN@.pkg.tar.zst
# Shown as: Arch package
# Beside it: .sig
# Get it (5): Arch Linux | `byteorder-@VERSION@-1-ARCH.pkg.tar.zst`, ARCH as `pacman-conf Architecture` prints it | `sudo pacman -U byteorder-@VERSION@-1-x86_64.pkg.tar.zst && byteorder`
# An Arch Linux package of the row's musl program, the same bytes as in its
# tarball, with the tarball's licence file, built by makepkg from
# packaging/PKGBUILD, and its detached OpenPGP signature, FILE.sig, by the
# release's key. tools/release runs this for each row of the kind, after the
# row's musl tarball.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
folder=$(musl_folder "${row[name]}" pacman)
# makepkg writes where it built into the package (.BUILDINFO): a place that
# is the same for every release, which one release at a time holds.
place=/tmp/byteorder-makepkg/${row[name]}
mkdir -p /tmp/byteorder-makepkg
exec {held}>"$place.lock"
flock "$held"
rm -rf "$place"
mkdir -p "$place/src"
cp "$source/packaging/PKGBUILD" "$folder/byteorder" "$folder/byteorder.1" "$folder/LICENSE" "$folder/NEWS" "$place/src/"
{
	cat /etc/makepkg.conf
	echo "CARCH=${row[pacman]} PKGEXT=.pkg.tar.zst BUILDDIR=$place/build PKGDEST=$place/out"
	printf 'PACKAGER=%q\n' "$maintainer"
} >"$place/makepkg.conf"
# makepkg does not run as root: as root, it runs as a user of its own, made for it and removed after.
builder=()
if ((EUID == 0)); then
	user=byteorder-makepkg-$BASHPID
	flock "$work" useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
	trap 'flock "$work" userdel "$user"' EXIT
	chown -R "$user" "$place"
	builder=(runuser -u "$user" --)
fi
(cd "$place/src" && quiet "${builder[@]}" env SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" BYTEORDER_VERSION="$version" BYTEORDER_HOMEPAGE="$homepage" \
	BYTEORDER_LICENCES="$(licences "$dist/${file[${row[name]}.musl]}.cdx.json" | sed 's/ AND /|/g')" \
	makepkg --config "$place/makepkg.conf" --nodeps --noconfirm)
[[ -f $place/out/$download ]] || fail "${row[name]}: makepkg made no $download"
keep "$place/out/$download" "$download"
if [[ -n ${BYTEORDER_RELEASE_KEYS:-} ]]; then
	quiet gpg --batch --yes --faked-system-time "$SOURCE_DATE_EPOCH!" --detach-sign --no-armor --local-user "$fingerprint" \
		--output "$dist/$download.sig" "$dist/$download"
fi
sbom "$work/${row[name]}/byteorder.map" "$folder/byteorder" "$dist/$download"
rm -rf "$place"
