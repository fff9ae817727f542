# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-@NAME@.msi
# Shown as: MSI
# Get it (2): A school's Windows PCs | `byteorder-@VERSION@-windows-x86.msi` | `start /wait msiexec /i byteorder-@VERSION@-windows-x86.msi /qn /l*v install.log` as administrator, then `byteorder` in a new console
# A Windows Installer package of the row's signed program, its README and
# licence, which installs per machine, puts its folder on the system PATH
# and adds a Start-menu entry (tools/msi). tools/release runs this for each
# row of the kind, after its zip, whose program and licence it takes.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
dir=$work/${row[name]}
zipped=$dir/${file[${row[name]}.zip]%.zip}
[[ -f $zipped/byteorder.exe ]] || fail "${row[name]}: its msi holds its zip's program: its release column must name zip before msi"
root=${BYTEORDER_DEBIAN_ROOT:-}/msi
[[ -n ${BYTEORDER_DEBIAN_ROOT:-} && -d $root ]] || fail "an MSI needs BYTEORDER_DEBIAN_ROOT, in which tools/debian-root made msi"
mkdir "$dir/msi"
cp "$zipped/byteorder.exe" "$zipped/LICENSE.txt" "$dir/msi/"
words=$("$source/tools/msi" words "${row[name]#windows-}" "$version" && signer)
mapfile -t words <<<"$words"
windows_readme "$dir/msi/README.txt" KIND=msi WHAT=installer "${words[@]}"
quiet "$source/tools/msi" "$root" "$dir/msi" "$version" "${row[name]#windows-}" "$homepage" "$dir/$download"
authenticode "$dir/$download"
keep "$dir/$download" "$download"
sbom "$dir/byteorder.exe.map" "$dir/msi/byteorder.exe" "$dir/$download"
