#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""tools/licences/maps.py on small maps: from GNU ld's, the archive members
that the link took and the objects it loaded, but not the archives it only
searched; from wasm-ld's, each input once, in the map's order, less the
linker's own; and of either, the objects of others (those linked by an
absolute path) apart from the project's own.

    licence_maps_test.py
"""

import os
import tempfile

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from licences.maps import foreign, linked

GNU_LD = """Archive member included to satisfy reference by file (symbol)

/build/musl/lib/libc.a(__libc_start_main.lo)
                              /build/musl/lib/rcrt1.o (__libc_start_main)
/usr/lib/gcc-cross/mips-linux-gnu/12/libgcc.a(_fixunsdfsi.o)
                              /build/musl/lib/libc.a(vfprintf.lo) (__fixunsdfsi)

Discarded input sections

 .text          0x00000000        0x0 CMakeFiles/byteorder.dir/src/main.cpp.o

Memory Configuration

Linker script and memory map

LOAD /build/musl/lib/rcrt1.o
LOAD CMakeFiles/byteorder.dir/src/main.cpp.o
LOAD /usr/lib/gcc-cross/mips-linux-gnu/12/./libstdc++.a
LOAD /build/musl/lib/libc.a
LOAD /usr/lib/gcc-cross/mips-linux-gnu/12/../crtendS.o
"""
GNU_LD_OBJECTS = [("/build/musl/lib/libc.a", "__libc_start_main.lo"),
                  ("/usr/lib/gcc-cross/mips-linux-gnu/12/libgcc.a", "_fixunsdfsi.o"),
                  ("/build/musl/lib/rcrt1.o", None), ("CMakeFiles/byteorder.dir/src/main.cpp.o", None),
                  ("/usr/lib/gcc-cross/mips-linux-gnu/crtendS.o", None)]

WASM_LD = """    Addr      Off     Size Out     In      Symbol
       -      1a5     4581 CODE
       -      1a6        4         <internal>:(_ZTH5errno)
       -      1aa       1c         /usr/lib/wasm32-wasi/crt1-command.o:(_start)
       -      1c6      4c1         CMakeFiles/byteorder.dir/src/main.cpp.obj:(__original_main)
       -      1c6      4c1                 __original_main
       -      6dd       10         /usr/lib/wasm32-wasi/libc.a(__wasilibc_real.o):(__wasi_fd_close)
       -      6ed       12         /usr/lib/wasm32-wasi/libc.a(__wasilibc_real.o):(__wasi_fd_read)
       -      687       56         /usr/lib/wasm32-wasi/libc.a(strerror.o):(strerror)
"""
WASM_LD_OBJECTS = [("/usr/lib/wasm32-wasi/crt1-command.o", None), ("CMakeFiles/byteorder.dir/src/main.cpp.obj", None),
                   ("/usr/lib/wasm32-wasi/libc.a", "__wasilibc_real.o"), ("/usr/lib/wasm32-wasi/libc.a", "strerror.o")]


def main():
    with tempfile.TemporaryDirectory() as folder:
        for name, text, wanted in (("GNU ld", GNU_LD, GNU_LD_OBJECTS), ("wasm-ld", WASM_LD, WASM_LD_OBJECTS)):
            path = os.path.join(folder, "byteorder.map")
            with open(path, "w") as out:
                out.write(text)
            found = linked(path)
            others = [o for o in wanted if not o[0].startswith("CMakeFiles/")]
            check(found == wanted and foreign(found) == others, f"{name}'s map: {found}, of others {foreign(found)}")
    finish("licence maps")


if __name__ == "__main__":
    main()
