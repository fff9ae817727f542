# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What Debian's package database and archive say of the linked objects:
the package that installed a file, the source package it was built from,
and the upstream tarball of a source package."""

import functools
import os
import platform
import re
import subprocess
import urllib.parse

from . import Failure


class Packages:
    """The Debian packages that installed the files asked of: dpkg-query
    reads its whole database at each search, so one search asks of many."""

    def __init__(self, paths=()):
        self.owners = {}  # a path: the package that installed it, or None
        self.ask(paths)

    def ask(self, paths):
        """Which packages installed PATHS (and the files they lead to)."""
        wanted = sorted({p for path in paths for p in (os.path.realpath(path), path)} - self.owners.keys())
        if not wanted:
            return
        found = subprocess.run(["dpkg-query", "-S", *wanted], capture_output=True, text=True)
        for line in found.stdout.splitlines():
            owners, _, path = line.partition(": ")
            if not owners.startswith("diversion "):
                self.owners.setdefault(path, owners.split(", ")[0])
        for path in wanted:
            self.owners.setdefault(path, None)

    def package(self, path):
        """The package that installed PATH: its name, version and architecture."""
        self.ask([path])
        owner = self.owners[os.path.realpath(path)] or self.owners[path]
        if owner is None:
            raise Failure(f"no Debian package installed {path}")
        return installed(owner)


@functools.lru_cache(maxsize=None)
def installed(package):
    """The installed PACKAGE's name, version and architecture."""
    return tuple(subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${Architecture}", package],
                                capture_output=True, text=True, check=True).stdout.split())


def source_package(component, deb):
    """The Debian source package, named as COMPONENT, that the objects of
    the package DEB were built from, as (name, version): DEB's own source, or
    the one its Built-Using names (a cross compiler's libraries)."""
    said = subprocess.run(["dpkg-query", "-W", "-f", "${source:Package}\t${source:Version}\t${Built-Using}", deb],
                          capture_output=True, text=True, check=True).stdout.split("\t")
    version = said[1] if said[0] == component else built_using(said[2]).get(component)
    if not version:
        raise Failure(f"{deb} names no source package {component} that it was built from")
    return component, version


def built_using(field):
    """A Built-Using field's source packages, each with its version."""
    return dict(re.findall(r"([\w.+-]+) \(= ([^)]+)\)", field))


def upstream(source, version):
    """The upstream tarball of Debian's source package SOURCE VERSION, with its SHA-256, as apt's index names it."""
    # From the source indexes alone: where the machine keeps no cache of apt's
    # (as Debian's container images do), one of every binary package too took
    # 1.3 s to build at each call, and a release makes over a hundred.
    said = subprocess.run(["apt-get", "-o", "Acquire::IndexTargets::deb::Packages::DefaultEnabled=false",
                           "source", "--print-uris", "-q", f"{source}={version}"],
                          capture_output=True, text=True).stdout
    return re.findall(r"^'[^']+' (\S+\.orig\.tar\.\w+) \d+ SHA256:(\w+)$", said, re.M)


@functools.lru_cache(maxsize=None)
def read_from(deb, source):
    """GCC's sources are read as Debian's SOURCE-source package holds them:
    upstream's files, which Debian's patches leave as they are. Where the
    package DEB was built from another version of SOURCE, that version's
    upstream tarball must be the same (as apt's index gives both): then the
    note that the notices give, else None; else a failure that names both."""
    built = source_package(source, deb)[1]
    read = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", f"{source}-source"],
                          capture_output=True, text=True, check=True).stdout
    if built == read:
        return None
    tarballs = [upstream(source, version) for version in (built, read)]
    if not tarballs[0] or tarballs[0] != tarballs[1]:
        raise Failure(f"{deb} was built from {source} {built}, whose upstream tarball {tarballs[0] or 'apt does not name'}"
                      f" is not that of {source}-source {read}, from which its notices would be read")
    return (f"The notices of {deb} are read from {source}-source {read}. Its upstream tarball,"
            f" {tarballs[0][0][0]}, is that of {source} {built}, from which {deb} was built.")


def purl(deb, version, arch, release=None):
    """A Debian package's URL: of RELEASE's archive, or else this machine's."""
    quoted = urllib.parse.quote(version, safe="")
    release = release or platform.freedesktop_os_release().get("VERSION_CODENAME", "")
    return f"pkg:deb/debian/{deb}@{quoted}?arch={arch}" + (f"&distro={release}" if release else "")
