# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the rpm kind: an .rpm of a row's static musl program
(tools/kinds/rpm.sh), proven with rpm itself in an empty root, and with
rpmlint."""

import os
import re

from platforms import ROOT
from release_checks import changed_copy, check, check_static_package, run

# What the package holds, and the folders a system has before it (which its
# filesystem package owns), which an empty root is given as it would be.
FILES = ["/usr/bin/byteorder", "/usr/share/licenses/byteorder", "/usr/share/licenses/byteorder/LICENSE",
         "/usr/share/man/man1/byteorder.1.gz"]
SYSTEM = ["usr/bin", "usr/share/licenses", "usr/share/man/man1"]


def checks(release, files):
    """The checks of the .rpm FILES, (row, path) each, as (name, task)."""
    return [(os.path.basename(path), lambda p=platform, f=path: check_rpm(release, f, p)) for platform, path in files]


def tree(root, skip):
    """Every path under ROOT, but those under SKIP, with its mode and content."""
    found = {}
    for folder, folders, names in os.walk(root):
        folders[:] = [f for f in folders if os.path.join(folder, f) != skip]
        for name in folders + names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = (os.lstat(path).st_mode, None if os.path.isdir(path) else open(path, "rb").read())
    return found


def check_rpm(release, package, platform):
    """The package says the row's architecture, holds FILES and requires
    nothing but rpm's own features; in an empty root that trusts KEYS alone,
    rpm -K says its signature is good and fails on a copy with one byte
    changed, rpm -i installs it (--ignorearch where the architecture is not
    this machine's), its program is the musl tarball's, gives the
    report under qemu on the row's oldest core, and its licence is the
    tarball's; rpm -V finds nothing changed, and rpm -e leaves the root as it
    was; rpmlint finds no error but the static link, which is the point."""
    name = os.path.basename(package)
    scratch = release.scratch(name)
    root, db = os.path.join(scratch, "root"), os.path.join(scratch, "rpmlint")
    for folder in SYSTEM:
        os.makedirs(os.path.join(root, folder))
    # Its database where a system's is (Debian's rpm keeps one in the caller's home).
    rpm = lambda *arguments: run("rpm", "--root", root, "--dbpath", "/var/lib/rpm", *arguments)
    fields = run("rpm", "-qp", "--qf", "%{ARCH} %{NAME}-%{VERSION}-%{RELEASE}\\n", package).stdout.split()
    check(fields[:1] == [platform.rpm], f"{name}: its architecture is {fields[:1]}, not {platform.rpm}")
    listed = run("rpm", "-qpl", package).stdout.split()
    check(listed == FILES, f"{name} holds {listed}")
    requires = run("rpm", "-qp", "--requires", package).stdout.splitlines()
    check(requires and all(r.startswith("rpmlib(") for r in requires), f"{name} requires {requires}")

    check(rpm("--initdb").returncode == 0 and rpm("--import", os.path.join(ROOT, "KEYS")).returncode == 0,
          f"{name}: an empty root's rpm would not take KEYS")
    before = tree(root, os.path.join(root, "var/lib/rpm"))
    verified = rpm("-K", package)
    check(verified.returncode == 0 and verified.stdout.strip().endswith("digests signatures OK"),
          f"{name}: rpm -K with KEYS said {verified.stdout + verified.stderr!r}")
    changed = changed_copy(package, os.path.join(scratch, "changed.rpm"))
    check(rpm("-K", changed).returncode != 0, f"{name}: rpm -K passes a copy changed by one byte")

    installed = rpm("-i", *([] if platform.family == "native" else ["--ignorearch"]), package)
    if not check(installed.returncode == 0, f"{name}: rpm -i said {installed.stdout + installed.stderr!r}"):
        return
    check_static_package(release, package, platform, root, "rpm")
    verified = rpm("-V", "byteorder")
    check(verified.returncode == 0 and not verified.stdout, f"{name}: rpm -V said {verified.stdout!r}")
    erased = rpm("-e", "byteorder")
    after = tree(root, os.path.join(root, "var/lib/rpm"))
    check(erased.returncode == 0 and after == before,
          f"{name}: rpm -e said {erased.stderr!r} and left {sorted(after.keys() - before.keys())}")

    # rpmlint, which checks the signature against an rpm database of its own that trusts KEYS.
    os.makedirs(db)
    run("rpm", "--dbpath", db, "--initdb")
    run("rpm", "--dbpath", db, "--import", os.path.join(ROOT, "KEYS"))
    with open(os.path.join(scratch, ".rpmmacros"), "w") as macros:
        macros.write(f"%_dbpath {db}\n")
    lint = run("rpmlint", "-r", os.path.join(ROOT, "packaging", "byteorder.rpmlintrc"), package,
               env=dict(os.environ, HOME=scratch))
    errors = re.findall(r"^\S+: E: .*$", lint.stdout, re.M)
    check(lint.returncode == 0 and not errors, f"{name}: rpmlint: {errors or lint.stdout[-1000:] + lint.stderr[-500:]}")
