#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The web page's sentences say what its arithmetic gives: each value that a
sentence gives, its decimal and its bytes are computed here and compared,
and the program's value is the one that src/report.hpp gives the program.
A sentence's value in hexadecimal, run of bytes, or decimal after "which is"
that no fact below reads fails, so that a new sentence gets its check. Each
fault of FAULTS, put into the page, must fail too.

    page_test.py PAGE.html
"""

import html.parser
import os
import re
import sys

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, expecting, finish
from tables import ROOT

PROBE = re.search(r"probe_value = (0x[0-9A-F]+);", open(os.path.join(ROOT, "src", "report.hpp")).read())
VALUE = int(PROBE.group(1), 16)
WORDS = {"one": 1, "two": 2, "four": 4, "eight": 8}
HEX = r"0x[0-9A-F]+"
BYTES = r"[0-9A-F]{2}(?: [0-9A-F]{2})+"
# Text that a sentence's numbers are held to: what no fact reads fails.
NUMBERS = rf"\b{HEX}\b|\b{BYTES}\b|which is \d+"


def of_bytes(listed):
    return bytes(int(byte, 16) for byte in re.findall(r"[0-9A-F]{2}", listed))


def significant(match):
    """The most or least significant byte of the value named, or the program's."""
    value = int(match["value"] or hex(VALUE), 16)
    length = (value.bit_length() + 7) // 8
    return value.to_bytes(length, "big")[0 if match["end"] == "most" else -1] == int(match["byte"], 16)


# Each fact: a sentence's words with its numbers, and whether they agree.
FACTS = [
    # "0x01000000, which is 16777216"
    (rf"(?P<value>{HEX}), which is (?P<decimal>\d+)", lambda m: int(m["value"], 16) == int(m["decimal"])),
    # "the bytes 00 00 00 01, which a big-endian machine reads as 1, a little-endian machine reads as 0x01000000"
    (rf"the bytes (?P<bytes>{BYTES}), which a big-endian machine reads as (?P<big>\w+),"
     r" a little-endian machine reads as (?P<little>\w+)",
     lambda m: (int.from_bytes(of_bytes(m["bytes"]), "big"), int.from_bytes(of_bytes(m["bytes"]), "little"))
     == (int(m["big"], 0), int(m["little"], 0))),
    # "0x12345678 is four bytes: 12, 34, 56 and 78"
    (rf"(?P<value>{HEX}) is (?P<count>\w+) bytes: (?P<bytes>(?:[0-9A-F]{{2}}, )*[0-9A-F]{{2}},? and [0-9A-F]{{2}})",
     lambda m: int(m["value"], 16).to_bytes(WORDS.get(m["count"], 0), "big") == of_bytes(m["bytes"])
     and len(m["value"]) - 2 == 2 * WORDS.get(m["count"], 0)),
    # "A byte, 8 bits, holds a number from 0 to 255: two hexadecimal digits, such as 0x12"
    (rf"A byte, (?P<bits>\d+) bits, holds a number from (?P<least>\d+) to (?P<most>\d+):"
     rf" (?P<digits>\w+) hexadecimal digits, such as (?P<value>{HEX})",
     lambda m: m["bits"] == "8" and (int(m["least"]), int(m["most"])) == (0, 255) and WORDS.get(m["digits"]) == 2
     and len(m["value"]) == 4),
    # "the least significant byte is 0x78"; "in 0x12345678 it is 0x12"; "the most significant byte, 0x12"
    (rf"(?P<end>most|least) significant byte\b[^.]*?(?:in (?P<value>{HEX}) it is|is|,) (?P<byte>0x[0-9A-F]{{2}})\b",
     significant),
    # "the character U+FEFF: its bytes FE FF say big-endian, and FF FE little-endian"
    (r"U\+(?P<char>[0-9A-F]{4}): its bytes (?P<big>[0-9A-F]{2} [0-9A-F]{2}) say big-endian,"
     r" and (?P<little>[0-9A-F]{2} [0-9A-F]{2}) little-endian",
     lambda m: [of_bytes(m["big"]), of_bytes(m["little"])] == [int(m["char"], 16).to_bytes(2, end) for end in ("big", "little")]),
    # The program's value: "stores the number 0x12345678", "holding 0x12345678", "Each byte of 0x12345678"
    (rf"(?:the number|holding|Each byte of) (?P<value>{HEX})\b", lambda m: int(m["value"], 16) == VALUE),
]
# Faults that the check must refuse, each a sentence's words changed.
FAULTS = [
    ("which is 16777216", "which is 16777215"),
    ("reads as 1,", "reads as 0x10,"),
    ("12, 34, 56 and 78", "12, 34, 65 and 78"),
    ("is four bytes", "is two bytes"),
    ("from 0 to 255", "from 0 to 256"),
    ("The least significant byte is 0x78", "The least significant byte is 0x12"),
    ("the most significant byte, 0x12", "the most significant byte, 0x78"),
    ("in 0x12345678 it is 0x12", "in 0x12345678 it is 0x34"),
    ("the number 0x12345678", "the number 0x12345679"),
    ("such as 0x12", "such as 0x123"),
    ("keeps its colour", "keeps its colour, as 0xAB does"),
    ("its bytes FE FF say big-endian", "its bytes FF FE say big-endian"),
]


class Prose(html.parser.HTMLParser):
    """The text of a page's blocks, as a reader sees it: no script, style or
    preformatted report, and a block's inline parts run together."""
    BLOCKS = {"p", "li", "h1", "h2", "h3", "figcaption", "label", "summary", "button", "title", "td", "th", "dt", "dd"}
    HIDDEN = {"script", "style", "pre"}

    def __init__(self):
        super().__init__()
        self.blocks, self.text, self.hidden = [], "", 0

    def flush(self):
        if self.text.strip():
            self.blocks.append(" ".join(self.text.split()))
        self.text = ""

    def handle_starttag(self, tag, attrs):
        self.hidden += tag in self.HIDDEN
        if tag in self.BLOCKS:
            self.flush()

    def handle_endtag(self, tag):
        self.hidden -= tag in self.HIDDEN
        if tag in self.BLOCKS:
            self.flush()

    def handle_data(self, data):
        if not self.hidden:
            self.text += data


def sentences(page):
    prose = Prose()
    prose.feed(page)
    prose.flush()
    return [s for block in prose.blocks for s in re.split(r"(?<=[.!?])\s+(?=[A-Z0-9\"])", block)]


def holds(agrees, match):
    """Whether the fact AGREES of MATCH holds; a number it cannot read does not."""
    try:
        return agrees(match)
    except (ValueError, OverflowError):
        return False


def check_sentences(name, page):
    """Each number of each of PAGE's sentences, held to a fact that reads it."""
    for sentence in sentences(page):
        read = []
        for pattern, agrees in FACTS:
            for match in re.finditer(pattern, sentence):
                check(holds(agrees, match), f"{name}: the sentence {sentence!r} says {match.group(0)!r}, which is not so")
                read.append(match.span())
        for number in re.finditer(NUMBERS, sentence):
            check(any(start <= number.start() and number.end() <= end for start, end in read),
                  f"{name}: the sentence {sentence!r} gives {number.group(0)!r}, which no check reads")


def main(path):
    page = open(path, encoding="utf-8").read()
    name = os.path.basename(path)
    check_sentences(name, page)
    for said, fault in FAULTS:
        if check(said in page, f"{name}: a fault's words, {said!r}, are not in it, so the fault cannot be put in"):
            with expecting(True, f"the page's sentences, with {said!r} made {fault!r}"):
                check_sentences(name, page.replace(said, fault, 1))
    finish("page")


if __name__ == "__main__":
    main(sys.argv[1]) if len(sys.argv) == 2 else sys.exit(__doc__)
