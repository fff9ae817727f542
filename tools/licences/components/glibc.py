# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""glibc's start files, which a dynamic program links, read from Debian's
glibc-source; and the licence of the C library that such a program loads."""

import os

from ..facts import from_header, stated
from ..processors import known, processor
from ..sources import one, shallow
from . import Read

# What provides the shared C library that a program loads: the system's
# glibc, or Debian's package of it.
LOADS = ("glibc", "libc6")


def read(obj, packages):
    path, member = obj
    tree = one("/usr/src/glibc/glibc-*/", obj).rstrip("/")
    stem = os.path.splitext(member or os.path.basename(path))[0]
    wanted = {"Scrt1": ["start.S"], "crt1": ["start.S"], "crti": ["crti.S"], "crtn": ["crtn.S"]}.get(stem, [stem + ".c"])
    cpu = processor(path)
    dirs = [os.path.join("sysdeps", d) for d in known(cpu, "glibc", "where glibc's sources keep its start files")]
    dirs += ["sysdeps/generic"]
    files = [f for w in wanted for f in shallow(tree, dirs + ["csu", "debug"], w, obj)]
    if stem in ("Scrt1", "crt1"):  # start.S, with the ELF note that names the ABI and the start code's C part
        files += ["csu/abi-note.c", "csu/init.c"]
    return Read("glibc", packages.package(path), from_header(tree, files, obj, "COPYING.LIB"))


def licence():
    """The licence of glibc's shared C library, as its COPYING.LIB states it."""
    tree = one("/usr/src/glibc/glibc-*/", ("glibc", None)).rstrip("/")
    return stated(open(os.path.join(tree, "COPYING.LIB")).read())
