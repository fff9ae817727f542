# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checkers of the kinds of download, tests/kinds/KIND.py, one a kind,
and the contract that each keeps, as each maker keeps tools/kinds/
contract.bash: tests/checkers_test.py holds every checker to it.

A checker:
- has a docstring whose list after "What it proves:" doc/proofs.md gives;
- defines checks(release, files), which tests/release_test.py calls with
  the kind's files, (row, path) each, and which returns the checker's
  tasks, (name, task) each, that run side by side with the others';
- uses of the release only what RELEASE names;
- imports only Python's own modules and those of IMPORTS;
- may declare UPGRADES, each tool by which its users upgrade, with the
  step that proves it, which tests/upgrade.py runs over the previous
  release's file of the kind;
- may define self_test(scratch), its cases of release_test.py
  --self-test, each check that exists to refuse given a fault to refuse.
So a kind is whole in its maker, its README words and its checker."""

# What tests/release_test.py gives each checker of the release, by name.
RELEASE = {
    "folder": "the release's folder",
    "roots": "the folder of the Debian roots that tools/debian-root made",
    "files": "every row's file of every kind, by (row, kind)",
    "names": "the files that a download's README may name",
    "scratch": "scratch(NAME): a scratch folder of the check's own",
    "project": "project(): the source build's CMake cache, once it is built",
    "root": "root(DEBIAN, COPY): Debian DEBIAN's root, or a copy of it made anew",
    "held": "held(ROOT): a root, held while the check installs into it or runs in it",
    "previous": "the previous release, which the upgrade's checks make once",
}
# The project's modules that a checker may import.
IMPORTS = {"checking", "tables", "checks", "kinds", "page_test", "upgrade"}
