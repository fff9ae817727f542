#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""tools/linkmap notices, sbom and image-sbom on real links: each notice is
the licence of the source that each linked object was built from, and an
object whose source or licence cannot be found makes it fail, naming the
object; each image of an images' SBOM holds its program and what it holds.

    linkmap_test.py MINGW_GCC MIPS_GCC WASM_CLANG
"""

import json
import os
import re
import subprocess
import sys
import tempfile

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from tables import ROOT

LINKMAP = os.path.join(ROOT, "tools", "linkmap")
FLOATS = "#include <stdio.h>\nint main(int c, char **v) { printf(\"%f\\n\", c / 3.0); return v[0][0]; }\n"
ADD = "double add(double a, double b) { return a + b; }\n"


def words(text, end=""):
    """TEXT's words, as a pattern that any run of spaces or line breaks between them matches."""
    return re.compile(r"\s+".join(map(re.escape, text.split())) + end)


def link(folder, name, compiler, source, *flags):
    """A real link's map: SOURCE compiled and linked by COMPILER with FLAGS,
    its object named by a relative path, as the project's own are."""
    path = os.path.join(folder, name)
    with open(path + ".c", "w") as file:
        file.write(source)
    for step in (["-c", f"{name}.c", "-o", f"{name}.o"], [f"{name}.o", "-o", name, f"-Wl,-Map={name}.map"]):
        subprocess.run([compiler, *step, *flags], check=True, capture_output=True, cwd=folder)
    return path + ".map"


def linker_map(members, loads):
    """A map in GNU ld's layout: the archive members, each with what asked
    for it, then the files loaded whole."""
    text = "Archive member included to satisfy reference by file (symbol)\n\n"
    for member in members:
        text += f"{member}\n                              CMakeFiles/byteorder.dir/src/main.cpp.o (printf)\n"
    text += "\nDiscarded input sections\n\n .text 0x0 0x0 x.o\n\nLinker script and memory map\n\n"
    return text + "".join(f"LOAD {path}\n" for path in loads) + "LOAD linker stubs\n"


def musl_link(folder, objects):
    """The map of a link against a musl built in FOLDER/musl, whose build
    left each object at its source's place (obj/src/DIR/NAME.lo), as musl's does."""
    lib = os.path.join(folder, "musl", "lib")
    members = []
    for source in objects:
        built = os.path.join(folder, "musl", "build", "obj", os.path.splitext(source)[0] + ".lo")
        os.makedirs(os.path.dirname(built), exist_ok=True)
        open(built, "w").close()
        members.append(f"{lib}/libc.a({os.path.basename(built)})")
    path = os.path.join(folder, "musl.map")
    with open(path, "w") as file:
        file.write(linker_map(members, ["CMakeFiles/byteorder.dir/src/main.cpp.o"]))
    return path


def main(mingw_gcc, mips_gcc, wasm_clang):
    def case(name, argv, status, wanted):
        result = subprocess.run([LINKMAP, *argv], capture_output=True, text=True)
        said = result.stdout if status == 0 else result.stderr
        missing = [w for w in wanted if (w.search(said) is None if isinstance(w, re.Pattern) else w not in said)]
        ok = result.returncode == status and not missing
        said = f": status {result.returncode}, lacks {missing}, said {result.stdout[-3000:]!r} and {result.stderr[-3000:]!r}"
        check(ok, name + said)
        return result.stdout

    with tempfile.TemporaryDirectory() as folder:
        armel = musl_link(folder, ["src/stdio/printf.c", "src/string/arm/memcpy.S"])
        case("musl on armel: MIT, and ARM's memcpy's own BSD-2 notice, as the file words it", ["notices", armel], 0,
             [words("musl 1.2.3-1, from Debian's source package musl: MIT AND BSD-2-Clause"),
              "MIT: musl, src/stdio/printf.c", "Rich Felker", "BSD-2-clause: musl, src/string/arm/memcpy.S",
              "Copyright (C) 2008 The Android Open Source Project\nAll rights reserved.\n\nRedistribution and use",
              "IN NO EVENT SHALL THE\nCOPYRIGHT OWNER OR CONTRIBUTORS BE LIABLE"])
        mingw = link(folder, "mingw", mingw_gcc, FLOATS, "-D__USE_MINGW_ANSI_STDIO=1", "-static", "-fstack-protector-all")
        case("MinGW's own printf: gdtoa, under Lucent's notice", ["notices", mingw], 0,
             ["MinGW-w64 runtime", "Lucent: MinGW-w64 runtime, mingw-w64-crt/gdtoa/",
              "Copyright: 1997-2001 Lucent Technologies", "appear in supporting",
              "ZPL-2.1: MinGW-w64 runtime", "Redistributions in binary form must reproduce"])
        # Debian's MIPS libgcc has an FPU: its double helpers are hardfp.c's, not soft-fp's.
        case("MinGW's crtbegin.o and crtend.o: libgcc's cygming sources, not crtstuff.c; its stack protector: libssp's",
             ["objects", "--sources", mingw], 0,
             ["crtbegin.o: config/i386/cygming-crtbegin.c (GPL-3.0-or-later WITH GCC-exception-3.1)",
              "crtend.o: config/i386/cygming-crtend.c (GPL-3.0-or-later WITH GCC-exception-3.1)",
              "libssp.a(ssp.o): ssp.c (GPL-3.0-or-later WITH GCC-exception-3.1)"])
        case("MinGW's GCC package: libgcc and libssp, one component", ["notices", mingw], 0,
             ["  libgcc and libssp 12", words("from Debian's package gcc-mingw-w64-i686")])
        soft = link(folder, "soft", mips_gcc, ADD, "-msoft-float", "-nostdlib", "-Wl,-e,add", "-lgcc")
        case("the source of MIPS's __adddf3", ["objects", "--sources", soft], 0,
             ["libgcc.a(adddf3.o): config/hardfp.c (GPL-3.0-or-later WITH GCC-exception-3.1)"])
        said = case("libgcc's double helpers on MIPS: hardfp.c's GPL 3 with the runtime exception, no text",
                    ["notices", soft], 0, ["libgcc 12", words(": GPL-3.0-or-later WITH GCC-exception-3.1", "\n")])
        carried = "The terms of those below" in said or "LGPL" in said  # nothing to carry, and no soft-fp
        check(not carried, f"libgcc's double helpers on MIPS carry texts or soft-fp's LGPL: {said!r}")
        native = link(folder, "native", "gcc", "int main(void) { return 0; }\n")
        case("glibc's start files: their link exception, and init.c's plain LGPL 2.1", ["notices", "--refer", native], 0,
             ["glibc 2.", words("LGPL-2.1-or-later WITH AdditionRef-LGPL-link-exception AND LGPL-2.1-or-later"),
              "LGPL-2.1-or-later: glibc, csu/init.c",
              "the complete text of LGPL-2.1-or-later is in /usr/share/common-licenses/LGPL-2.1"])
        case("the same, with the text itself", ["notices", native], 0, ["GNU LESSER GENERAL PUBLIC LICENSE"])
        # The cross compiler's start files: their source is the glibc its package was built from, not the package.
        cross = link(folder, "cross", mips_gcc, "int main(void) { return 0; }\n")
        case("the LGPL's source offered for glibc's start files, by the glibc a cross package was built from",
             ["notices", cross], 0, [words("they will give anyone who has this program"),
                                     re.compile(r"Debian's source package glibc 2\.\d+-[\w.+~]+(?<!cross\d),"),
                                     re.compile(r"snapshot\.debian\.org/package/glibc/2\.\d+-[\w.+~]+(?<!cross\d)/")])
        case("a cross compiler's libgcc, built from another gcc-12 than the source read: the same upstream tarball",
             ["notices", cross], 0, [re.compile(
                 r"The\snotices\sof\slibgcc-12-dev-mips-cross\sare\sread\sfrom\sgcc-12-source"
                 r"\s\S+\.\sIts\supstream\starball,\sgcc-12_12\.2\.0\.orig\.tar\.\w+,\sis\sthat\sof"
                 r"\sgcc-12\s12\.2\.0-\d+,\sfrom\swhich\slibgcc-12-dev-mips-cross\swas\sbuilt\.")])
        # What the program loads: a Debian release's package (for a .deb), or the system's glibc (for a tarball).
        for given, wanted in [("libc.so.6=libc6=2.41-12=amd64=trixie",
                               {"name": "libc6", "purl": "pkg:deb/debian/libc6@2.41-12?arch=amd64&distro=trixie",
                                "description": "provides libc.so.6, which the program loads"}),
                              ("libc.so.6=glibc>=2.34",
                               {"name": "glibc", "purl": None, "description":
                                "the system's GNU C library, 2.34 or later, which provides libc.so.6, which the program loads"})]:
            sbom = case(f"an SBOM of the native link, given {given}",
                        ["sbom", native, native[:-4], native[:-4], "1.0.0", given], 0, ['"bomFormat": "CycloneDX"'])
            if sbom:
                components = {c["name"]: c for c in json.loads(sbom)["components"]}
                loaded = components.get(wanted["name"], {})
                ok = ({k: loaded.get(k) for k in wanted} == wanted and "libc6-dev" in components and
                      loaded.get("licenses") == [{"expression": "LGPL-2.1-or-later"}])
                check(ok, f"the SBOM names the start files' package, and what is loaded, with its licence: {loaded}")
        case("an SBOM that misses a library the program loads", ["sbom", native, native[:-4], native[:-4], "1.0.0"], 1,
             ["needs libc.so.6"])
        # The images' SBOM: one program's SBOM for two platforms gives each image that program and what it holds.
        if sbom:
            program = os.path.join(folder, "native.cdx.json")
            with open(program, "w") as file:
                file.write(sbom)
            images = case("an SBOM of two images of one program", ["image-sbom", native, "1.0.0",
                                                                   f"linux/arm/v6,linux/arm/v5={program}"], 0, ['"container"'])
            if images:
                held = {c["bom-ref"]: [(i["name"], i.get("hashes")) for i in c["components"]]
                        for c in json.loads(images)["components"]}
                own = [(c["name"], c.get("hashes")) for c in [json.loads(sbom)["metadata"]["component"]]
                       + json.loads(sbom)["components"]]
                ok = held == {"linux/arm/v6": own, "linux/arm/v5": own}
                check(ok, f"each image holds the program and its components: {held}")
            case("a platform given two images", ["image-sbom", native, "1.0.0", f"linux/s390x={program}",
                                                 f"linux/s390x={program}"], 1, ["more than one part for one platform"])
        # wasm-ld's map, and wasi-libc's objects by the sources their debug information names.
        wasm = link(folder, "wasm", wasm_clang, FLOATS, "--target=wasm32-wasi", "-isystem", "/usr/include/wasm32-wasi",
                    "-L/usr/lib/wasm32-wasi", "-Wl,--Map=wasm.map")
        case("wasi-libc's printf, by its debug information: musl's, under the MIT licence", ["objects", "--sources", wasm], 0,
             ["/usr/lib/wasm32-wasi/libc.a(printf.o): libc-top-half/musl/src/stdio/printf.c (MIT)",
              "/usr/lib/wasm32-wasi/crt1-command.o: libc-bottom-half/crt/crt1-command.c (CC0-1.0)"])
        case("wasi-libc's notices: CC0, MIT and musl's copyright", ["notices", wasm], 0,
             [words("from Debian's package wasi-libc: CC0-1.0 AND"), "MIT: wasi-libc, libc-top-half/musl/src/", "Rich Felker"])
        os.environ["BYTEORDER_WASI_LIBC_SOURCE_DIR"] = folder
        case("a wasi-libc object whose source is not found", ["notices", wasm], 1, ["no source of /usr/lib/wasm32-wasi/"])
        del os.environ["BYTEORDER_WASI_LIBC_SOURCE_DIR"]
        with open(os.path.join(folder, "stdcxx.map"), "w") as file:
            file.write(linker_map(["/usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a(ios_init.o)"], ["main.o"]))
        case("an object no row covers", ["notices", os.path.join(folder, "stdcxx.map")], 1,
             ["/usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a(ios_init.o)"])
        with open(os.path.join(folder, "or1k.map"), "w") as file:
            file.write(linker_map(["/usr/lib/gcc-cross/or1k-linux-gnu/12/libgcc.a(_udivdi3.o)"], ["main.o"]))
        case("libgcc of a processor whose sources it cannot place: one line that names it",
             ["notices", os.path.join(folder, "or1k.map")], 1, [re.compile(r"\Alinkmap: [^\n]* for or1k: [^\n]*\n\Z")])
        os.remove(os.path.join(folder, "musl", "build", "obj", "src", "string", "arm", "memcpy.lo"))
        case("a musl object whose source is not found", ["notices", armel], 1, ["libc.a(memcpy.lo)"])
    finish("linkmap")


if __name__ == "__main__":
    main(*sys.argv[1:])
