# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The objects that a link map names: GNU ld's (-Map) or wasm-ld's (--Map).
An object is (path, member or None); the project's own objects are the
ones linked by a relative path, from the build folder, and anything linked
by an absolute path is another's."""

import os
import re


def linked(map_path):
    """The objects the link took, each as (path, member or None)."""
    with open(map_path, errors="replace") as lines:
        if lines.readline().split() == ["Addr", "Off", "Size", "Out", "In", "Symbol"]:
            return wasm_linked(map_path)
    objects, section = [], None
    for line in open(map_path, errors="replace"):
        line = line.rstrip("\n")
        if line and not line[0].isspace() and not line.startswith("LOAD "):
            section = line if line in ("Archive member included to satisfy reference by file (symbol)",
                                       "Linker script and memory map") else section
        if section == "Archive member included to satisfy reference by file (symbol)":
            match = re.fullmatch(r"(\S+)\((\S+)\)", line)
            if match:
                objects.append((os.path.normpath(match.group(1)), match.group(2)))
        elif section == "Linker script and memory map" and line.startswith("LOAD "):
            path = line[len("LOAD "):]
            if path.endswith(".o") or path.endswith(".obj"):
                objects.append((os.path.normpath(path), None))
    return objects


def wasm_linked(map_path):
    """The objects that wasm-ld's map (--Map) names as the input of a part of
    a section, each as (path, member or None), in the map's order."""
    objects = []
    for line in open(map_path, errors="replace"):
        found = re.match(r"\s*\S+\s+\S+\s+\S+\s+([^\s(<]+?)(?:\(([^)]+)\))?:\(", line)
        if found and (os.path.normpath(found.group(1)), found.group(2)) not in objects:
            objects.append((os.path.normpath(found.group(1)), found.group(2)))
    return objects


def name(obj):
    path, member = obj
    return f"{path}({member})" if member else path


def foreign(objects):
    return [o for o in objects if os.path.isabs(o[0])]
