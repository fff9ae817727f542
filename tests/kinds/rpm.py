# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the rpm kind: an .rpm of a row's static musl program
(tools/kinds/rpm.sh).

What it proves:
- The package says the row's architecture, holds the program, its manual
  page, its licence and NEWS, and requires nothing but rpm's own features.
- It records no compiler flags nor build platform, and its description
  names all three verdicts. Its URL, Packager and changelog name CONTACT's
  homepage and maintainer.
- In an empty root that trusts KEYS alone, rpm -K says its signature is
  good, and fails on a copy with one byte changed.
- The README's commands work as written: the signature check passes the
  package, and fails on an unsigned copy and on a changed one.
- zypper, in a root of its own, installs the package as the README's first
  table types it, each of its questions answered by its default (Enter),
  once rpm has taken KEYS; it refuses an unsigned copy so answered.
- dnf, in a root of its own, installs it as that table types it, its one
  question answered yes, and the program gives its report.
- rpm -i installs it; its program, licence and NEWS are the musl tarball's, and
  the program gives its report under qemu on the row's oldest core.
- rpm -V finds nothing changed, and rpm -e leaves the root as it was.
- rpmlint finds no error but the static link, which is the point.
- The README's rule for ARCH, read with the /etc/rpm/platform that Fedora
  and openSUSE hold on each architecture, names the release's own .rpm.
"""

import functools
import os
import re
import shutil
import types

from tables import ROOT
from checking import check
from checks.licensing import check_contact_cases, check_rpm_contact
from checks.prompts import answered, check_get_it_typed
from checks.readmes import get_it, get_it_row, readme_blocks, readme_names
from checks.roots import as_user, in_root, root_folder, root_stubs, SUDO, typed_in_root
from checks.runs import run
from checks.signatures import changed_copy, check_rpm_signature, check_signature_commands
from checks.tarballs import check_static_package
from upgrade import check_upgrade, contents, sides

# What the package holds, and the folders a system has before it (which its
# filesystem package owns), which an empty root is given as it would be.
FILES = ["/usr/bin/byteorder", "/usr/share/doc/byteorder", "/usr/share/doc/byteorder/NEWS", "/usr/share/licenses/byteorder",
         "/usr/share/licenses/byteorder/LICENSE", "/usr/share/man/man1/byteorder.1.gz"]
SYSTEM = ["usr/bin", "usr/share/doc", "usr/share/licenses", "usr/share/man/man1"]


def checks(release, files):
    """The checks of the .rpm FILES, (row, path) each, as (name, task)."""
    named = readme_names(release, files, readme_blocks("tests/kinds/rpm.py runs")[0][1].split()[-1], "rpm commands")
    zypper = readme_names(release, files, get_it("rpm", 1).partition(" && ")[0].split("./")[-1], "zypper command")
    dnf = readme_names(release, files, get_it("rpm", 0).partition(" && ")[0].split("./")[-1], "dnf command")
    return [(os.path.basename(path), lambda p=platform, f=path: check_rpm(release, f, p, (p, f) in named))
            for platform, path in files] + \
        [("the README's rule for an .rpm's ARCH", lambda: check_arch_rule(release, files))] + \
        [(f"{os.path.basename(path)} by zypper", lambda p=platform, f=path: check_zypper(release, f, p))
         for platform, path in zypper] + \
        [(f"{os.path.basename(path)} by dnf", lambda p=platform, f=path: check_dnf(release, f, p))
         for platform, path in dnf]


def check_arch_rule(release, files):
    """The command that the README's first table gives for ARCH prints, on
    each architecture of FILES, with the /etc/rpm/platform that Fedora and
    openSUSE hold there, the ARCH of that architecture's .rpm in the
    release. rpm reads that file alone, so a read-only overlay of /etc, in
    a mount namespace of the check's own, gives it the file."""
    _, named, _ = get_it_row("rpm")
    rule = re.fullmatch(r"`([^`]*ARCH[^`]*)`, ARCH as `([^`]+)` prints it", named)
    if not check(rule, f"README.md: the .rpm's row gives its file as {named!r}, with no command for its ARCH"):
        return
    for platform, package in files:
        for vendor in ("redhat", "suse"):
            given = f"{platform.rpm}-{vendor}-linux" + ("-gnueabi" if platform.rpm.startswith("arm") else "")
            etc = release.scratch(f"rpm-platform-{given}")
            os.makedirs(os.path.join(etc, "rpm"))
            with open(os.path.join(etc, "rpm", "platform"), "w") as platform_file:
                platform_file.write(given + "\n")
            printed = run("unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount -t overlay overlay -o "lowerdir=$1:/etc" /etc && exec sh -c "$2"', "sh", etc, rule[2])
            arch = printed.stdout.strip()
            check(printed.returncode == 0 and rule[1].replace("ARCH", arch) == os.path.basename(package),
                  f"README.md: '{rule[2]}' prints {arch!r} ({printed.stderr.strip()!r}) where /etc/rpm/platform says"
                  f" {given}, so its rule names {rule[1].replace('ARCH', arch)}, not {os.path.basename(package)}")


def tree(root, skip):
    """Every path under ROOT, but those under SKIP, with its mode and content."""
    found = {}
    for folder, folders, names in os.walk(root):
        folders[:] = [f for f in folders if os.path.join(folder, f) != skip]
        for name in folders + names:
            path = os.path.join(folder, name)
            content = None if os.path.isdir(path) else open(path, "rb").read()
            found[os.path.relpath(path, root)] = (os.lstat(path).st_mode, content)
    return found


def check_rpm(release, package, platform, named):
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

    def rpm(*arguments):
        return run("rpm", "--root", root, "--dbpath", "/var/lib/rpm", *arguments)
    fields = run("rpm", "-qp", "--qf", "%{ARCH} %{NAME}-%{VERSION}-%{RELEASE}\\n", package).stdout.split()
    check(fields[:1] == [platform.rpm], f"{name}: its architecture is {fields[:1]}, not {platform.rpm}")
    listed = run("rpm", "-qpl", package).stdout.split()
    check(listed == FILES, f"{name} holds {listed}")
    # Its fields are true of it: no compiler flags, no build host's platform, the program's three verdicts.
    said = run("rpm", "-qp", "--qf", "%{OPTFLAGS}|%{PLATFORM}|%{DESCRIPTION}", package).stdout.split("|")
    check(said[:2] == ["", ""] and all(v in " ".join(said[2].split()) for v in ("(little-endian)", "(big-endian)", "or neither")),
          f"{name}: its Optflags, Platform and description are {said}")
    check_rpm_contact(package)
    requires = run("rpm", "-qp", "--requires", package).stdout.splitlines()
    check(requires and all(r.startswith("rpmlib(") for r in requires), f"{name} requires {requires}")

    check(rpm("--initdb").returncode == 0 and rpm("--import", os.path.join(ROOT, "KEYS")).returncode == 0,
          f"{name}: an empty root's rpm would not take KEYS")
    before = tree(root, os.path.join(root, "var/lib/rpm"))
    check_rpm_signature(["rpm", "--root", root, "--dbpath", "/var/lib/rpm"], package, scratch)

    if named:  # in the README's commands
        check_readme_commands(release, package, scratch)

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


def check_readme_commands(release, package, scratch):
    """The README's commands, as written, for the .rpm they name: rpm takes
    KEYS, in a home of its own (where Debian's rpm keeps its database), and
    the signature check passes the package and fails on a copy whose
    signature was removed and on one with a byte changed."""
    commands = readme_blocks("tests/kinds/rpm.py runs")[0][:2]
    name = os.path.basename(package)
    home = os.path.join(scratch, "home")
    env = dict(as_user(scratch), HOME=home)
    os.makedirs(home)

    def unsigned(folder):
        shutil.copy(package, folder)
        removed = run("rpmsign", "--delsign", os.path.join(folder, name), env=env)
        check(removed.returncode == 0, f"{name}: rpmsign --delsign said {removed.stderr!r}")
    check_signature_commands(release, scratch, env, commands[:1], commands[1], {
        "signed": lambda folder: os.link(package, os.path.join(folder, name)), "unsigned": unsigned,
        "changed": lambda folder: changed_copy(package, os.path.join(folder, name))},
        good=lambda said: said.stdout.strip().endswith("digests signatures OK"))


def installing(which, tool):
    """The first table's command WHICH of the .rpm's row and its install
    step, where it installs the file by TOOL and then runs the program;
    else (None, None), the failure said."""
    command = get_it("rpm", which)
    install, _, then = command.partition(" && ")
    if check(install.startswith(f"sudo {tool} install ./") and then == "byteorder",
             f"README.md: the {tool} command is {command!r}"):
        return command, install
    return None, None


def check_zypper(release, package, platform):
    """The README's zypper command, as its first table types it, in a root
    of Debian 12 with zypper (tools/debian-root) that stands for openSUSE:
    sudo runs its command, and rpm keeps its database where zypper reads
    it, as openSUSE's does. Once the README's import of KEYS has run, an
    unsigned copy is refused, with its questions answered by their defaults,
    and the package itself is installed and gives its report."""
    name = os.path.basename(package)
    root = os.path.join(release.roots, "zypper")
    with release.held(root):
        command, install = installing(1, "zypper")
        if not command:
            return
        root_stubs(root, sudo=SUDO, rpm=ZYPPER_RPM)
        # As it was before an earlier check of the same root, zypper's cache too.
        in_root(root, "rpm", "-e", "byteorder")
        for folder in ("tmp/zypper", "var/cache/zypp"):
            shutil.rmtree(os.path.join(root, folder), ignore_errors=True)
        folders = {copy: os.path.join(root, "tmp", "zypper", copy) for copy in ("signed", "unsigned")}
        for folder in folders.values():
            os.makedirs(folder)
            shutil.copy(os.path.join(release.folder, "KEYS"), folder)
            shutil.copy(package, folder)
        unsigned = run("rpmsign", "--delsign", os.path.join(folders["unsigned"], name))

        def typed(copy, line):
            return typed_in_root(root, f"/tmp/zypper/{copy}")(line)
        imported = run(*typed("signed", readme_blocks("tests/kinds/rpm.py runs")[0][0]))
        check(unsigned.returncode == 0 and imported.returncode == 0,
              f"{name}: the unsigned copy or the import of KEYS failed: {unsigned.stderr + imported.stderr!r}")
        status, shown = answered(typed("unsigned", install))
        check(status != 0 and "Package is not signed!" in shown and not os.path.lexists(os.path.join(root, "usr/bin/byteorder")),
              f"README.md: '{install}' of an unsigned copy ended with status {status}: {shown[-800:]!r}")
        if check_get_it_typed(command, lambda step: typed("signed", step), platform, where=" by zypper", step_by=answered):
            check(in_root(root, "rpm", "-q", "byteorder").returncode == 0, f"README.md: '{install}' installed no byteorder")


def check_dnf(release, package, platform):
    """The README's dnf command, as its first table types it, in a root of
    Debian 12 with dnf (tools/debian-root) that stands for Fedora, where
    sudo runs its command. dnf's one question, whose default is no, is
    answered yes, as the user who typed the command means; the package is
    installed and gives its report."""
    root = os.path.join(release.roots, "dnf")
    with release.held(root):
        command, install = installing(0, "dnf")
        if not command:
            return
        root_stubs(root, sudo=SUDO)

        def installed():
            return in_root(root, "dnf", "--quiet", "list", "--installed", "byteorder").returncode == 0
        in_root(root, "dnf", "--assumeyes", "--quiet", "remove", "byteorder")  # as before an earlier check of the root
        folder = os.path.join(root, "tmp", "dnf")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        shutil.copy(package, folder)
        if check_get_it_typed(command, typed_in_root(root, "/tmp/dnf"), platform, where=" by dnf",
                              step_by=lambda typed: answered(typed, answer=b"y")):
            check(installed(), f"README.md: '{install}' installed no byteorder")


# Where each root's rpm database lies: dnf's where Debian's rpm library keeps
# it, zypper's where openSUSE's does; so rpm in zypper's root, for zypper and
# for the README's commands.
DATABASES = {"dnf": "/root/.rpmdb", "zypper": "/var/lib/rpm"}
ZYPPER_RPM = 'exec /usr/bin/rpm --dbpath /var/lib/rpm "$@"'
# What each tool says as it upgrades byteorder.
UPGRADING = {"dnf": r"Upgrading:", "zypper": r"The following package is going to be upgraded:"}


def rpm_versions(root, tool):
    """The versions of byteorder installed in the root of TOOL, as its rpm database holds them."""
    shown = run("rpm", "--root", root, "--dbpath", DATABASES[tool], "-q", "--queryformat", "%{VERSION}-%{RELEASE}\n",
                "byteorder")
    return shown.stdout.split() if shown.returncode == 0 else []


def rpm_verified(root, tool, package):
    """Whether rpm, in the root of TOOL, finds byteorder's files as installed, and they are PACKAGE's."""
    rpm = ["rpm", "--root", root, "--dbpath", DATABASES[tool]]
    checked = run(*rpm, "-V", "byteorder")
    return checked.returncode == 0 and sorted(run(*rpm, "-ql", "byteorder").stdout.split()) == contents(package)


def upgrade_rpm(release, old, new, platform, tool):
    """dnf or zypper, in the root that stands for Fedora or openSUSE, over
    the previous release's .rpm; zypper's root takes KEYS first, by the
    README's command then."""
    root = os.path.join(release.roots, tool)
    old_side, new_side = sides(release, old, new)
    with release.held(root), root_folder(root) as (folder, inside):
        stubs = {"sudo": SUDO}
        if tool == "zypper":
            stubs["rpm"] = ZYPPER_RPM
        root_stubs(root, **stubs)
        for package in (old, new, os.path.join(release.folder, "KEYS")):
            shutil.copy(package, folder)
        type_in = typed_in_root(root, inside)
        if tool == "zypper":
            imported = run(*type_in(readme_blocks("tests/kinds/rpm.py runs", old_side.readme)[0][0]))
            check(imported.returncode == 0, f"upgrade, .rpm by zypper: the import of KEYS said {imported.stderr!r}")

        def remove():
            in_root(root, tool, *(["--assumeyes", "remove"] if tool == "dnf" else ["--non-interactive", "remove"]),
                    "byteorder")
        manager = types.SimpleNamespace(
            command=lambda readme: get_it("rpm", {"dnf": 0, "zypper": 1}[tool], readme), typed=type_in,
            step_by=lambda typed: answered(typed, answer=b"y" if tool == "dnf" else b""),
            upgrading=UPGRADING[tool], listed=lambda: rpm_versions(root, tool), verify=lambda: rpm_verified(root, tool, new),
            remove=remove, files=contents)
        try:
            remove()
            check_upgrade(f".rpm by {tool}", platform, root, old_side, new_side, manager)
        finally:
            remove()


# The upgrade proof's steps of this kind (tests/upgrade.py): each tool by which its users
# upgrade, and the step that proves it.
UPGRADES = {tool: functools.partial(upgrade_rpm, tool=tool) for tool in DATABASES}


def make_rpm(folder, homepage, maintainer, signer):
    recipe = os.path.join(folder, "byteorder.rpmbuild")
    with open(recipe, "w") as out:
        out.write(f"Name: byteorder\nVersion: 1.0\nRelease: 1\nSummary: a self-test's package\nLicense: ISC\n"
                  f"URL: {homepage}\nPackager: {maintainer}\nBuildArch: noarch\n%description\nA self-test.\n"
                  f"%files\n%changelog\n* Fri Jan 01 2027 {signer} - 1.0-1\n- A self-test.\n")
    made = run("rpmbuild", "--quiet", "-bb", "--define", f"_topdir {folder}/top", recipe)
    check(made.returncode == 0, f"self-test: rpmbuild could not make an .rpm: {made.stderr[-500:]}")
    return os.path.join(folder, "top", "RPMS", "noarch", "byteorder-1.0-1.noarch.rpm")


def self_test(scratch):
    """The self-test's cases of the .rpm's checks: its contact check, with
    each of its fields wrong in a package made by rpmbuild."""
    check_contact_cases("rpm", {"URL": "homepage", "Packager": "maintainer", "changelog": "signer"},
                        lambda *made: check_rpm_contact(make_rpm(*made)), scratch)
