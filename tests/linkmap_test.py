#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""tools/linkmap notices on linker maps of the shapes the release meets: the
notices it prints follow what each map links, and an object that no row of
notices/covered.txt covers makes it fail, naming the object."""

import os
import subprocess
import sys
import tempfile

from platforms import ROOT

LINKMAP = os.path.join(ROOT, "tools", "linkmap")
MINGW = "/usr/lib/gcc/i686-w64-mingw32/12-posix/../../../../i686-w64-mingw32/lib/../lib"
MUSL = "/work/build/linux-mips/musl/lib"
GCC = "/usr/lib/gcc-cross/mips-linux-gnu/12"


def linker_map(members, loads):
    """A map in GNU ld's layout: the archive members, each with what asked
    for it, then the files loaded whole."""
    text = "Archive member included to satisfy reference by file (symbol)\n\n"
    for member in members:
        text += f"{member}\n                              CMakeFiles/byteorder.dir/src/main.cpp.o (printf)\n"
    text += "\nDiscarded input sections\n\n .text 0x0 0x0 x.o\n\nLinker script and memory map\n\n"
    return text + "".join(f"LOAD {path}\n" for path in loads) + "LOAD linker stubs\n"


def notice(name):
    return open(os.path.join(ROOT, "notices", name)).read()


CASES = [
    # name, members, loads, status, what it must print (standard output, or a part of standard error)
    ("mingw", [f"{MINGW}/libmingwex.a(lib32_libmingwex_a-mingw_matherr.o)", f"{MINGW}/libmsvcrt.a(libmsvcrt_defs00057.o)",
               "/usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc.a(_chkstk_ms.o)"],
     [f"{MINGW}/crt2.o", "/usr/lib/gcc/i686-w64-mingw32/12-posix/crtbegin.o", "CMakeFiles/byteorder.dir/src/main.cpp.obj"],
     0, notice("mingw-w64.txt")),
    ("musl", [f"{MUSL}/libc.a(printf.lo)", f"{GCC}/libgcc.a(adddf3.o)"],
     [f"{MUSL}/rcrt1.o", f"{GCC}/crtbeginS.o", "CMakeFiles/byteorder.dir/src/main.cpp.o"], 0, notice("musl.txt")),
    ("runtime exception alone", [f"{GCC}/libgcc.a(_udivdi3.o)"], [f"{GCC}/crtbegin.o", "main.o"], 0, ""),
    ("uncovered", [f"{MUSL}/libc.a(printf.lo)", "/usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a(ios_init.o)"],
     ["main.o"], 1, "/usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a(ios_init.o)"),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, members, loads, status, expected in CASES:
            path = os.path.join(folder, "byteorder.map")
            with open(path, "w") as file:
                file.write(linker_map(members, loads))
            result = subprocess.run([sys.executable, LINKMAP, "notices", path], capture_output=True, text=True)
            printed = result.stdout if status == 0 else result.stderr
            ok = result.returncode == status and (printed == expected if status == 0 else expected in printed)
            print(f"{'ok' if ok else 'FAIL'}   {name}" + ("" if ok else f": status {result.returncode}, said {printed!r}"))
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
