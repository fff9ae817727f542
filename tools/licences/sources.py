# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Where an object's source lies in its component's source tree."""

import functools
import glob
import os

from . import Failure
from .maps import name


@functools.lru_cache(maxsize=None)
def tree_files(top):
    """Every file under TOP, by its name: the paths that end in it."""
    found = {}
    for folder, _, files in os.walk(top):
        for file in files:
            found.setdefault(file, []).append(os.path.join(folder, file))
    return found


def search(tree, names, dirs, obj):
    """The first of DIRS (under TREE) that holds a file of one of NAMES, and those files in it."""
    for folder in dirs:
        top = os.path.normpath(os.path.join(tree, folder))
        found = sorted(os.path.relpath(p, tree) for n in names for p in tree_files(top).get(n, []))
        if found:
            return found
    raise Failure(f"no source of {name(obj)} ({' or '.join(names)}) in {tree}: {', '.join(dirs)}")


def shallow(tree, dirs, wanted, obj):
    """WANTED in the first of DIRS (under TREE) that holds it."""
    for folder in dirs:
        if os.path.exists(os.path.join(tree, folder, wanted)):
            return [os.path.join(folder, wanted)]
    raise Failure(f"no source of {name(obj)} ({wanted}) in {tree}: {', '.join(dirs)}")


def one(pattern, obj):
    """The one folder that PATTERN matches: the unpacked source of OBJ."""
    found = sorted(glob.glob(pattern))
    if len(found) != 1:
        raise Failure(f"the source of {name(obj)} is {pattern}, which matches {len(found)} folders:"
                      " tools/install-deps notices unpacks it")
    return found[0]
