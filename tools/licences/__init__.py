# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What the link put into a program, and what its licences ask: the
licence reader behind tools/linkmap.

- maps: the objects that a link map (GNU ld's, wasm-ld's) names;
- tables: the tables of notices/;
- facts: licence facts, from Debian copyright files and source headers;
- debian: what Debian's package database and archive say;
- processors: each processor's source facts, in one table;
- components/: one reader per component, found by its name in
  notices/sources.txt;
- notices, sbom, softfloat: what tools/linkmap makes of those.

A fault is a Failure, whose message tools/linkmap prints.
"""


class Failure(Exception):
    """What the reader could not do, in a sentence that names the file to mend."""
