# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What a download's README says, and the README.md of the tree: its blocks of commands, its first
table's rows, the files that it names, and a README's lines and example."""

import os
import re
import subprocess

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, skip
from tables import ROOT, kinds
from report_test import check_report
from checks.runs import run


# A download's README, read in a console or Notepad.
README_COLUMNS = 79


def readme_names(release, files, named, what):
    """The (row, path) of FILES whose file the README's commands of WHAT
    name, NAMED: those commands are checked on it alone. Where this release
    does not hold it, as a release of some rows alone may not, that is a
    skip; where no release makes it, a failure."""
    chosen = [(platform, path) for platform, path in files if os.path.basename(path) == named]
    if not chosen and named in release.files.values():
        skip(f"README.md names {named} in its {what}, which this release does not hold")
    elif not chosen:
        check(False, f"README.md names {named} in its {what}, which no release makes")
    return chosen


def wrong_report(text, platform, newline="\n"):
    """What is wrong with TEXT as PLATFORM's report, its lines ending in
    NEWLINE, or None."""
    config = type("Config", (), {"order": platform.order, "digits": int(platform.digits)})
    try:
        check_report(text, config, newline)
    except AssertionError as error:
        return error
    return None


def check_readme(label, text, newline, names, platform, intro):
    """A download's README: lines of under 80 columns, each ending in NEWLINE,
    each title underlined to its length, every file it names one of NAMES,
    and the example after the line INTRO what PLATFORM's program prints."""
    lines = text.split(newline.encode())
    rules = [(above, rule) for above, rule in zip(lines, lines[1:]) if re.fullmatch(rb"(=+|-+)", rule)]
    check(rules and all(len(above) == len(rule) for above, rule in rules),
          f"{label}: titles and their underlines differ in length: {[r for r in rules if len(r[0]) != len(r[1])]}")
    after = text.decode().split(intro + newline * 2, 1)
    example = after[1].split(newline * 2, 1)[0] if len(after) == 2 else ""
    problem = wrong_report("".join(line[4:] + newline for line in example.split(newline)), platform, newline)
    check(problem is None, f"{label}: its example after {intro!r} is not what the program prints: {problem}")
    check(text.endswith(newline.encode()) and all(b"\r" not in line and b"\n" not in line for line in lines),
          f"{label}: its lines do not all end in {newline!r}")
    long = [line for line in lines if len(line) > README_COLUMNS]
    check(not long, f"{label}: lines over {README_COLUMNS} columns: {long[:3]}")
    # A name ends where no word goes on: byteorder-1.4.1-windows-x86 names no manual page.
    named = set(re.findall(r"\b[A-Za-z][\w.-]*\.(?:exe|txt|zip|tar\.gz|1)(?![\w-])|\bSHA256SUMS\b|\bLICENSE\b",
                           text.decode()))
    check(named <= names, f"{label}: names {sorted(named - names)}, which the download does not hold")
    check(re.search(rb"@[A-Z_]+@", text) is None, f"{label}: a placeholder is left")


def readme_blocks(marker, text=None):
    """The code blocks of README.md (or of its TEXT) after the comment that
    begins with MARKER, up to the next comment or heading: each a list of
    its commands, as a user types them."""
    text = text or open(os.path.join(ROOT, "README.md")).read()
    part = re.split(r"<!--|\n## ", text.split("<!-- " + marker, 1)[1].split("-->", 1)[1], maxsplit=1)[0]
    return [[line.strip() for line in block.splitlines()]
            for block in re.findall(r"^ *```\n(.*?)^ *```$", part, re.M | re.S)]


def get_it_row(kind, text=None):
    """The cells of the README's (or its TEXT's) first table's row that
    KIND's maker gives it: the system, its file and how to install and run
    it."""
    text = text or open(os.path.join(ROOT, "README.md")).read()
    system = kinds()[kind].cells.split(" | ")[0]
    row = re.search(rf"^\| {re.escape(system)} \| ([^|\n]*) \| ([^|\n]*) \|$", text, re.M)
    return (system, *row.groups()) if row else (system, "", "")


def get_it(kind, which=0, text=None):
    """A command of the README's (or its TEXT's) first table, in the row
    that KIND's maker gives it, as a user types it: its cell's first
    command, or WHICH."""
    commands = re.findall(r"`([^`]+)`", get_it_row(kind, text)[2])
    return commands[which] if len(commands) > which else None


def typed_step(command):
    """COMMAND's status and what it said, with its input at an end."""
    done = run(*command, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout + done.stderr
