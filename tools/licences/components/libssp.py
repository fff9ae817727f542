# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""GCC's libssp, which MinGW-w64's stack protector links, read from Debian's gcc-N-source."""

import os

from ..debian import read_from
from ..facts import from_header
from ..sources import one, search
from . import Read
from .libgcc import gcc_major


def read(obj, packages):
    path, member = obj
    tree = one(f"/usr/src/gcc-{gcc_major(obj)}/gcc-*/libssp", obj)
    stem = os.path.splitext(member or os.path.basename(path))[0]
    files = search(tree, [stem + ".c"], ["."], obj)
    package = packages.package(path)
    note = read_from(package[0], f"gcc-{gcc_major(obj)}")
    return Read("libssp", package, from_header(tree, files, obj, "../COPYING.RUNTIME"), note)
