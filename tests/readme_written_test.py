#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""`tools/platforms readme --check` refuses each part that it writes, changed
by one line, in a copy of the tree: each table and list that it writes, and
a version in each document that gives one. It must fail, naming the
document, and `tools/platforms readme` must then write the line back. The
copy as it is must pass."""

import glob
import importlib.machinery
import os
import re
import shutil
import subprocess
import tempfile

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from tables import ROOT, version

readme = importlib.machinery.SourceFileLoader("readme", os.path.join(ROOT, "tools", "readme")).load_module()


def middle(lines):
    """The middle one of LINES that says something: no rule of a table, no blank."""
    said = [line for part in lines for line in part.split("\n") if line.strip() and not re.fullmatch(r"[|-]+", line)]
    return said[len(said) // 2]


def cases():
    """(document, the line to change, what the line is), each generated part's."""
    parts = [("doc/downloads.md", readme.download_table(), "the table of every file"),
             ("README.md", readme.get_it_table(), "the table of each system's file"),
             ("README.md", readme.uname_table(), "the table of uname -m"),
             ("README.md", readme.kinds_words(), "the words of each kind"),
             ("doc/proofs.md", readme.proofs(), "the list of what the check proves"),
             ("doc/platforms.md", readme.platform_table(), "the platform table")]
    yield from ((document, middle(lines), what) for document, lines, what in parts)
    for path in ["README.md"] + sorted(os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, "doc", "*.md"))):
        for line in open(os.path.join(ROOT, path)).read().split("\n"):
            if re.search(rf"\b(byteorder[-_]|[Rr]elease ){re.escape(version())}\b", line):
                yield path, line, "a version"
                break


def changed(line):
    """LINE with a word changed, or with another version in place of its own."""
    if version() in line:
        major, minor, _ = version().split(".")
        return line.replace(version(), f"{major}.{int(minor) + 1}.0", 1)
    return re.sub(r"[A-Za-z]{3,}", lambda word: word.group(0) + "ish", line, count=1)


def run(tree, *arguments):
    return subprocess.run([os.path.join(tree, "tools", "platforms"), "readme", *arguments], capture_output=True, text=True)


def main():
    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "tree")
        shutil.copytree(ROOT, tree, symlinks=True, ignore=shutil.ignore_patterns(".git", "build"))
        done = run(tree, "--check")
        check(done.returncode == 0, f"the tree, copied as it is, fails the check: {done.stderr[-1000:]}")
        for document, line, what in cases():
            path = os.path.join(tree, document)
            text = open(path).read()
            lines = text.split("\n")
            if not check(line in lines and line != changed(line),
                         f"{document}: {what}'s line {line!r} is not in it, or cannot be changed"):
                continue
            at = lines.index(line)
            lines[at] = changed(line)
            open(path, "w").write("\n".join(lines))
            done = run(tree, "--check")
            check(done.returncode != 0 and f"readme: {document} is not what" in done.stderr,
                  f"{document}, {what} changed by a line ({lines[at]!r}): the check exited {done.returncode},"
                  f" saying {done.stderr[-500:]!r}")
            written = run(tree)
            check(written.returncode == 0 and open(path).read() == text,
                  f"{document}, {what} changed by a line: tools/platforms readme did not write it back: {written.stderr}")
            open(path, "w").write(text)
    finish("readme written")


if __name__ == "__main__":
    main()
