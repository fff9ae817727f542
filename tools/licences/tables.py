# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The tables of notices/: where each linked object's source lies
(sources.txt), what each licence asks (licences.txt), and the written
offer of a source (offer.txt); and the project's home and e-mail address
(CONTACT), to which the offer sends its requests."""

import functools
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOTICES = os.path.join(ROOT, "notices")


@functools.lru_cache(maxsize=None)
def table(file):
    """The rows of a table in notices/: its lines that are not comments, split into fields."""
    with open(os.path.join(NOTICES, file)) as rows:
        return [line.split() for line in rows if line.strip() and not line.startswith("#")]


@functools.lru_cache(maxsize=None)
def terms():
    """Per licence: its SPDX expression, where its text is, if a program must
    carry it, and whether the library's source must go with the program."""
    rows = {}
    for line in open(os.path.join(NOTICES, "licences.txt")):
        if line.strip() and not line.startswith("#"):
            licence, spdx, text, source = re.split(r"\s{2,}", line.strip())
            rows[licence] = (spdx, None if text == "-" else text, source == "source")
    return rows


def offer_text():
    """notices/offer.txt, less its comments."""
    return "".join(line for line in open(os.path.join(NOTICES, "offer.txt")) if not line.startswith("#"))


@functools.lru_cache(maxsize=None)
def contact():
    """The project's settings in CONTACT, by name: its homepage and its email."""
    with open(os.path.join(ROOT, "CONTACT")) as settings:
        return dict(line.split() for line in settings if line.strip() and not line.startswith("#"))
