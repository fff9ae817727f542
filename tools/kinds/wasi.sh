# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-@FAMILY@.wasm
# Shown as: WebAssembly module
# Beside it: .LICENSE.txt
# The program as a WebAssembly module for WASI preview 1, stripped and made
# small by binaryen's wasm-opt, with its licence file beside it.
# tools/release runs this for each row of the kind.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
build "${row[name]}"
dir=$work/${row[name]}
for module in stage/bin/byteorder reference.stripped; do
	quiet wasm-opt -Oz --strip-debug --strip-producers "$dir/$module" -o "$dir/${module##*/}.wasm"
done
within "${row[name]}" "$dir/byteorder.wasm" "$dir/reference.stripped.wasm" 0
reports "$source/tools/wasi-run" "$dir/byteorder.wasm"
keep "$dir/byteorder.wasm" "$download"
licence "$dist/$download.LICENSE.txt" "$dir/byteorder.map"
sbom "$dir/byteorder.map" "$dist/$download" "$dist/$download"
