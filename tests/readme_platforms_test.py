#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The README's table of platforms says of each platform what
cmake/platforms.txt says it must print, and lists every platform once.

    readme_platforms_test.py README PLATFORMS
"""

import re
import sys

from platforms import platforms as table

VERDICTS = {"little": "Little Endian, 78 56 34 12", "big": "Big Endian, 12 34 56 78"}
NEWLINES = {"lf": "LF", "crlf": "CR LF"}


def main(readme, platforms):
    expected = {
        p.name: [VERDICTS[p.order], f"{p.digits} digits", NEWLINES[p.newline]] for p in table(platforms)
    }

    listed = {}
    row = re.compile(r"\| [^|]+ \| `tools/platforms test (\S+)` \| ([^|]+) \| ([^|]+) \| ([^|]+) \|")
    for line in open(readme):
        match = row.fullmatch(line.strip())
        if match:
            name = match.group(1)
            if name in listed:
                return f"FAIL: the README lists {name} twice"
            listed[name] = [cell.strip() for cell in match.groups()[1:]]

    if listed != expected:
        wrong = sorted(n for n in expected.keys() | listed.keys() if listed.get(n) != expected.get(n))
        return "FAIL: " + "; ".join(f"{n}: README {listed.get(n)}, table {expected.get(n)}" for n in wrong)
    print(f"ok: {len(listed)} platforms")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
