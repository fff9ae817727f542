# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The upgrade from the previous release, as each user makes it with their
own tool. The previous release is the last version in VERSION's history
before this one, made from its commit by its own tools, for this machine's
row, and for each row that its table gives an MSI (which tests/kinds/msi.py
installs this release's over).

What it proves:
- This version is later than the previous release's.
- The .deb by apt, the .rpm by dnf and by zypper, and the Arch package by
  pacman, each in the root that stands for its users' system: the previous
  release's package, installed as its README typed it then, gives the
  report.
- This release's, installed over it as the README types it now, gives it
  too, and the tool says that it upgrades.
- The manual page's footer then names this version; the tool lists this
  version alone, and verifies each file as this version's; no file of the
  previous version is left; and the removal leaves nothing.
- piuparts, Debian's own test, installs the previous .deb from a local
  repository, upgrades it to this one and purges it.
- In Debian's Docker, with its classic store, in Docker 26, with
  containerd's, and in podman: the previous release's archive is loaded and
  its image run as its README typed it, then this release's as the README
  types it now. Every store names each platform's image
  byteorder:VERSION-PLATFORM, of both releases, and containerd's also
  each whole index as byteorder:VERSION. With the previous release's
  images removed, this release's still runs; with its own removed by the
  README's removal of every image, the store is empty.
"""

import collections
import importlib
import os
import re
import subprocess
import threading

from tables import ROOT, kinds, platforms, version
from checking import check, skip
from checks.prompts import check_get_it_typed
from checks.runs import run

NATIVE = "linux-x86-64"


def previous_release(tree=ROOT):
    """The commit that set VERSION to the previous release's version, and that
    version: the last in VERSION's history before the TREE's own."""
    own = open(os.path.join(tree, "VERSION")).read().strip()
    for commit in run("git", "log", "--format=%H", "--", "VERSION", cwd=tree).stdout.split():
        said = run("git", "show", f"{commit}:VERSION", cwd=tree).stdout.strip()
        if said != own:
            return commit, said
    return None, None


def later(new, old):
    """Whether version NEW comes after OLD, as numbers, part by part."""
    return [int(p) for p in new.split(".")] > [int(p) for p in old.split(".")]


class Previous:
    """The previous release's files for this machine's row, made from its
    commit with its own tools; its README; and its file of each kind."""

    def __init__(self, release):
        self.commit, self.version = previous_release()
        self.folder = release.scratch("previous")
        self.files, self.readme, self._made, self._guard = {}, "", None, threading.Lock()
        self._roots = release.roots

    def made(self):
        """Whether the previous release is made, making it at the first call."""
        with self._guard:
            if self._made is None:
                self._made = self._make()
            return self._made

    def _make(self):
        if not check(self.commit, "upgrade: VERSION's history holds no earlier version"):
            return False
        clone = os.path.join(self.folder, "byteorder")
        subprocess.run(["git", "clone", "--quiet", "--no-checkout", ROOT, clone], check=True)
        subprocess.run(["git", "-C", clone, "checkout", "--quiet", self.commit], check=True)
        table = platforms(os.path.join(clone, "cmake", "platforms.txt"))
        rows = [NATIVE] + [p.name for p in table if "msi" in p.release.split(",")]
        env = dict(os.environ, BYTEORDER_TRIAL="yes", BYTEORDER_DEBIAN_ROOT=self._roots)
        made = run(os.path.join(clone, "tools", "release"), os.path.join(self.folder, "dist"), *rows, env=env)
        if not check(made.returncode == 0, f"upgrade: release {self.version}, made from {self.commit} by its own tools,"
                     f" failed: {made.stdout[-1500:]}{made.stderr[-1500:]}"):
            return False
        listing = run(os.path.join(clone, "tools", "platforms"), "downloads").stdout.splitlines()
        self.files = {(row, kind): os.path.join(self.folder, "dist", file)
                      for row, kind, file in map(str.split, listing) if row in rows + ["-"]}
        self.readme = open(os.path.join(clone, "README.md")).read()
        print(f"release: the previous release, {self.version}, made from {self.commit} for {' and '.join(rows)}", flush=True)
        return True

    def file(self, kind, row=NATIVE):
        """The previous release's file of KIND for ROW, or None, said as a skip."""
        path = self.files.get((row, kind), self.files.get(("-", kind)))
        if path and os.path.exists(path):
            return path
        skip(f"upgrade: the previous release, {self.version}, has no {kind} for {row}: nothing to upgrade from")
        return None


def checks(release, made):
    """The upgrade's checks, as (name, task), for the kinds of this
    machine's row that MADE, (row, kind, file) each, holds: each tool's step
    that the kind's checker declares (its UPGRADES), over the previous
    release's file of that kind."""
    native = next(p for p in platforms() if p.name == NATIVE)
    files = {kind: os.path.join(release.folder, file) for row, kind, file in made if row in (NATIVE, "-")}
    if "oci" in files and NATIVE not in {row for row, _, _ in made}:
        skip(f"upgrade: the images: this release's archive holds no image of {NATIVE}, which the README's command runs")
        del files["oci"]

    def task(kind, tool, step):
        # A repository's users update from the previous release's package (UPGRADES_FROM).
        upgraded = getattr(importlib.import_module(f"kinds.{kind}"), "UPGRADES_FROM", kind)

        def upgrade():
            if release.previous.made():
                old = release.previous.file(upgraded)
                if old:
                    step(release, old, files[kind], native)
        return (f"the upgrade of the {upgraded} from {release.previous.version}, by {tool}", upgrade)
    return [task(kind, tool, step) for kind in files if kind in kinds()
            for tool, step in getattr(importlib.import_module(f"kinds.{kind}"), "UPGRADES", {}).items()]


# Each side of an upgrade: the release's version, its package's, its file, and
# the README that types its command (None for this tree's own).
Side = collections.namedtuple("Side", "version package file readme")


def sides(release, old, new):
    """The previous release's file OLD and this one's NEW, as two Sides."""
    previous = release.previous
    return (Side(previous.version, f"{previous.version}-1", old, previous.readme), Side(version(), f"{version()}-1", new, None))


def check_later(label, old, new):
    check(later(new.version, old.version),
          f"{label}: this version, {new.version}, is not later than the previous release's {old.version}")


def recording(step_by, said):
    """STEP_BY, which also keeps what each step said in SAID."""
    def step(command):
        status, text = step_by(command)
        said.append(text)
        return status, text
    return step


def footer(page):
    """The last line of the manual page PAGE, as man shows it."""
    shown = run("man", "-l", page, env=dict(os.environ, MANWIDTH="80")).stdout.strip().splitlines()
    return shown[-1].strip() if shown else ""


def check_upgrade(label, platform, root, old, new, tool):
    """The upgrade from the Side OLD to NEW by the TOOL of LABEL, in ROOT:
    tool.command(readme) is the README's command, typed by tool.typed and
    run step by step by tool.step_by; what NEW's install says matches
    tool.upgrading; tool.listed() gives the versions the tool lists,
    tool.verify() whether each installed file is NEW's, by the tool, and
    tool.remove() removes it; tool.files(file) the paths a package installs;
    and tool.names_file(side), if given, whether the side's command names
    its file (a repository's does not)."""
    label = f"upgrade, {label}"
    check_later(label, old, new)

    def install(side):
        command = tool.command(side.readme) or ""
        if getattr(tool, "names_file", lambda _: True)(side):
            check(os.path.basename(side.file) in command, f"{label}: README.md's command {command!r} names no {side.file}")
        said = []
        check_get_it_typed(command, tool.typed, platform, where=f" ({label}, {side.version})",
                           step_by=recording(tool.step_by, said))
        return "".join(said)
    install(old)
    if not check(tool.listed() == [old.package], f"{label}: {old.package}, as README.md typed it then, left {tool.listed()}"):
        return
    said = install(new)
    check(re.search(tool.upgrading, said), f"{label}: the install of {new.package} over {old.package} did not say it"
          f" upgrades ({tool.upgrading}): {said[-1200:]!r}")
    check(tool.listed() == [new.package], f"{label}: over {old.package}, the tool lists {tool.listed()}, not {new.package} alone")
    page = os.path.join(root, "usr/share/man/man1/byteorder.1.gz")
    check(os.path.exists(page) and footer(page).startswith(f"byteorder {new.version}"),
          f"{label}: the manual page's footer is {footer(page) if os.path.exists(page) else 'not there'!r}")
    olds, news = tool.files(old.file), tool.files(new.file)
    stale = [f for f in olds if f not in news and os.path.lexists(root + f)]
    check(tool.verify() and not stale, f"{label}: a file is not this version's, or the previous version's {stale} is left")
    tool.remove()
    left = [f for f in olds + news if os.path.lexists(root + f)]
    check(not tool.listed() and not left, f"{label}: the removal left {tool.listed() or left}")


def contents(package):
    """The files a package holds, by bsdtar, which reads each kind."""
    entries = run("bsdtar", "-tf", package).stdout.split()
    return sorted("/" + e.lstrip("./") for e in entries if e.startswith(("usr/", "./usr/")) and not e.endswith("/"))
