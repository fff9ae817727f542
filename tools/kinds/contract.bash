# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The makers' contract: what tools/release gives each maker,
# tools/kinds/KIND.sh, which sources this file first. A maker runs in a
# subshell of its own, in the checkout whose last commit the release is
# made of, and may use only the variables declared here, which
# tools/release sets, and the functions below, each with its comment.
# tools/lint holds every maker to it with shellcheck. doc/platforms.md
# ("What a maker is given") says what each variable holds.
# shellcheck disable=SC2034 # what the makers use, as the comment above says
{
	declare -gA row file
	declare -ga rows
	declare -g download version SOURCE_DATE_EPOCH homepage email maintainer fingerprint spaced minisign_key source work dist log
	declare -g BYTEORDER_DEBIAN_ROOT BYTEORDER_RELEASE_KEYS BYTEORDER_MUSL_BUILDS BYTEORDER_TIMESTAMP_URL
}
shopt -s extglob

keep() { cp "$1" "$dist/$2"; }
say() { echo "release: $*"; }
fail() { echo "release: $*; its log: $log" >&2; exit 1; }
quiet() { "$@" >>"$log" 2>&1 || { tail -n 30 "$log" >&2; fail "failed: $*"; }; }

# build [--alone] DIR [CMAKE OPTION...]: the program alone for the row,
# hardened and stripped, installed into $work/DIR/stage, and (but --alone)
# the least C program built and stripped the same way, as
# $work/DIR/reference.stripped, for the bound on its size.
build() {
	local alone=false toolchain=() targets=(all reference) strip
	[[ $1 != --alone ]] || { alone=true targets=(all) && shift; }
	local dir=$work/$1
	shift
	[[ ${row[family]} == native ]] || toolchain=(--toolchain "$source/cmake/${row[family]}.cmake")
	quiet cmake -S "$source" -B "$dir" -D CMAKE_BUILD_TYPE=Release -D BUILD_TESTING=OFF \
		-D BYTEORDER_PLATFORM="${row[name]}" "${toolchain[@]}" "$@"
	quiet cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
	quiet cmake --install "$dir" --strip --prefix "$dir/stage"
	$alone && return
	strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$dir/CMakeCache.txt")
	quiet "$strip" -o "$dir/reference.stripped" "$dir/reference$([[ ${row[family]} == mingw-w64 ]] && echo .exe)"
}

# reports COMMAND...: the program that COMMAND runs gives its report, with its
# input at an end.
reports() {
	quiet python3 "$source/tests/report_test.py" --order "${row[order]}" --digits "${row[digits]}" \
		--newline "${row[newline]}" input-at-end -- "$@"
}

# within NAME PROGRAM REFERENCE SLACK: PROGRAM is no larger than 1.1 times
# the least C program linked the same way, plus SLACK bytes of layout.
within() {
	local ours theirs
	ours=$(stat -c %s "$2") theirs=$(stat -c %s "$3")
	say "$1: $ours bytes, $(awk "BEGIN { printf \"%.3f\", $ours / $theirs }") times the least C program linked the same way ($theirs)"
	((ours * 10 <= theirs * 11 + $4 * 10)) || fail "$1: $ours bytes is over 1.1 times $theirs, plus $4"
}

# signer: what a Windows README says of the certificate that signs the
# release's Windows files, as NAME=VALUEs: the name of its issuer (ISSUER)
# and its thumbprint as Windows shows it, its SHA-1 in hexadecimal
# (THUMBPRINT); or that the release is not signed, without keys.
signer() {
	local cert=${BYTEORDER_RELEASE_KEYS:-}/authenticode-cert.pem issuer thumbprint
	if [[ -z ${BYTEORDER_RELEASE_KEYS:-} ]]; then
		printf '%s\n' "ISSUER=no one: this release is not signed" "THUMBPRINT=none"
		return
	fi
	issuer=$(openssl x509 -in "$cert" -noout -issuer -nameopt multiline | sed -n 's/^ *commonName *= //p')
	thumbprint=$(openssl x509 -in "$cert" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
	printf '%s\n' "ISSUER=$issuer" "THUMBPRINT=$thumbprint"
}

# authenticode FILE: FILE, a Windows program or package, signed in place
# with the release's Authenticode certificate (SHA-256, dated by the
# release, naming the project and its homepage), where the release signs.
# osslsigncode runs in the Debian 13 root that wixl runs in, so that every
# machine signs alike; the key goes into a folder of the root's for the
# signing alone. Where the maker names a timestamping authority (RFC 3161),
# in BYTEORDER_TIMESTAMP_URL or the file timestamp-url beside the keys, it
# countersigns each signature with the time, so that the signature stays
# good after the certificate expires.
authenticode() {
	[[ -n ${BYTEORDER_RELEASE_KEYS:-} ]] || return 0
	local root=${BYTEORDER_DEBIAN_ROOT:-}/msi signing inside stamped=() authority=${BYTEORDER_TIMESTAMP_URL:-}
	[[ -n $authority || ! -f $BYTEORDER_RELEASE_KEYS/timestamp-url ]] || authority=$(<"$BYTEORDER_RELEASE_KEYS/timestamp-url")
	[[ -z $authority ]] || stamped=(-ts "$authority")
	[[ -n ${BYTEORDER_DEBIAN_ROOT:-} && -d $root ]] ||
		fail "a signed Windows file needs BYTEORDER_DEBIAN_ROOT, in which tools/debian-root made msi"
	signing=$(mktemp -d "$root/tmp/sign.XXXXXX")
	inside=/tmp/${signing##*/}
	cp "$BYTEORDER_RELEASE_KEYS/authenticode-cert.pem" "$BYTEORDER_RELEASE_KEYS/authenticode-key.pem" "$signing/"
	cp "$1" "$signing/unsigned"
	if ! "$source/tools/debian-root" in "$root" osslsigncode sign -certs "$inside/authenticode-cert.pem" \
		-key "$inside/authenticode-key.pem" -h sha256 -time "$SOURCE_DATE_EPOCH" "${stamped[@]}" -n byteorder -i "$homepage" \
		-in "$inside/unsigned" -out "$inside/signed" >>"$log" 2>&1; then
		rm -rf "$signing"
		fail "osslsigncode could not sign $1"
	fi
	cp "$signing/signed" "$1"
	rm -rf "$signing"
}

# licence FILE MAP: this project's licence, then the notices that what the
# map's link holds asks for.
licence() {
	local notices
	notices=$("$source/tools/linkmap" notices "$2" 2>&1) || fail "$notices"
	{ cat "$source/LICENSE"; [[ -z $notices ]] || printf '\n\n%s\n' "$notices"; } >"$1"
}

# sbom MAP PROGRAM DOWNLOAD [SONAME=PACKAGE=VERSION=ARCH...]: DOWNLOAD's
# SBOM, beside it in the release.
sbom() {
	local map=$1 program=$2 download=$3 out=$dist/${3##*/}.cdx.json said
	shift 3
	said=$("$source/tools/linkmap" sbom "$map" "$program" "$download" "$version" "$@" 2>&1 >"$out") || fail "$said"
}

# loads PROGRAM ARCH [ROOT]: for each library PROGRAM loads,
# SONAME=PACKAGE=VERSION=ARCH=DISTRO, of the Debian package of ARCH that
# provides it, in ROOT (of that Debian release) if given, else on this machine.
loads() {
	local soname owner enter=() distro version
	[[ -z ${3:-} ]] || enter=("$source/tools/debian-root" in "$3")
	# shellcheck source=/dev/null # a root's, or this machine's
	distro=$(. "${3:-}/etc/os-release" && echo "$VERSION_CODENAME")
	for soname in $(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
		owner=$("${enter[@]}" dpkg-query -S "*/$soname" 2>>"$log" | sed -n "s/^\([^:,]*\):$2: .*/\1/p" | head -n 1)
		[[ -n $owner ]] || fail "no package of $2 provides $soname"
		version=$("${enter[@]}" dpkg-query -W -f '${Version}' "$owner:$2")
		echo "$soname=$owner=$version=$2=$distro"
	done
}

# fill FILE: FILE with each paragraph of plain text filled to lines of under
# 80 columns; indented lines (commands, examples) and underlines as they are.
fill() {
	awk 'function flush(  n, i, word, line) {
			n = split(paragraph, word, " ")
			for (i = 1; i <= n; i++)
				if (line == "") line = word[i]
				else if (length(line) + 1 + length(word[i]) < 80) line = line " " word[i]
				else { print line; line = word[i] }
			if (line != "") print line
			paragraph = ""
		}
		/^$/ || /^[ \t]/ || /^[=-]+$/ { flush(); print; next }
		{ paragraph = paragraph " " $0 }
		END { flush() }' "$1"
}

# chosen TEMPLATE NAME=VALUE...: TEMPLATE's lines, less each that begins with
# conditions, "[NAME=PATTERN ...] ", which the VALUEs do not all meet (read
# from the first: those after one unmet may name what is not given), and less
# those conditions: a PATTERN is a shell pattern, | between alternatives.
chosen() {
	local template=$1 line condition name met conditions
	local -A value=()
	shift
	for condition; do value[${condition%%=*}]=${condition#*=}; done
	while IFS= read -r line; do
		if [[ $line =~ ^\[([^]]*)\]\ (.*)$ ]]; then
			read -ra conditions <<<"${BASH_REMATCH[1]}"
			line=${BASH_REMATCH[2]} met=true
			for condition in "${conditions[@]}"; do
				name=${condition%%=*}
				[[ -v value[$name] ]] || fail "$template: nothing given for $name, which a line's condition names"
				[[ ${value[$name]} == @(${condition#*=}) ]] || { met=false && break; }
			done
			$met || continue
		fi
		printf '%s\n' "$line"
	done <"$template"
}

# readme TEMPLATE OUT [NAME=VALUE...]: a download's README: the lines of
# TEMPLATE that the VALUEs choose, their @NAME@s filled in as the build fills
# the manual page, its paragraphs filled, then folded, to lines of under 80
# columns for a console or Notepad, and its title underlined to its length.
readme() {
	local template=$1 out=$2 pair values=() pairs
	shift 2
	pairs=(VERSION="$version" OPENPGP_FINGERPRINT="$spaced" MINISIGN_KEY="$minisign_key" "$@")
	chosen "$template" "${pairs[@]}" >"$out.chosen"
	for pair in "${pairs[@]}"; do
		values+=(-D "$pair")
	done
	quiet cmake "${values[@]}" -D IN="$out.chosen" -D OUT="$out.filled" -P "$source/cmake/fill.cmake"
	fill "$out.filled" | fold -s -w 79 | sed 's/ *$//' |
		awk 'NR == 2 && /^=+$/ { $0 = title; gsub(/./, "=") } { title = $0; print }' >"$out"
	rm "$out.chosen" "$out.filled"
}

# depends PROGRAM ARCH RELEASE: the Depends of a package that holds PROGRAM,
# as dpkg-shlibdeps computes them against the real libc6 of the Debian
# architecture ARCH in Debian RELEASE, in a root of its own.
depends() {
	local root=${BYTEORDER_DEBIAN_ROOT:-}/$3/shlibs arch=$2 package
	[[ -n ${BYTEORDER_DEBIAN_ROOT:-} && -d $root ]] ||
		fail "a package for $arch needs BYTEORDER_DEBIAN_ROOT, in which tools/debian-root made $3/shlibs"
	package=$(mktemp -d "$root/tmp/release.XXXXXX")
	mkdir -p "$package/debian/byteorder/usr/bin"
	touch "$package/debian/control"
	cp "$1" "$package/debian/byteorder/usr/bin/"
	"$source/tools/debian-root" in "$root" DEB_HOST_ARCH="$arch" \
		sh -c "cd /tmp/${package##*/} && dpkg-shlibdeps -O -e debian/byteorder/usr/bin/byteorder" >"$package/out" 2>>"$log" ||
		fail "dpkg-shlibdeps failed for $arch"
	sed -n 's/^shlibs:Depends=//p' "$package/out"
	rm -rf "$package"
}

# example COMMAND...: what the program prints when COMMAND runs it, with
# nothing in its environment and its input at an end. The same program
# prints the same, run in the same way.
example() {
	env -i "$@" </dev/null 2>>"$log" | tr -d '\r' || fail "the program failed: $*"
}

# indented TEXT: TEXT as a README shows an example.
indented() { sed 's/^/    /' <<<"$1"; }

# A text file for Windows: CR LF line endings.
dos_text() { sed 's/\r*$/\r/' "$1" >"$2"; }

# windows_readme OUT [NAME=VALUE...]: the Windows row's README, as Windows
# text, from doc/README.windows.txt, its example what the row's program
# printed ($work/ROW/printed), its lines chosen by the VALUEs.
windows_readme() {
	local out=$1 dir=$work/${row[name]}
	shift
	readme "$source/doc/README.windows.txt" "$out.unix" BUILD="$((row[digits] * 4))-bit (${row[name]#windows-})" \
		DOWNLOAD="$download" DIGITS="${row[digits]}" EXAMPLE="$(indented "$(<"$dir/printed")")" "$@"
	dos_text "$out.unix" "$out"
	rm "$out.unix"
}

# relocations PROGRAM: what the README says of the dynamic program's
# relocations, read from its segments, as NAME=VALUEs: RELRO=whole where the
# addresses that the loader binds (the relocations that name a symbol) all lie
# in the part made read-only after start (GNU_RELRO), else RELRO=part, with
# RELRO_PAST of the RELRO_BOUND lying past it; RWE=yes where a segment is
# writable and executable, else no.
relocations() {
	local start size bound past rwe
	read -r _ _ start _ _ size _ < <(readelf -lW "$1" | grep -w GNU_RELRO) || fail "$1 has no RELRO segment"
	bound=$(readelf -rW "$1" | awk 'NF >= 7 && $1 ~ /^[0-9a-f]+$/ { print $1 }')
	past=$(while read -r offset; do ((16#$offset < start || 16#$offset >= start + size)) && echo "$offset"; done <<<"$bound" | wc -l)
	rwe=$(readelf -lW "$1" | awk '$1 == "LOAD" && $7 == "RWE"' | wc -l)
	echo "RELRO=$( ((past == 0)) && echo whole || echo part) RELRO_PAST=$past RELRO_BOUND=$(wc -l <<<"$bound")"
	echo "RWE=$( ((rwe == 0)) && echo no || echo yes)"
}

# runs_on KIND: what the row's download of KIND is for, as cmake/downloads.txt
# says (and doc/downloads.md's table of every file, which tools/platforms readme writes from it).
runs_on() {
	local said
	said=$(awk -F'  +' -v row="${row[name]}" -v kind="$1" '$1 == row && $2 == kind { print $3 }' "$source/cmake/downloads.txt")
	[[ -n $said ]] || fail "cmake/downloads.txt does not say what ${row[name]}'s $1 is for"
	echo "$said"
}

# licences SBOM: the SPDX expression of what the program that SBOM describes
# holds: its own licence, and each linked component's (tools/linkmap).
licences() { "$source/tools/linkmap" licences "$1"; }

# stamp FOLDER [TIME]: the release's time (or TIME) on every entry of FOLDER,
# whose entries archive in this order.
stamp() { find "$1" -exec touch -h -d "@${2:-$SOURCE_DATE_EPOCH}" {} +; }

# linux_tarball DIR KIND COMMAND... -- [NAME=VALUE...]: the tarball $download,
# in the release, of the program that COMMAND runs ($work/DIR/stage/bin/byteorder,
# built from $work/DIR) with its manual page, licence and README, which the
# VALUEs and what the program's headers say choose the lines of. What the
# program printed there is kept in $work/DIR/printed, for the web page.
linux_tarball() {
	local dir=$work/$1 kind=$2 run_it=() folder=${download%.tar.gz} pie=no printed
	shift 2
	while [[ $1 != -- ]]; do run_it+=("$1") && shift; done
	shift
	mkdir "$dir/$folder"
	cp "$dir/stage/bin/byteorder" "$dir/byteorder.1" "$source/NEWS" "$dir/$folder/"
	readelf -hW "$dir/$folder/byteorder" | grep -q 'DYN (Position-Independent' && pie=yes
	(cd "$dir/$folder" && example "${run_it[@]}" ./byteorder) >"$dir/printed"
	printed=$(indented "$(<"$dir/printed")")
	readme "$source/doc/README.linux.txt" "$dir/$folder/README" RUNS_ON="$(runs_on "$kind")" KIND="$kind" \
		TRIPLE="${row[triple]}" PIE=$pie TARBALL="$download" ORDER="${row[order]}" DIGITS="${row[digits]}" \
		BITS=$((row[digits] * 4)) EXAMPLE="$printed" "$@"
	licence "$dir/$folder/LICENSE" "$dir/byteorder.map"
	stamp "$dir/$folder"
	tar -C "$dir" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
		--format=gnu -cf - "$folder" | gzip -9n >"$dir/$download"
	keep "$dir/$download" "$download"
}

# musl_folder NAME KIND: the folder of row NAME's musl tarball, whose
# program, manual page and licence its download of KIND holds.
musl_folder() {
	local tarball=${file[$1.musl]:-}
	[[ -n $tarball && -d $work/$1/${tarball%.tar.gz} ]] ||
		fail "$1: its $2 holds its musl tarball's program: its release column must name musl before $2"
	echo "$work/$1/${tarball%.tar.gz}"
}
