# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-@NAME@.zip
# Shown as: zip
# Get it (1): Windows | `byteorder-@VERSION@-windows-x86.zip` | `tar -xf byteorder-@VERSION@-windows-x86.zip`, then `.\byteorder-@VERSION@-windows-x86\byteorder.exe`
# A Windows program in a zip, with its README and licence as Windows text;
# the program signed (Authenticode). tools/release runs this for each row of
# the kind.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
build "${row[name]}"
dir=$work/${row[name]}
within "${row[name]}" "$dir/stage/bin/byteorder.exe" "$dir/reference.stripped" 0
# Its own frame checks a canary: its use of the stack protector is what brought libssp in.
grep -A1 '/libssp\.a(ssp\.o)$' "$dir/byteorder.exe.map" | grep -q 'main\.cpp\.obj)\? (__stack_chk_' ||
	fail "${row[name]}: the program's code has no stack protector"
folder=${download%.zip}
mkdir "$dir/$folder"
cp "$dir/stage/bin/byteorder.exe" "$dir/$folder/"
unsigned=$(stat -c %s "$dir/$folder/byteorder.exe")
authenticode "$dir/$folder/byteorder.exe"
say "${row[name]}: its signature adds $(($(stat -c %s "$dir/$folder/byteorder.exe") - unsigned)) bytes to byteorder.exe"
# Under Wine, in WINEPREFIX, or else in a prefix of the row's own.
(cd "$dir/$folder" && example PATH=/usr/bin:/bin HOME="$dir" WINEDEBUG=-all \
	WINEPREFIX="${WINEPREFIX:-$dir/wine}" "$(command -v "${row[emulator]}")" ./byteorder.exe) >"$dir/printed"
windows_readme "$dir/$folder/README.txt" KIND=zip WHAT=zip FOLDER="$folder"
licence "$dir/LICENSE.txt" "$dir/byteorder.exe.map"
dos_text "$dir/LICENSE.txt" "$dir/$folder/LICENSE.txt"
# A zip keeps times to two seconds, and rounds an odd one up: its entries
# are dated at the even second at or before the release's time.
stamp "$dir/$folder" $((SOURCE_DATE_EPOCH / 2 * 2))
(cd "$dir" && zip -q -X -9 "$download" "$folder/byteorder.exe" "$folder/README.txt" "$folder/LICENSE.txt")
keep "$dir/$download" "$download"
sbom "$dir/byteorder.exe.map" "$dir/$folder/byteorder.exe" "$dir/$download"
