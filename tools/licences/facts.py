# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Licence facts of source files: each as (licence, path, copyright,
text), read from a Debian copyright file in the machine-readable format
(by python3-debian, which is Debian's: /usr/bin/python3 sees it), or from
each file's own opening comment, where the copyright file is not
machine-readable (GCC's and glibc's)."""

import functools
import os
import re

try:
    from debian.copyright import Copyright
except ImportError:
    raise SystemExit("licences: needs Python's debian module: run it with Debian's /usr/bin/python3, after"
                     " tools/install-deps notices, which installs python3-debian")

from . import Failure
from .maps import name
from .tables import terms


@functools.lru_cache(maxsize=None)
def copyright_file(path):
    """A machine-readable Debian copyright file, as python3-debian reads it."""
    with open(path, encoding="utf-8", errors="replace") as text:
        return Copyright(text, strict=False)


def from_copyright_file(copyright, tree, files, obj):
    """Licence facts of FILES (in TREE), read from the Debian copyright file
    COPYRIGHT: the last Files paragraph that matches each, as the format says.
    Where the licence asks that its notice be reproduced and the file's own
    opening comment holds it, the text is the file's own words."""
    read = copyright_file(copyright)
    texts = {p.license.synopsis: p.license.text for p in read.all_license_paragraphs()}
    facts = []
    for path in files:
        stanza = read.find_files_paragraph(path)
        if stanza is None:
            raise Failure(f"{copyright} covers no {path}, the source of {name(obj)}")
        for each in re.split(r" and | or ", stanza.license.synopsis):
            text = stanza.license.text or texts.get(each)
            if text and terms().get(each, (None, None))[1] == "copyright":
                text = own_notice(os.path.join(tree, path), text) or text
            held = "\n".join(line.strip() for line in (stanza.copyright or "").split("\n"))
            facts.append((each, path, held, text))
    return facts


def opening_comments(text):
    """The comments that open a source file, each as its lines less the comment marks."""
    blocks = re.match(r"(?:\s*(?:/\*.*?\*/|(?:(?://|#|;|@).*\n)+))*", text, re.S).group(0)
    for block in re.findall(r"/\*.*?\*/|(?:(?://|#|;|@).*\n)+", blocks, re.S):
        lines = [re.sub(r"^\s*(/\*+|\*+/|\*|//|#|;|@) ?", "", line).rstrip() for line in block.split("\n")]
        yield "\n".join(re.sub(r"\s*\*+/$", "", line) for line in lines).strip("\n")


def own_notice(path, text):
    """The notice that the file at PATH opens with, if it states the licence
    whose text is TEXT (its first sentence, in the file's own words), else None."""
    first = " ".join(text.split()[:8])
    return next((c for c in opening_comments(open(path, errors="replace").read())
                 if "Copyright" in c and first in " ".join(c.split())), None)


# The licences of GCC's and glibc's sources, whose Debian copyright files are
# not machine-readable: the words of a file's own header that state each.
HEADERS = [
    ("GPL-3.0-or-later WITH GCC-exception-3.1",
     ["GNU General Public License", "either version 3", "GCC Runtime Library Exception"]),
    ("LGPL-2.1-or-later WITH AdditionRef-LGPL-link-exception",
     ["GNU Lesser General Public License", "version 2.1 of the License",
      "unlimited permission to link the compiled version of this file"]),
    ("LGPL-2.1-or-later", ["GNU Lesser General Public License", "version 2.1 of the License"]),
    # The licences' own texts, for the files that state none: GCC's runtime
    # exception, under which GCC puts all of libgcc, and glibc's COPYING.LIB,
    # which its README names for every file.
    ("GPL-3.0-or-later WITH GCC-exception-3.1", ["GCC RUNTIME LIBRARY EXCEPTION Version 3.1"]),
    ("LGPL-2.1-or-later", ["GNU LESSER GENERAL PUBLIC LICENSE Version 2.1, February 1999"]),
]


def stated(text):
    """The SPDX expression of the first of HEADERS whose words TEXT holds, or None."""
    words = " ".join(text.split())
    return next((spdx for spdx, says in HEADERS if all(s in words for s in says)), None)


def from_header(tree, files, obj, default=None):
    """Licence facts of FILES, read from each one's opening comment; a file
    that states neither licence nor copyright is under its project's licence,
    the file DEFAULT."""
    facts = []
    for path in files:
        text = open(os.path.join(tree, path), errors="replace").read()
        comment = re.match(r"(?:\s*(?:/\*.*?\*/|(?://|#|;|@).*\n))+", text, re.S)
        header = comment.group(0) if comment else ""
        words = " ".join(re.sub(r"^\s*(/\*|\*/|\*|//|#|;|@)", "", line) for line in header.splitlines())
        licence = stated(words)
        if licence is None and default and "Copyright" not in header and "icense" not in header:
            licence = stated(open(os.path.join(tree, default)).read())
        if licence is None:
            raise Failure(f"the header of {os.path.join(tree, path)}, the source of {name(obj)}, states no licence"
                          " tools/linkmap knows")
        held = "\n".join(" ".join(line.split()) for line in re.findall(r"Copyright \(C\) ([^\n]*)", header))
        facts.append((licence, path, held, None))
    return facts
