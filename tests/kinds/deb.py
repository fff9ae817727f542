# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the deb kind: a Debian package (tools/kinds/deb.sh), in a
root of each Debian release it is for, made by tools/debian-root.

What it proves:
- The package says its architecture and a Depends on libc6; or, where the
  row's deb column names another row, it holds that row's static program,
  the same bytes as its musl tarball's, and depends on nothing.
- Its Homepage, Maintainer and changelog's trailer name CONTACT's homepage
  and maintainer.
- lintian -I finds nothing in it, and hardening-check says yes to all it can
  prove of its program.
- In a root of the oldest Debian release it is for, with its architecture
  enabled, apt installs it and, by its Depends, that architecture's libc6.
- The program gives its report in every end-to-end case, under qemu, with
  the root's own libraries; qemu is run by name, as nothing is registered
  with binfmt_misc. A static program does so on each oldest core of the
  row whose program it is: the armhf package's on the first Raspberry Pi's
  ARMv6 (arm1176) too.
- Its manual page shows with man, and its copyright file names what its
  SBOM says is linked.
- A purge leaves nothing of it, and what it brought in is purged too, so
  that the roots stay as they were.
- Where it is for Debian 13 too, the same holds there, with its input at an
  end.
- The README's first table's command installs the package it names, as
  typed, and runs the program, which gives its report.
- Where the archive lists an architecture's libc6 but serves no file of it,
  the check counts a skip that says so by name, as a fact about the archive;
  any other failure to install is a failure.
"""

import gzip
import os
import re
import shutil
import subprocess
import tarfile
import types

from tables import ROOT, platforms, version
from checking import check, skip
from checks.licensing import check_contact, check_contact_cases, check_licence, loaded_components
from checks.prompts import check_get_it_typed
from checks.readmes import get_it, readme_names, typed_step
from checks.roots import in_root, root_folder, root_stubs, SUDO, typed_in_root
from checks.runs import check_code, check_unfit, report_cases, run, UNPROVABLE
from upgrade import check_upgrade, sides


def check_deb_contact(label, package, unpacked):
    """The package names CONTACT's homepage as its Homepage, and its
    maintainer as its Maintainer and in its changelog.Debian's trailer, as
    UNPACKED, where it is unpacked, holds it."""
    said = dict(re.findall(r"^(Maintainer|Homepage): (.*)$", run("dpkg-deb", "-f", package).stdout, re.M))
    with gzip.open(os.path.join(unpacked, "usr", "share", "doc", "byteorder", "changelog.Debian.gz"), "rt") as changelog:
        signed = re.findall(r"^ -- (.*?)  ", changelog.read(), re.M)
    check_contact(label, {"Homepage": said.get("Homepage")},
                  {"Maintainer": said.get("Maintainer"), "changelog.Debian's trailer": "".join(signed)})


def checks(release, files):
    """The checks of the packages FILES, (row, path) each, as (name, task):
    one for each root, and lintian's of them all. Debian 12's root has the
    most packages, which run in two copies of it, one after another in each,
    as apt and dpkg take one at a time."""
    def debians(platform):
        return platform.debians.split(",")
    releases = sorted({r for platform, _ in files for r in debians(platform)}, key=int)
    lanes = [(r, copy, 2 if r == releases[0] else 1) for r in releases for copy in range(2 if r == releases[0] else 1)]
    command = get_it("deb") or ""
    named = readme_names(release, files, command.partition(" && ")[0].split("./")[-1], "first table's Debian command")

    def lane(debian, copy, copies):
        root = release.root(debian, copy)

        def task():
            with release.held(root):
                for platform, path in [f for f in files if debians(f[0])[0] == debian][copy::copies]:
                    if (platform, path) in named:
                        check_get_it_deb(command, path, platform, root, debian)
                    check_deb(release, path, platform, release.scratch(os.path.basename(path)), root, debian)
                for platform, path in [f for f in files if debian in debians(f[0])[1:]][copy::copies]:
                    check_installed(path, platform, platform.debian, deb_files(path), root, debian, ["input-at-end"])
        return (f"the packages on Debian {debian} in {root}", task)
    return [lane(*each) for each in lanes] + [("lintian, on every package", lambda: check_lintian([f for _, f in files]))]


def check_lintian(packages):
    """lintian -I finds nothing in any of PACKAGES: one run reads them all,
    where a run of each spent most of its time starting."""
    lintian = run("lintian", "-I", *packages)
    findings = [line for line in lintian.stdout.splitlines() if re.match(r"[EWI]: ", line)]
    check(lintian.returncode == 0 and not findings, f"lintian: {findings or lintian.stderr}")


def check_get_it_deb(command, package, platform, root, debian):
    """The README's first table's command for Debian, as a user types it,
    in the root of the oldest Debian release the package is for, beside the
    package, with sudo a stand-in that runs its command, and apt seeing the
    package's architecture, as on the user's machine: apt installs it and
    the program gives its report; then the package is purged."""
    folder = os.path.join(root, "tmp", "get-it")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(package, folder)
    root_stubs(root, sudo=SUDO)
    view = apt_view(root, platform.debian)
    try:
        check_get_it_typed(command, typed_in_root(root, "/tmp/get-it", view), platform, where=f" on Debian {debian}")
    finally:
        in_root(root, view, "apt-get", "purge", "-y", "-q", "byteorder")
        os.remove(os.path.join(root, "usr", "local", "bin", "sudo"))
        shutil.rmtree(folder)


def apt_view(root, arch):
    """APT_CONFIG=FILE, in which apt, and the tools that dpkg runs for it,
    see the root's own architecture and ARCH, as on a user's machine, and
    not the others that the root has for other packages: that also spares
    each call a cache of all of their archives. Each view keeps its cache of
    the index in a file of its own, which a purge after an install takes as
    it is (the install builds one anew, for the package it is given)."""
    machine = run("dpkg", "--print-architecture").stdout.strip()
    with open(os.path.join(root, "tmp", f"apt-{arch}.conf"), "w") as config:
        config.write("APT::Architectures {%s };\n" % "".join(f' "{a}";' for a in dict.fromkeys([machine, arch])))
        config.write(f'Dir::Cache::srcpkgcache "/var/cache/apt/srcpkgcache-{arch}.bin";\n')
    return f"APT_CONFIG=/tmp/apt-{arch}.conf"


def deb_files(package):
    contents = run("dpkg-deb", "-c", package).stdout
    return sorted(line.split()[-1].lstrip(".") for line in contents.splitlines() if not line.startswith("d"))


def static_of(platform):
    """The row whose static program PLATFORM's package holds, or None where
    it holds a program linked against libc6."""
    return None if platform.deb == "glibc" else next(p for p in platforms() if p.name == platform.deb)


def check_deb(release, package, platform, scratch, root, debian="12"):
    """A package whole, on the oldest Debian release it is for."""
    arch = platform.debian
    static = static_of(platform)
    files = deb_files(package)
    expected = sorted(["/usr/bin/byteorder", "/usr/share/man/man1/byteorder.1.gz",
                       "/usr/share/doc/byteorder/copyright", "/usr/share/doc/byteorder/changelog.gz",
                       "/usr/share/doc/byteorder/changelog.Debian.gz", "/usr/share/lintian/overrides/byteorder"])
    check(files == expected, f"{arch}: the package holds {files}")
    fields = run("dpkg-deb", "-f", package, "Architecture", "Depends").stdout
    depends = "" if static else r"Depends: libc6 \(>= [0-9.]+\)\n"
    check(re.fullmatch(rf"Architecture: {arch}\n{depends}", fields) is not None, f"{arch}: the package says {fields!r}")

    subprocess.run(["dpkg-deb", "-x", package, scratch], check=True)
    program = os.path.join(scratch, "usr", "bin", "byteorder")
    with open(os.path.join(scratch, "usr", "share", "doc", "byteorder", "copyright")) as copyright:
        # The header's Comment, as its text: its lines less their indent, " ." a blank line.
        lines = copyright.read().splitlines()
        text = "\n".join("" if line == " ." else line[1:] if line.startswith(" ") else line for line in lines)
    check_licence(f"{arch}: its copyright file", text, package, program, project=False)
    check_deb_contact(f"{arch}: the package", package, scratch)
    # What it loads is the libc6 of its architecture, in the Debian release whose root it was read in.
    codename = re.search(r"^VERSION_CODENAME=(\w+)$", open(os.path.join(root, "etc", "os-release")).read(), re.M).group(1)
    loaded = [(c["name"], c["purl"].split("?")[1], c.get("licenses")) for c in loaded_components(package)]
    libc6 = [] if static else [("libc6", f"arch={arch}&distro={codename}", [{"expression": "LGPL-2.1-or-later"}])]
    check(loaded == libc6, f"{arch}: its SBOM says the program loads {loaded}, not {libc6}")
    if platform.triple.startswith("aarch64-"):
        check_code(platform, program)
    if static:
        # Its hardening is its musl tarball's program's, which that tarball's check proves.
        tarball = release.files[static.name, "musl"]
        if os.path.exists(os.path.join(release.folder, tarball)):
            with tarfile.open(os.path.join(release.folder, tarball)) as tar:
                same = tar.extractfile(f"{tarball[:-len('.tar.gz')]}/byteorder").read() == open(program, "rb").read()
            check(same, f"{arch}: its program is not the byteorder of {tarball}")
        else:
            skip(f"{arch}: {tarball} is not in this release, so its program is not compared with that one")
        check_installed(package, platform, arch, files, root, debian)
        return
    report = run("hardening-check", program).stdout.splitlines()[1:]
    unproven = {line.strip() for line in report if ": yes" not in line}
    check({re.sub(r",.*", "", line) for line in unproven} == UNPROVABLE, f"{arch}: hardening-check: {sorted(unproven)}")
    if arch not in ("amd64", "i386"):
        skip(f"{arch}: hardening-check cannot judge its stack clash protection (it has no disassembler"
             " for it) nor its control flow integrity (it looks for x86's CET marks alone)")
    check_installed(package, platform, arch, files, root, debian)


def check_installed(package, platform, arch, files, root, release="12", cases=None):
    """In a Debian root (of RELEASE) with ARCH enabled: apt installs the
    package and, by its Depends, that architecture's libc6; the program gives
    its report in the CASES, run in the root (under the root's qemu, named),
    with the root's own libraries; its manual page shows; and a purge leaves
    nothing of it; then what it brought in is purged too. Where the archive lists ARCH's packages but cannot serve
    them, the check says so, by name, as a fact about the archive."""
    native = arch == run("dpkg", "--print-architecture").stdout.strip()

    def libc6():
        return in_root(root, "dpkg-query", "-W", "-f=${Status}", f"libc6:{arch}").stdout
    view = apt_view(root, arch)

    def apt(*arguments):
        return in_root(root, view, "apt-get", *arguments)

    def packages():
        return set(in_root(root, "dpkg-query", "-W", "-f=${binary:Package} ${db:Status-Abbrev}\n").stdout.split("\n"))
    before = packages()
    static = static_of(platform)
    check(native or libc6() != "install ok installed", f"{arch}: the root has libc6:{arch} before the package")
    shutil.copy(package, os.path.join(root, "tmp"))
    installed = apt("install", "-y", "-q", "--no-install-recommends", f"/tmp/{os.path.basename(package)}")
    said = installed.stdout + installed.stderr
    unserved = re.findall(rf"/([^/_\s]+)_[^/_\s]+_{arch}\.deb\s+404\s+Not Found", said)
    if installed.returncode != 0 and unserved:
        skip(f"Debian {release}: the archive here lists {', '.join(sorted(set(unserved)))} for {arch} but"
             f" serves no file of {'it' if len(set(unserved)) == 1 else 'them'} (404), so the {arch} package cannot"
             f" be proven on Debian {release} here")
        return
    if not check(installed.returncode == 0, f"{arch}: apt could not install it on Debian {release}: {said[-1500:]}"):
        return
    check(static or libc6() == "install ok installed", f"{arch}: installing it on Debian {release} brought no libc6:{arch}")
    # In the root, so that the program's loader and libraries are the root's own.
    in_the_root = [os.path.join(ROOT, "tools", "debian-root"), "in", root]
    if static:
        # On each oldest core of the row whose program it is, as `apt install ./FILE && byteorder` would run it.
        for core in static.cores.split(","):
            report_cases(platform, in_the_root + [platform.emulator, "-cpu", core, "/usr/bin/byteorder"], cases,
                         f" on Debian {release}, on a {core}")
        check_unfit(static, in_the_root + [static.emulator, "/usr/bin/byteorder"])
    else:
        report_cases(platform, in_the_root + ([] if native else [platform.emulator]) + ["/usr/bin/byteorder"], cases,
                     f" on Debian {release}")
        if not native:
            check_unfit(platform, in_the_root + [platform.emulator, "/usr/bin/byteorder"])
    page = in_root(root, "man", "byteorder").stdout.strip().splitlines()
    check(page and "General Commands Manual" in page[0] and page[-1].startswith(f"byteorder {version()}"),
          f"{arch}: man byteorder shows {page[:1]} ... {page[-1:]}")
    purged = apt("purge", "-y", "-q", f"byteorder:{arch}")
    left = [f for f in files + ["/usr/share/doc/byteorder"] if os.path.lexists(root + f)]
    gone = in_root(root, "dpkg-query", "-W", "-f=${Status}", f"byteorder:{arch}").stdout in ("", "unknown ok not-installed")
    check(purged.returncode == 0 and not left and gone, f"{arch}: the purge left {left or purged.stdout[-500:]}")
    # What it brought in goes too, so that the root is as it was for the next
    # check: dpkg's, as apt will not remove the libc6 and libgcc-s1 of another
    # architecture (essential and protected).
    brought = sorted(line.split()[0] for line in packages() - before)
    if brought:
        in_root(root, "dpkg", "--purge", "--force-remove-essential", "--force-remove-protected", "--force-depends", *brought)
    check(packages() == before, f"{arch}: the root keeps {sorted(packages() - before)} after the package's purge")


def installed_versions(root):
    """The versions of byteorder that dpkg holds installed in ROOT."""
    shown = in_root(root, "dpkg-query", "-W", "-f=${Version} ${db:Status-Abbrev}\n", "byteorder").stdout
    return [line.split()[0] for line in shown.splitlines() if line.split()[1:] == ["ii"]]


def verified(root, package):
    """Whether dpkg, in ROOT, finds each of byteorder's files as installed, and they are PACKAGE's."""
    checked = in_root(root, "dpkg", "--verify", "byteorder")
    files = [f for f in in_root(root, "dpkg", "-L", "byteorder").stdout.split() if os.path.isfile(root + f)]
    return checked.returncode == 0 and not checked.stdout and sorted(files) == deb_files(package)


def upgrade_deb(release, old, new, platform):
    """apt, in the Debian 13 root, over the previous release's .deb; then
    piuparts, its install, upgrade and purge test."""
    root = release.root("13")
    old_side, new_side = sides(release, old, new)
    with release.held(root), root_folder(root) as (folder, inside):
        for package in (old, new):
            shutil.copy(package, folder)
        root_stubs(root, sudo=SUDO)
        view = apt_view(root, platform.debian)

        def remove():
            in_root(root, view, "apt-get", "purge", "-y", "-q", "byteorder")
        apt = types.SimpleNamespace(
            command=lambda readme: get_it("deb", text=readme), typed=typed_in_root(root, inside, view), step_by=typed_step,
            upgrading=rf"Unpacking byteorder \({re.escape(new_side.package)}\) over \({re.escape(old_side.package)}\)",
            listed=lambda: installed_versions(root), verify=lambda: verified(root, new), remove=remove,
            files=lambda file: deb_files(file) + ["/usr/share/doc/byteorder"])
        try:
            check_upgrade(".deb by apt", platform, root, old_side, new_side, apt)
        finally:
            remove()
            os.remove(os.path.join(root, "usr", "local", "bin", "sudo"))
        check_piuparts(release, root, view, old, new)


def check_piuparts(release, root, view, old, new):
    """piuparts, in a copy of the Debian ROOT whose apt sees its own
    architecture alone (VIEW), as a user's does, with OLD in a local
    repository: it installs OLD from the repository, upgrades it to NEW and
    purges it. (Its install and purge test of NEW alone is the deb kind's.)"""
    repository = release.scratch("piuparts-repository")
    os.makedirs(repository)
    shutil.copy(old, repository)
    with open(os.path.join(repository, "Packages"), "w") as index:
        subprocess.run(["dpkg-scanpackages", ".", "/dev/null"], cwd=repository, stdout=index,
                       stderr=subprocess.DEVNULL, check=True)
    codename = re.search(r"^VERSION_CODENAME=(\w+)$", open(os.path.join(root, "etc", "os-release")).read(), re.M).group(1)
    tested = run("env", view, "piuparts", "--existing-chroot", root, "--distribution", codename, "--bindmount", repository,
                 "--extra-repo", f"deb [trusted=yes] file://{repository} ./", "--no-eatmydata", "--no-install-purge-test", new)
    passed = "PASS: Installation, upgrade and purging tests." in tested.stdout + tested.stderr
    check(tested.returncode == 0 and passed, f"upgrade, .deb: piuparts said {(tested.stdout + tested.stderr)[-2000:]}")


# The upgrade proof's steps of this kind (tests/upgrade.py): each tool by which its users
# upgrade, and the step that proves it.
UPGRADES = {"apt": upgrade_deb}


def make_deb(folder, homepage, maintainer, signer):
    tree = os.path.join(folder, "tree")
    os.makedirs(os.path.join(tree, "DEBIAN"))
    os.makedirs(os.path.join(tree, "usr", "share", "doc", "byteorder"))
    with open(os.path.join(tree, "DEBIAN", "control"), "w") as control:
        control.write(f"Package: byteorder\nVersion: 1.0-1\nArchitecture: all\nMaintainer: {maintainer}\n"
                      f"Homepage: {homepage}\nDescription: a self-test's package\n")
    with gzip.open(os.path.join(tree, "usr", "share", "doc", "byteorder", "changelog.Debian.gz"), "wt") as changelog:
        changelog.write(f"byteorder (1.0-1) unstable; urgency=medium\n\n  * A self-test.\n\n"
                        f" -- {signer}  Fri, 01 Jan 2027 00:00:00 +0000\n")
    package = os.path.join(folder, "byteorder.deb")
    run("dpkg-deb", "--root-owner-group", "--build", tree, package)
    return package


def self_test(scratch):
    """The self-test's cases of the .deb's checks: its contact check, with
    each of its fields wrong in a package made by dpkg-deb."""
    def case(folder, homepage, maintainer, signer):
        package = make_deb(folder, homepage, maintainer, signer)
        unpacked = os.path.join(folder, "unpacked")
        run("dpkg-deb", "-x", package, unpacked)
        check_deb_contact("a self-test's .deb", package, unpacked)
    check_contact_cases("deb", {"Homepage": "homepage", "Maintainer": "maintainer", "changelog": "signer"}, case, scratch)
