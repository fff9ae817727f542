# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""wasi-libc: an object's source is the file its debug information names,
in Debian's source package, whose copyright file is machine-readable."""

import functools
import glob
import os
import re
import shutil
import subprocess

from .. import Failure
from ..facts import from_copyright_file
from ..maps import name
from ..sources import search
from . import Read


@functools.lru_cache(maxsize=None)
def compile_units(archive):
    """Per member of ARCHIVE, the source file its debug information names
    (its compile unit's name), as llvm-dwarfdump reads it."""
    tool = next((t for t in ["llvm-dwarfdump", *sorted(glob.glob("/usr/bin/llvm-dwarfdump-*"), reverse=True)]
                 if shutil.which(t)), None)
    if tool is None:
        raise Failure(f"no llvm-dwarfdump to read the sources of {archive}'s objects from")
    said = subprocess.run([tool, "--debug-info", archive], capture_output=True, text=True).stdout
    units, member, unit = {}, None, False
    for line in said.splitlines():
        header = re.match(r"\S+\((\S+)\):\s+file format", line)
        if header:
            member, unit = header.group(1), False
        elif "DW_TAG_compile_unit" in line:
            unit = True
        elif unit and member not in units:
            found = re.search(r'DW_AT_name\s+\("([^"]+)"\)', line)
            if found:
                units[member] = os.path.normpath(found.group(1))
    return units


def read(obj, packages):
    path, member = obj
    tree = os.environ.get("BYTEORDER_WASI_LIBC_SOURCE_DIR", "/usr/src/wasi-libc")
    source = compile_units(path).get(member) if member else None
    if source is None and not member:  # a start file, built from the file of its name
        source = search(tree, [os.path.splitext(os.path.basename(path))[0] + ".c"], ["libc-bottom-half"], obj)[0]
    if source is None or not os.path.exists(os.path.join(tree, source)):
        raise Failure(f"no source of {name(obj)} in {tree}: its debug information names {source}")
    facts = from_copyright_file(os.path.join(tree, "debian", "copyright"), tree, [source], obj)
    return Read("wasi-libc", packages.package(path), facts)
