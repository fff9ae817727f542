#!/usr/bin/env python3
"""The README's table of platforms says of each platform what
cmake/platforms.txt says it must print, and lists every platform once.

    readme_platforms_test.py README PLATFORMS
"""

import re
import sys

VERDICTS = {"little": "Little Endian, 78 56 34 12", "big": "Big Endian, 12 34 56 78"}
NEWLINES = {"lf": "LF", "crlf": "CR LF"}


def main(readme, platforms):
    expected = {}
    for line in open(platforms):
        if line.strip() and not line.startswith("#"):
            name, _, _, _, order, digits, newline = line.split()[:7]
            expected[name] = [VERDICTS[order], f"{digits} digits", NEWLINES[newline]]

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
