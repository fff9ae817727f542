#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The table of platforms, read one way by each reader: a row one field
short, in a copy of the table, stops the shell's (tools/platforms), the
Python one (tools/tables) and CMake's (cmake/platform.cmake), each naming
the row and the column it lacks. Each row whose program links GCC's or
glibc's objects names a processor whose source facts the licence reader
has, so that a new row fails here, not in a release."""

import os
import shutil
import subprocess
import tempfile

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from licences.processors import PROCESSORS
from tables import ROOT, platforms


def short_row(tree):
    """The copy's table at TREE with its third row's last field taken away:
    that row's name, and the column it lacks."""
    path = os.path.join(tree, "cmake", "platforms.txt")
    lines = open(path).read().split("\n")
    header = next(line.split() for line in lines if line.strip() and not line.startswith("#"))
    rows = [i for i, line in enumerate(lines) if line.strip() and not line.startswith("#")]
    fields = lines[rows[2]].split()
    lines[rows[2]] = " ".join(fields[:-1])
    open(path, "w").write("\n".join(lines))
    return fields[0], header[-1]


def main():
    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "tree")
        for part in ("tools", "cmake"):
            shutil.copytree(os.path.join(ROOT, part), os.path.join(tree, part))
        shutil.copy(os.path.join(ROOT, "VERSION"), tree)
        row, column = short_row(tree)
        said = f"the row {row} has"
        readers = {
            "tools/platforms get": [os.path.join(tree, "tools", "platforms"), "get", "name"],
            "tools/platforms downloads": [os.path.join(tree, "tools", "platforms"), "downloads"],
            "tools/tables": ["python3", "-c", "import sys; sys.path.insert(0, sys.argv[1]); import tables; tables.platforms()",
                             os.path.join(tree, "tools")],
            "cmake/platform.cmake": ["cmake", f"-DROW={row}", "-P", os.path.join(scratch, "read.cmake")],
        }
        with open(os.path.join(scratch, "read.cmake"), "w") as script:
            script.write(f"include({os.path.join(tree, 'cmake', 'platform.cmake')})\nbyteorder_platform(${{ROW}})\n")
        for reader, command in readers.items():
            done = subprocess.run(command, capture_output=True, text=True)
            words = " ".join(done.stderr.split())
            check(done.returncode != 0 and said in words and f"it has no {column}" in words,
                  f"{reader}, with the row {row} one field short, exited {done.returncode} saying {done.stderr[-500:]!r}")
    for platform in platforms():
        cpu = platform.triple.split("-")[0]
        if "-linux-" in platform.triple or "-w64-" in platform.triple:
            check(cpu in PROCESSORS, f"cmake/platforms.txt: {platform.name}'s processor, {cpu}, has no source facts:"
                  f" add it to PROCESSORS in tools/licences/processors.py")
    finish("table")


if __name__ == "__main__":
    main()
