# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The project's tables, read for Python: the rows of cmake/platforms.txt,
each with one attribute a column, named as the table's header names it; the
lines of cmake/downloads.txt; the kinds of download, as their makers'
headers declare them; and VERSION. tools/ and tests/ import it; the shell's
reader of the same tables is tools/platforms."""

import collections
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "cmake", "platforms.txt")


# How the tables of the documents name a row's order and its line ending.
VERDICTS = {"little": "Little Endian, 78 56 34 12", "big": "Big Endian, 12 34 56 78"}
NEWLINES = {"lf": "LF", "crlf": "CR LF"}


def platforms(path=TABLE):
    """The rows of the table at PATH; a row of another length than the
    header stops the caller, naming the row and the column it lacks."""
    with open(path) as table:
        header, *rows = [line.split() for line in table if line.strip() and not line.startswith("#")]
    for row in rows:
        if len(row) != len(header):
            lacking = f"it has no {header[len(row)]}" if len(row) < len(header) else f"it has one past {header[-1]}"
            raise SystemExit(f"tables: {path}: the row {row[0]} has {len(row)} fields, not {len(header)}: {lacking}")
    Platform = collections.namedtuple("Platform", header)
    return [Platform(*row) for row in rows]


def version():
    with open(os.path.join(ROOT, "VERSION")) as file:
        return file.read().strip()


def texts():
    """cmake/downloads.txt's lines, as (row, what, text), in its order."""
    with open(os.path.join(ROOT, "cmake", "downloads.txt")) as lines:
        return [tuple(re.split(r"\s{2,}", line.strip(), maxsplit=2)) for line in lines
                if line.strip() and not line.startswith("#")]


def downloads():
    """What the release makes, as (platform name, kind, file name), from
    tools/platforms, which names them for the release too."""
    listing = subprocess.run([os.path.join(ROOT, "tools", "platforms"), "downloads"],
                             capture_output=True, text=True, check=True).stdout
    return [tuple(line.split()) for line in listing.splitlines()]


Kind = collections.namedtuple("Kind", "file shown beside place cells")


def kinds():
    """The kinds of download, each with its file's name, what the tables
    call it, the endings of the files made beside it, and its row of the
    README's first table (its place and its cells, or None), as
    tools/platforms reads them from their makers."""
    listing = subprocess.run([os.path.join(ROOT, "tools", "platforms"), "kinds"],
                             capture_output=True, text=True, check=True).stdout
    return {kind: Kind(file, shown, [] if beside == "-" else beside.split(), None if place == "-" else int(place),
                       None if cells == "-" else cells)
            for kind, file, shown, beside, place, cells in (line.split("\t") for line in listing.splitlines())}


def foreign_image():
    """The image of another platform that the README runs, and the checks
    with it: the first OCI platform of the first big-endian row that makes
    oci, in the table's order, as (the row, the platform)."""
    row = next(p for p in platforms() if p.order == "big" and "oci" in p.release.split(","))
    return row, row.oci.split(",")[0]
