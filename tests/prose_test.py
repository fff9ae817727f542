#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""No sentence of the README or of doc/ runs past 60 words: each is read
as its reader reads it, outside code blocks and comments, a list item, a
table cell and a heading each ending a sentence.

    prose_test.py FILE...
"""

import re
import sys

from checking import check, finish

LONGEST = 60


def sentences(text):
    """TEXT's sentences, each as its words."""
    text = re.sub(r"^ *```.*?^ *```$", "", text, flags=re.S | re.M)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    # A blank line, a list item, a heading or a table row starts anew; so does each cell.
    parts = re.split(r"\n\s*\n|\n(?=\s*(?:[-*#|]|\d+\.)\s)|\|", text)
    for part in parts:
        for sentence in re.split(r"(?<=[.!?])\s+(?=[A-Z`\"\[(])", part):
            words = sentence.split()
            if words:
                yield words


def main(paths):
    for path in paths:
        for words in sentences(open(path).read()):
            check(len(words) <= LONGEST, f"{path}: a sentence of {len(words)} words: {' '.join(words[:12])} ...")
    finish("prose")


if __name__ == "__main__":
    main(sys.argv[1:]) if len(sys.argv) > 1 else sys.exit(__doc__)
