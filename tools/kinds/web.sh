# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-web.html
# Shown as: web page
# Get it (8): A web browser: Mac, Chromebook, tablet, phone | `byteorder-@VERSION@-web.html` | Open it in the browser, from disk or from a web server
# The program's web page: one file, which holds the WebAssembly module of
# the one row of the kind, byte for byte, and runs it in the browser
# (tools/webpage, from src/web.html). It shows what the tarball's program
# of each row that the table's web column names printed in this release,
# so those rows must be made too. tools/release runs this once, after the
# rows, with `rows` the rows it made.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
mapfile -t of < <("$source/tools/platforms" get --makes web name)
((${#of[@]} == 1)) || fail "the web page holds one module, but ${#of[@]} rows make it: ${of[*]}"
dir=$work/${of[0]}
module=${file[${of[0]}.wasi]:-}
[[ -n $module && -f $dist/$module ]] ||
	fail "${of[0]}: its web page holds its WebAssembly module: its release column must name wasi before web"
records=()
while read -r name machine debian emulator cores order; do
	[[ $machine != - ]] || continue
	[[ " ${rows[*]} " == *" $name "* && -f $work/$name/printed ]] ||
		fail "the web page shows what $name's tarball printed: release $name too"
	records+=("${machine//_/ } ($debian), $order-endian: simulated by ${emulator%%-*}, as its processor model ${cores%%,*}"
		"$work/$name/printed")
done < <("$source/tools/platforms" get name web debian emulator cores order)
wait $!  # the table's reader, which fails on a row it cannot read
quiet "$source/tools/webpage" "$dist/$module" "$dist/$module.LICENSE.txt" "$version" "$dir/$download" "${records[@]}"
# The page is the module in base64, its records (each a figure of its own), and at most 40 KiB of its own.
encoded=$((($(stat -c %s "$dist/$module") + 2) / 3 * 4)) size=$(stat -c %s "$dir/$download")
recorded=$(awk '/^<figure class="record"/, /<\/figure>$/' "$dir/$download" | wc -c)
say "${of[0]}: the web page is $size bytes, $encoded of them the module in base64 and $recorded its $((${#records[@]} / 2)) records"
((size <= encoded + recorded + 40960)) || fail "${of[0]}: the web page is over its module in base64 and its records, plus 40 KiB"
keep "$dir/$download" "$download"
sbom "$dir/byteorder.map" "$dist/$module" "$dist/$download"
