# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""musl, as cmake/musl.cmake builds it from Debian's source package."""

import os

from .. import Failure
from ..facts import from_copyright_file
from ..maps import name
from ..sources import search
from . import Read

# The objects of musl's printf, whose floating-point conversions alone may
# call a soft-float program's hard-float helpers (tools/licences/softfloat.py).
PRINTF = ("vfprintf.lo", "vfprintf.o")


def read(obj, packages):
    path, member = obj
    lib = os.path.dirname(path)
    source = os.environ.get("BYTEORDER_MUSL_SOURCE_DIR", "/usr/src/musl")
    # musl's build keeps each object in obj/ at its source's place, with the source's name.
    built = os.path.join(os.path.dirname(lib), "build", "obj")
    stem = os.path.splitext(member or os.path.basename(path))[0]
    stems = [os.path.splitext(f)[0] for f in search(built, [f"{stem}.lo", f"{stem}.o"], ["src", "crt"], obj)]
    sources = [f + e for f in stems for e in (".c", ".s", ".S") if os.path.exists(os.path.join(source, f + e))]
    if not sources:
        raise Failure(f"no source of {name(obj)} in {source}")
    version = open(os.path.join(source, "debian", "changelog")).readline().split("(")[1].split(")")[0]
    facts = from_copyright_file(os.path.join(source, "debian", "copyright"), source, sources, obj)
    return Read("musl", ("musl", version, "source"), facts, origin="source package")
