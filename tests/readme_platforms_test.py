#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The table of platforms in doc/platforms.md says of each platform what
cmake/platforms.txt says it must print and which downloads the release makes
of it, and lists every platform once; the table of every file, in
doc/downloads.md, says which Debian releases each package is for.

    readme_platforms_test.py EVERY_FILE_DOC PLATFORMS_DOC PLATFORMS
"""

import re
import sys

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from tables import NEWLINES, VERDICTS, kinds, platforms as table


def downloads(platform):
    shown = {kind: listed.shown for kind, listed in kinds().items()}
    return ", ".join(shown[kind] for kind in platform.release.split(",") if kind != "-") or "none"


def main(every_file, document, platforms):
    expected = {
        p.name: [VERDICTS[p.order], f"{p.digits} digits", NEWLINES[p.newline], downloads(p)] for p in table(platforms)
    }

    listed = {}
    row = re.compile(r"\| [^|]+ \| `tools/platforms test (\S+)` \| ([^|]+) \| ([^|]+) \| ([^|]+) \| ([^|]+) \|")
    for line in open(document):
        match = row.fullmatch(line.strip())
        if match:
            name = match.group(1)
            check(name not in listed, f"{document} lists {name} twice")
            listed[name] = [cell.strip() for cell in match.groups()[1:]]

    # The table of every file says which Debian releases each package is for.
    with open(every_file) as text:
        cells = dict(re.findall(r"^\| `([^`]+\.deb)` \| ([^|]+) \|", text.read(), re.M))
    wanted = {"12,13": "Debian 12 and 13", "12": "Debian 12 only", "13": "Debian 13 "}
    for p in table(platforms):
        if "deb" in p.release.split(","):
            deb = next((f for f in cells if f.endswith(f"_{p.debian}.deb")), None)
            check(deb is not None and cells[deb].startswith(wanted[p.debians]),
                  f"the table of every file's package for {p.debian} is not said to be for {wanted[p.debians]!r}")

    for name in sorted(expected.keys() | listed.keys()):
        check(listed.get(name) == expected.get(name), f"{name}: {document} {listed.get(name)}, table {expected.get(name)}")
    finish("platforms table")


if __name__ == "__main__":
    main(*sys.argv[1:])
