#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""tools/linkmap soft-float on small MIPS objects and the maps that link
them: FPU code that only printf's conversions reach passes; FPU code in the
program's own object, or within its reach, fails; and code of another
architecture, whose FPU it does not know, is refused.

    soft_float_test.py TRIPLE-GCC    (a MIPS cross compiler)
"""

import os
import subprocess
import sys
import tempfile

from checking import check, finish
from linkmap_test import LINKMAP, linker_map

HELPER = "double helper(double x, double y) { return x * y + 1.0; }\n"  # hard-float: mul.d, add.d
PRINTF = "double helper(double, double);\nint vfprintf(void) { return helper(2, 3) > 6; }\n"
MAIN_PRINTS = "int vfprintf(void);\nint main(void) { return vfprintf(); }\n"
MAIN_HELPER = "double helper(double, double);\nint main(void) { return helper(2, 3) > 6; }\n"
MAIN_FPU = "double scale(double x) { return x * 3.0; }\nint main(void) { return 0; }\n"

CASES = [
    # name, the program's own main.c, hard-float (main, helper), triple's architecture, status, what it must say
    ("printf alone reaches the FPU", MAIN_PRINTS, False, "mips", 0, "lie in 1 libgcc helpers"),
    ("the program calls the FPU helper", MAIN_HELPER, False, "mips", 1, "main.o calls into"),
    ("the program's own code uses the FPU", MAIN_FPU, True, "mips", 1, "main.o holds FPU instructions"),
    ("not MIPS", MAIN_PRINTS, False, "aarch64", 1, "cannot judge aarch64-linux-gnu"),
]


def main(gcc):
    triple = os.path.basename(gcc)[: -len("-gcc")]
    for name, source, hard_main, arch, status, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            def build(file, text, *flags):
                with open(os.path.join(folder, file + ".c"), "w") as c:
                    c.write(text)
                subprocess.run([gcc, "-O2", "-fno-builtin", "-c", *flags, "-o", os.path.join(folder, file), c.name], check=True)

            gcc_dir, libc_dir = os.path.join(folder, "gcc"), os.path.join(folder, "musl", "lib")
            os.makedirs(gcc_dir)
            os.makedirs(libc_dir)
            build("helper.o", HELPER, "-mhard-float")
            build("vfprintf.lo", PRINTF, "-msoft-float")
            build("main.o", source, "-mhard-float" if hard_main else "-msoft-float")
            ar = gcc[: -len("gcc")] + "ar"
            subprocess.run([ar, "rc", os.path.join(gcc_dir, "libgcc.a"), os.path.join(folder, "helper.o")], check=True)
            subprocess.run([ar, "rc", os.path.join(libc_dir, "libc.a"), os.path.join(folder, "vfprintf.lo")], check=True)
            members = [f"{libc_dir}/libc.a(vfprintf.lo)", f"{gcc_dir}/libgcc.a(helper.o)"]
            path = os.path.join(folder, "byteorder.map")
            with open(path, "w") as file:
                file.write(linker_map(members, ["main.o"]))
            target = triple if arch == "mips" else triple.replace(triple.split("-")[0], arch, 1)
            result = subprocess.run([LINKMAP, "soft-float", path, target],
                                    capture_output=True, text=True)
            said = result.stdout + result.stderr
            ok = result.returncode == status and expected in said
            check(ok, f"{name}: status {result.returncode}, said {said!r}")
    finish("soft-float")


if __name__ == "__main__":
    main(sys.argv[1])
