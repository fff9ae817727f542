# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""One reader per component, each a module named after the component as
notices/sources.txt names it (- as _). A reader's read(obj, packages)
returns a Read: what it found of the linked object OBJ, with the Debian
packages that installed the link's files at hand in PACKAGES."""

import collections
import fnmatch
import importlib

from ..maps import name
from ..tables import table

# The component's name; its Debian package as (name, version, architecture);
# the licence facts of the object's sources; a note that the notices give,
# or None; and what Debian calls the package's origin in the notices.
Read = collections.namedtuple("Read", "component package facts note origin", defaults=(None, "package"))


def reader(obj):
    """The reader of OBJ's source: that of the first row of notices/sources.txt that matches it, or None."""
    row = next((r for r in table("sources.txt") if fnmatch.fnmatchcase(name(obj), r[0])), None)
    return component(row[1]).read if row else None


def component(row_name):
    return importlib.import_module(f"{__name__}.{row_name.replace('-', '_')}")


def loaded_licence(package):
    """The licence of what PACKAGE provides that a program loads, from the
    component whose LOADS names it, or None."""
    named = dict.fromkeys(row[1] for row in table("sources.txt"))
    return next((component(n).licence() for n in named if package in getattr(component(n), "LOADS", ())), None)
