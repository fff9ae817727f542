# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the aptrepo kind: the apt repository of every .deb
(tools/kinds/aptrepo.sh).

What it proves:
- Its Release lists each architecture's Packages with its checksum, and
  InRelease and Release.gpg are its text signed by the release key alone.
  Its byteorder.sources names the home's apt/, and as Signed-By the file
  where the README puts KEYS.
  Each Packages lists that architecture's .deb of the release, and the .deb
  in the repository is the release's own.
- Served as the project's home serves it, from a web server on loopback,
  the README's commands, typed in the Debian 12 and 13 roots, put KEYS
  where its byteorder.sources says and add the repository by it, and apt
  installs byteorder from it; the program gives its report.
- apt refuses the repository with one byte changed in its Packages, and
  with one changed in the signature of its InRelease: the install fails,
  and byteorder is not installed.
- The README's removal for apt leaves neither the package, nor the
  repository's entry, nor the key.
- The update: with the previous release's .deb installed (from its own
  repository where it has one, which this release's then takes the place
  of, a week on), the README's update command brings this
  release, as the upgrade proof's steps say.
"""

import os
import re
import shutil
import types

from checking import check, expecting
from checks.licensing import HOMEPAGE
from checks.prompts import answered, check_get_it_typed
from checks.readmes import get_it, readme_blocks
from checks.repositories import (a_week_on, check_refusals, previous_repository, removal, served, signature_middle,
                                 signing_keys)
from checks.roots import in_root, root_folder, root_stubs, SUDO, typed_in_root
from checks.runs import run
from kinds.deb import deb_files, installed_versions, verified
from tables import version
from upgrade import NATIVE, check_upgrade, sides

ENTRY = "etc/apt/sources.list.d/byteorder.sources"
KEYRING = "etc/apt/keyrings/byteorder.asc"
MARKER = "tests/kinds/aptrepo.py runs"


def checks(release, files):
    """The checks of the repository, FILES' one (rows, path): its indexes,
    and apt's install from it on each Debian release that this machine's
    .deb is for."""
    rows, repository = files[0]
    native = [p for p in rows if p.name == NATIVE]
    tasks = [("the apt repository's indexes", lambda: check_indexes(release, repository, rows))]
    return tasks + [(f"the apt repository, by apt on Debian {debian}",
                     lambda d=debian: check_apt(release, repository, native[0], d))
                    for debian in (native[0].debians.split(",") if native else [])]


def check_indexes(release, repository, rows):
    """Release names each architecture's Packages and its checksum; InRelease
    and Release.gpg sign it, by the release key alone; each Packages names
    that architecture's .deb, which is the release's own."""
    stable = os.path.join(repository, "dists", "stable")
    text = open(os.path.join(stable, "Release")).read()
    keyring = release.scratch("apt-keyring.gpg")
    run("sh", "-c", 'gpg --dearmor <"$1" >"$2"', "sh", os.path.join(release.folder, "KEYS"), keyring)
    for signed in ("InRelease", "Release.gpg"):
        arguments = [os.path.join(stable, signed)] + ([os.path.join(stable, "Release")] if signed == "Release.gpg" else [])
        said = run("gpgv", "--keyring", keyring, *arguments)
        check(said.returncode == 0, f"apt/dists/stable/{signed}: gpgv said {said.stderr.strip()!r}")
    sources = dict(re.findall(r"^([\w-]+): (.*)$", open(os.path.join(repository, "byteorder.sources")).read(), re.M))
    wanted = {"Types": "deb", "URIs": HOMEPAGE.rstrip("/") + "/apt/", "Suites": "stable", "Components": "main",
              "Signed-By": readme_blocks(MARKER)[0][0].split()[-1]}
    check(sources == wanted, f"apt/byteorder.sources says {sources}, not {wanted}, where the README puts KEYS")
    clear = run("gpgv", "--keyring", keyring, "--output", "-", os.path.join(stable, "InRelease")).stdout
    check(clear == text, "apt/dists/stable/InRelease does not sign the Release beside it")
    listed = re.search(r"^SHA256:\n((?: .*\n)+)", text, re.M)
    sums = {name: digest for digest, _, name in (line.split() for line in listed[1].splitlines())} if listed else {}
    for platform in rows:
        index = f"main/binary-{platform.debian}/Packages"
        path = os.path.join(stable, index)
        check(os.path.exists(path) and sums.get(index) == run("sha256sum", path).stdout.split()[0],
              f"apt/dists/stable/Release: {index} is {sums.get(index)}, not as the repository holds it")
        fields = dict(re.findall(r"^(\w+): (.*)$", open(path).read() if os.path.exists(path) else "", re.M))
        package = os.path.join(release.folder, release.files[(platform.name, "deb")])
        check(fields.get("Filename") == f"pool/{os.path.basename(package)}" and
              open(os.path.join(repository, fields["Filename"]), "rb").read() == open(package, "rb").read(),
              f"apt/{index} names {fields.get('Filename')}, not the release's {os.path.basename(package)}")


class Apt:
    """apt in the Debian ROOT, for this machine's architecture alone, with
    the release's repository its only source, and its lists and cache in a
    folder of the root (INSIDE, HERE) of their own: as a user's apt, but
    that the root's Debian sources, which no network answers here, are out
    of its view."""

    def __init__(self, root, here, inside, home):
        self.root, self.here, self.inside, self.home = root, here, inside, home
        machine = run("dpkg", "--print-architecture").stdout.strip()
        for folder in ("lists/partial", "cache/archives/partial"):
            os.makedirs(os.path.join(here, folder), exist_ok=True)
        with open(os.path.join(here, "apt.conf"), "w") as config:
            config.write(f'APT::Architectures {{ "{machine}"; }};\nDir::Etc::SourceList "/dev/null";\n'
                         f'Dir::State::Lists "{inside}/lists/";\nDir::Cache "{inside}/cache/";\n')
        self.view = f"APT_CONFIG={inside}/apt.conf"

    def typed(self, line):
        return self.home.enter(typed_in_root(self.root, self.inside, self.view)(line))

    def installed(self):
        return installed_versions(self.root)

    def forget(self):
        """No byteorder, no entry and no lists: as before the README's commands."""
        in_root(self.root, self.view, "apt-get", "purge", "-y", "-q", "byteorder")
        for left in (os.path.join(self.root, ENTRY), os.path.join(self.root, KEYRING), *self.lists()):
            if os.path.lexists(left):
                os.remove(left)

    def lists(self):
        folder = os.path.join(self.here, "lists")
        return [os.path.join(folder, name) for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name))]


def check_apt(release, repository, platform, debian):
    """In the Debian DEBIAN root, with the repository served as the home
    serves it: the README's commands add it and install byteorder, which
    gives its report; a byte changed in the index, or in the signature, is
    refused; and the README's removal leaves nothing."""
    root = release.root(debian)
    trust, add, install, _ = readme_blocks(MARKER)[0]
    with release.held(root), served(release.scratch(f"apt-home-{debian}")) as home, root_folder(root) as (here, inside):
        if not home:
            return
        root_stubs(root, sudo=SUDO)
        apt = Apt(root, here, inside, home)
        home.downloaded(os.path.join(repository, "byteorder.sources"), here)
        shutil.copy(os.path.join(release.folder, "KEYS"), here)
        try:
            home.publish("apt", repository)
            apt.forget()
            if check_get_it_typed(f"{trust} && {add} && {install} && byteorder", apt.typed, platform,
                                  where=f" on Debian {debian}", step_by=answered):
                check(apt.installed() == [f"{version()}-1"],
                      f"apt repository, Debian {debian}: '{install}' left {apt.installed()}")
            check_removal(apt, debian)
            stable = "dists/stable"
            cases = {f"{stable}/main/binary-{platform.debian}/Packages": (b"Package: byteorder", r"Hash Sum mismatch"),
                     f"{stable}/InRelease": (signature_middle(os.path.join(repository, stable, "InRelease")),
                                             r"is not signed|Signed file isn't valid")}
            check_refusals(f"apt repository, Debian {debian}", home, "apt", repository, cases,
                           release.scratch(f"apt-changed-{debian}"), apt.forget,
                           lambda: answered(apt.typed(f"{trust} && {add} && {install}")), apt.installed)
        finally:
            apt.forget()
            os.remove(os.path.join(root, "usr", "local", "bin", "sudo"))


def check_removal(apt, debian):
    """The README's removal for apt, typed: neither the package nor its entry is left."""
    for line in removal("apt"):
        status, said = answered(apt.typed(line))
        check(status == 0, f"README.md: '{line}' on Debian {debian} ended with status {status}: {said[-600:]!r}")
    left = [f for f in (ENTRY, KEYRING) if os.path.lexists(os.path.join(apt.root, f))]
    check(not apt.installed() and not left, f"README.md: apt's removal on Debian {debian} left {apt.installed() or left}")


def update_apt(release, old, new, platform):
    """The update by apt, in the Debian 13 root: the previous release's .deb
    OLD, installed from its own repository as its README typed it where it
    has one, else as its first table typed it; then this release's
    repository NEW added where it was not, and the README's update command."""
    root = release.root("13")
    had = previous_repository(release, "aptrepo")
    package = os.path.join(release.folder, release.files[(NATIVE, "deb")])
    old_side, new_side = sides(release, old, new)
    trust, add, _, update = readme_blocks(MARKER)[0]
    with release.held(root), served(release.scratch("apt-home-update")) as home, root_folder(root) as (here, inside):
        if not home:
            return
        root_stubs(root, sudo=SUDO)
        apt = Apt(root, here, inside, home)
        for file in (old, os.path.join(release.folder, "KEYS")):
            shutil.copy(file, here)
        home.downloaded(os.path.join(new, "byteorder.sources"), here)
        home.publish("apt", had or new)

        def command(readme):
            if readme is None:  # this release's, at the same address as the previous one's
                home.publish("apt", new)
                a_week_on(root, os.path.join(inside, "lists"))
                return f"{update} && byteorder" if had else f"{trust} && {add} && {update} && byteorder"
            if had:
                return " && ".join(readme_blocks(MARKER, readme)[0][:-1] + ["byteorder"])
            return get_it("deb", text=readme)

        tool = types.SimpleNamespace(
            command=command, typed=apt.typed, step_by=answered, names_file=lambda side: side.readme and not had,
            upgrading=rf"Unpacking byteorder \({re.escape(new_side.package)}\) over \({re.escape(old_side.package)}\)",
            listed=apt.installed, verify=lambda: verified(root, package), remove=apt.forget,
            files=lambda file: deb_files(package if file == new else file) + ["/usr/share/doc/byteorder"])
        try:
            apt.forget()
            check_upgrade("apt, by the repository", platform, root, old_side, new_side, tool)
        finally:
            apt.forget()
            os.remove(os.path.join(root, "usr", "local", "bin", "sudo"))


# The upgrade proof's step of this kind (tests/upgrade.py), from the previous release's .deb.
UPGRADES = {"apt upgrade": update_apt}
UPGRADES_FROM = "deb"


def self_test(scratch):
    """The self-test's cases of the repository's index check, in a
    repository made here and signed by a key made here: it passes as made,
    and is refused with its Packages changed after its Release, with its
    .deb not the release's, and with its InRelease signed by another key."""
    with signing_keys(scratch) as keys:

        def made(case, signer="release", package=b"a package", packages=None):
            folder = os.path.join(scratch, case)
            stable = os.path.join(folder, "apt", "dists", "stable")
            os.makedirs(os.path.join(stable, "main", "binary-amd64"))
            os.makedirs(os.path.join(folder, "apt", "pool"))
            for path, data in ((os.path.join(folder, "byteorder_1.0-1_amd64.deb"), b"a package"),
                               (os.path.join(folder, "apt", "pool", "byteorder_1.0-1_amd64.deb"), package)):
                open(path, "wb").write(data)
            with open(os.path.join(folder, "KEYS"), "w") as out:
                out.write(run("gpg", "--batch", "--homedir", keys["release"], "--armor", "--export").stdout)
            with open(os.path.join(folder, "apt", "byteorder.sources"), "w") as out:
                out.write(f"Types: deb\nURIs: {HOMEPAGE.rstrip('/')}/apt/\nSuites: stable\nComponents: main\n"
                          f"Signed-By: {readme_blocks(MARKER)[0][0].split()[-1]}\n")
            index = os.path.join(stable, "main", "binary-amd64", "Packages")
            with open(index, "w") as out:
                out.write("Package: byteorder\nFilename: pool/byteorder_1.0-1_amd64.deb\n")
            digest = run("sha256sum", index).stdout.split()[0]
            with open(os.path.join(stable, "Release"), "w") as out:
                out.write(f"Suite: stable\nSHA256:\n {digest} 40 main/binary-amd64/Packages\n")
            if packages:
                with open(index, "a") as out:
                    out.write(packages)
            gpg = ["gpg", "--batch", "--homedir", keys[signer]]
            run(*gpg, "--clearsign", "-o", os.path.join(stable, "InRelease"), os.path.join(stable, "Release"))
            run(*gpg, "--armor", "--detach-sign", "-o", os.path.join(stable, "Release.gpg"), os.path.join(stable, "Release"))
            release = types.SimpleNamespace(folder=folder, files={(NATIVE, "deb"): "byteorder_1.0-1_amd64.deb"},
                                            scratch=lambda name: os.path.join(folder, name))
            return release, os.path.join(folder, "apt")
        rows = [types.SimpleNamespace(name=NATIVE, debian="amd64")]
        cases = [("as made", False, {}), ("its Packages changed after its Release", True, {"packages": "Version: 0\n"}),
                 ("its .deb not the release's", True, {"package": b"another package"}),
                 ("its InRelease by another key", True, {"signer": "other"})]
        for case, refused, given in cases:
            with expecting(refused, f"the apt repository, {case}"):
                check_indexes(*made(case.replace(" ", "-").replace("'", ""), **given), rows)
