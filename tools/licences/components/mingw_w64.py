# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""MinGW-w64's runtime, from Debian's source package."""

import os
import re

from ..facts import from_copyright_file
from ..processors import processor
from ..sources import one, search
from . import Read


def read(obj, packages):
    path, member = obj
    tree = one("/usr/src/mingw-w64/mingw-w64-crt", obj)
    member = member or os.path.basename(path)
    stub = re.fullmatch(r"lib(\w+?)(?:_def)?(?:s\d+|h|t)\.o", member)
    bits = "32" if processor(path) == "i686" else "64"
    if stub:  # an import library's stub, which dlltool made from its .def file
        library = re.fullmatch(r"lib(\w+)\.a", os.path.basename(path)).group(1)
        files = search(tree, [f"{library}.def", f"{library}.def.in"], [f"lib{bits}", "lib-common"], obj)
    else:
        stem = re.sub(r"^lib(32|64)_lib\w+?_a-", "", os.path.splitext(member)[0])
        stem = {"crt1": "crtexe", "crt2": "crtexe", "dllcrt1": "crtdll", "dllcrt2": "crtdll"}.get(stem, stem)
        files = search(tree, [f"{stem}.c", f"{stem}.S"], ["."], obj)
    files = [os.path.join("mingw-w64-crt", f) for f in files]
    facts = from_copyright_file("/usr/share/doc/mingw-w64-common/copyright", "/usr/src/mingw-w64", files, obj)
    return Read("MinGW-w64 runtime", packages.package(path), facts)
