# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2154 # tools/release gives the row, $download, its helpers and their state
# The file: byteorder-@VERSION@-web.html
# Shown as: web page
# Get it (7): A web browser: Mac, Chromebook, tablet, phone | `byteorder-@VERSION@-web.html` | Open it in the browser, from disk or from a web server
# The program's web page: one file, which holds the row's WebAssembly module,
# byte for byte, and runs it in the browser (tools/webpage, from src/web.html).
# tools/release runs this for each row of the kind, after its wasi module.
dir=$work/${row[name]}
module=${file[${row[name]}.wasi]:-}
[[ -n $module && -f $dist/$module ]] ||
	fail "${row[name]}: its web page holds its WebAssembly module: its release column must name wasi before web"
quiet "$source/tools/webpage" "$dist/$module" "$dist/$module.LICENSE.txt" "$version" "$dir/$download"
# The page is the module in base64 and at most 16 KiB of its own.
encoded=$((($(stat -c %s "$dist/$module") + 2) / 3 * 4))
say "${row[name]}: the web page is $(stat -c %s "$dir/$download") bytes, $encoded of them the module in base64"
(($(stat -c %s "$dir/$download") <= encoded + 16384)) || fail "${row[name]}: the web page is over its module in base64 plus 16 KiB"
keep "$dir/$download" "$download"
sbom "$dir/byteorder.map" "$dist/$module" "$dist/$download"
