# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the rpmrepo kind: the dnf and zypper repository of every
.rpm (tools/kinds/rpmrepo.sh).

What it proves:
- repomd.xml.asc signs repodata/repomd.xml by the release key alone; its
  primary lists each .rpm of the release, by its checksum, and the .rpm in
  the repository is the release's own. Its KEYS is the release's.
- Served as the project's home serves it, from a web server on loopback:
  in the root that stands for Fedora, the README's commands add the
  repository by its byteorder.repo and dnf installs byteorder from it,
  its questions answered yes; in the one that stands for openSUSE, once
  rpm has taken KEYS, zypper does, its questions answered by their
  defaults. The program gives its report.
- Each refuses the repository with one byte changed in repomd.xml, and
  with one changed in its signature: the install fails, and byteorder is
  not installed.
- The README's removal for each leaves neither the package nor the
  repository's entry.
- The update: with the previous release's .rpm installed (from its own
  repository where it has one, which this release's then takes the place
  of, a week on), the README's update command of each tool
  brings this release, as the upgrade proof's steps say.
"""

import functools
import gzip
import os
import shutil
import types
import xml.etree.ElementTree as ElementTree

from checking import check, expecting
from checks.prompts import answered, check_get_it_typed
from checks.readmes import get_it, readme_blocks
from checks.repositories import (a_week_on, check_refusals, previous_repository, removal, served, signature_middle,
                                 signing_keys)
from checks.roots import root_folder, root_stubs, SUDO, typed_in_root
from checks.runs import run
from kinds.rpm import DATABASES, UPGRADING, ZYPPER_RPM, rpm_verified, rpm_versions
from tables import ROOT, version
from upgrade import NATIVE, check_upgrade, contents, sides

MARKER = "tests/kinds/rpmrepo.py runs"
# Each tool: its block of the README, where it keeps its entries, its cache,
# the answer to each of its questions, and what it says as it refuses a
# repository whose signature fails.
TOOLS = {
    "dnf": types.SimpleNamespace(block=0, entries="etc/yum.repos.d", caches=["var/cache/dnf", "var/lib/dnf/repos"],
                                 answer=b"y", refusal=r"GPG signature verification error"),
    "zypper": types.SimpleNamespace(block=1, entries="etc/zypp/repos.d", caches=["var/cache/zypp", "var/lib/zypp"],
                                    answer=b"", refusal=r"Signature verification failed for repomd.xml"),
}
PRIMARY = "{http://linux.duke.edu/metadata/common}"


def checks(release, files):
    """The checks of the repository, FILES' one (rows, path): its indexes,
    and the install from it by dnf and by zypper, where this machine's row
    makes an .rpm."""
    rows, repository = files[0]
    native = [p for p in rows if p.name == NATIVE]
    return [("the rpm repository's indexes", lambda: check_indexes(release, repository, rows))] + \
        [(f"the rpm repository, by {tool}", lambda t=tool: check_tool(release, repository, native[0], t))
         for tool in (TOOLS if native else ())]


def check_indexes(release, repository, rows):
    """repomd.xml.asc signs repomd.xml, by the release key alone; primary
    lists each row's .rpm by its checksum, and the repository's copy is the
    release's; KEYS is the release's."""
    keyring = release.scratch("rpm-keyring.gpg")
    run("sh", "-c", 'gpg --dearmor <"$1" >"$2"', "sh", os.path.join(release.folder, "KEYS"), keyring)
    repodata = os.path.join(repository, "repodata")
    said = run("gpgv", "--keyring", keyring, os.path.join(repodata, "repomd.xml.asc"), os.path.join(repodata, "repomd.xml"))
    check(said.returncode == 0, f"rpm/repodata/repomd.xml.asc: gpgv said {said.stderr.strip()!r}")
    check(open(os.path.join(repository, "KEYS"), "rb").read() == open(os.path.join(release.folder, "KEYS"), "rb").read(),
          "rpm/KEYS is not the release's KEYS")
    repomd = ElementTree.parse(os.path.join(repodata, "repomd.xml")).getroot()
    locations = [d.find("{http://linux.duke.edu/metadata/repo}location").get("href") for d in repomd
                 if d.get("type") == "primary"]
    listed = {}
    if check(locations, "rpm/repodata/repomd.xml names no primary"):
        primary = ElementTree.fromstring(gzip.open(os.path.join(repository, locations[0])).read())
        listed = {p.find(f"{PRIMARY}location").get("href"): p.find(f"{PRIMARY}checksum").text for p in primary}
    expected = {}
    for platform in rows:
        package = os.path.join(release.folder, release.files[(platform.name, "rpm")])
        name = os.path.basename(package)
        expected[name] = run("sha256sum", package).stdout.split()[0]
        check(os.path.exists(os.path.join(repository, name)) and
              open(os.path.join(repository, name), "rb").read() == open(package, "rb").read(),
              f"rpm/{name} is not the release's")
    check(listed == expected, f"rpm/repodata's primary lists {listed}, not the release's .rpms {expected}")


class Tool:
    """dnf or zypper (NAME), in its root, with the home serving the repository."""

    def __init__(self, name, root, here, inside, home):
        self.name, self.root, self.inside, self.home = name, root, inside, home
        self.said = TOOLS[name]
        self.block = readme_blocks(MARKER)[0 if name == "dnf" else 1]
        os.makedirs(os.path.join(root, self.said.entries), exist_ok=True)  # as Fedora and openSUSE have it
        stubs = {"sudo": SUDO}
        if name == "zypper":
            stubs["rpm"] = ZYPPER_RPM
        root_stubs(root, **stubs)

    def typed(self, line):
        return self.home.enter(typed_in_root(self.root, self.inside)(line))

    def step(self, typed):
        return answered(typed, answer=self.said.answer)

    def rpm(self, *arguments):
        # From outside: the root that stands for Fedora has dnf's rpm library, but no rpm.
        return run("rpm", "--root", self.root, "--dbpath", DATABASES[self.name], *arguments)

    def installed(self):
        return rpm_versions(self.root, self.name)

    def trust(self):
        """The release key, as the README's rpm section has rpm take it, for zypper."""
        if self.name == "zypper":
            shutil.copy(os.path.join(ROOT, "KEYS"), os.path.join(self.root, self.inside.lstrip("/")))
            status, said = answered(self.typed(readme_blocks("tests/kinds/rpm.py runs")[0][0]))
            check(status == 0, f"rpm repository, zypper: the import of KEYS said {said[-400:]!r}")

    def forget(self):
        """No byteorder, no entry, no cache and no key: as before the README's commands."""
        self.rpm("-e", "byteorder")
        self.rpm("-e", "--allmatches", "gpg-pubkey-5fda7730")
        entry = os.path.join(self.root, self.said.entries, "byteorder.repo")
        if os.path.exists(entry):
            os.remove(entry)
        for cache in self.said.caches:
            shutil.rmtree(os.path.join(self.root, cache), ignore_errors=True)

    def close(self):
        self.forget()
        for stub in ("sudo", "rpm"):
            path = os.path.join(self.root, "usr", "local", "bin", stub)
            if os.path.exists(path):
                os.remove(path)


def check_tool(release, repository, platform, name):
    """In the root that stands for NAME's system, with the repository served
    as the home serves it: the README's commands add it and install
    byteorder, which gives its report; a byte changed in repomd.xml, or in
    its signature, is refused; and the README's removal leaves nothing."""
    root = os.path.join(release.roots, name)
    with release.held(root), served(release.scratch(f"rpm-home-{name}")) as home, root_folder(root) as (here, inside):
        if not home:
            return
        tool = Tool(name, root, here, inside, home)
        add, install, _ = tool.block
        home.downloaded(os.path.join(repository, "byteorder.repo"), here)
        try:
            home.publish("rpm", repository)
            tool.forget()
            tool.trust()
            if check_get_it_typed(f"{add} && {install} && byteorder", tool.typed, platform, where=f" by {name}",
                                  step_by=tool.step):
                check(tool.installed() == [f"{version()}-1"], f"rpm repository, {name}: '{install}' left {tool.installed()}")
            for line in removal(name):
                status, said = tool.step(tool.typed(line))
                # Debian's zypper, in the root that stands for openSUSE, removes the package, then fails
                # to cache the rpm database anew (status 8): openSUSE's does not.
                stand_in = name == "zypper" and status == 8 and "Failed to cache rpm database" in said
                check(status == 0 or stand_in, f"README.md: '{line}' ended with status {status}: {said[-600:]!r}")
            check(not tool.installed() and not os.path.exists(os.path.join(root, tool.said.entries, "byteorder.repo")),
                  f"README.md: the removal by {name} left {tool.installed() or 'the repository entry'}")
            repomd = "repodata/repomd.xml"
            cases = {repomd: (b"<revision>", tool.said.refusal),
                     repomd + ".asc": (signature_middle(os.path.join(repository, repomd + ".asc")), tool.said.refusal)}
            check_refusals(f"rpm repository, {name}", home, "rpm", repository, cases, release.scratch(f"rpm-changed-{name}"),
                           lambda: (tool.forget(), tool.trust()), lambda: tool.step(tool.typed(f"{add} && {install}")),
                           tool.installed)
        finally:
            tool.close()


def update_rpm(release, old, new, platform, name):
    """The update by dnf or zypper (NAME): the previous release's .rpm OLD,
    installed from its own repository as its README typed it where it has
    one, else as its first table typed it; then this release's repository
    NEW added where it was not, and the README's update command."""
    root = os.path.join(release.roots, name)
    had = previous_repository(release, "rpmrepo")
    package = os.path.join(release.folder, release.files[(NATIVE, "rpm")])
    old_side, new_side = sides(release, old, new)
    with release.held(root), served(release.scratch(f"rpm-home-update-{name}")) as home, \
            root_folder(root) as (here, inside):
        if not home:
            return
        tool = Tool(name, root, here, inside, home)
        add, _, update = tool.block
        shutil.copy(old, here)
        home.downloaded(os.path.join(new, "byteorder.repo"), here)
        home.publish("rpm", had or new)

        def command(readme):
            if readme is None:  # this release's, at the same address as the previous one's
                home.publish("rpm", new)
                a_week_on(root, *TOOLS[name].caches)
                return f"{update} && byteorder" if had else f"{add} && {update} && byteorder"
            if had:
                then = readme_blocks(MARKER, readme)[TOOLS[name].block]
                return f"{then[0]} && {then[1]} && byteorder"
            return get_it("rpm", TOOLS[name].block, readme)

        manager = types.SimpleNamespace(
            command=command, typed=tool.typed, step_by=tool.step, names_file=lambda side: side.readme and not had,
            upgrading=UPGRADING[name], listed=tool.installed, verify=lambda: rpm_verified(root, name, package),
            remove=tool.forget,
            files=lambda file: contents(package if file == new else file))
        try:
            tool.forget()
            tool.trust()
            check_upgrade(f"{name}, by the repository", platform, root, old_side, new_side, manager)
        finally:
            tool.close()


# The upgrade proof's steps of this kind (tests/upgrade.py), from the previous release's .rpm.
UPGRADES = {f"{name} {'upgrade' if name == 'dnf' else 'update'}": functools.partial(update_rpm, name=name)
            for name in TOOLS}
UPGRADES_FROM = "rpm"


def self_test(scratch):
    """The self-test's cases of the repository's index check, in a
    repository made here and signed by a key made here: it passes as made,
    and is refused with a primary that names another checksum, a repomd.xml
    signed by another key, and a KEYS that is not the release's."""
    with signing_keys(scratch) as keys:
        package = "byteorder-1.0-1.x86_64.rpm"

        def export(name):
            return run("gpg", "--batch", "--homedir", keys[name], "--armor", "--export").stdout

        def made(case, signer="release", checksum=None, held="release"):
            folder = os.path.join(scratch, case)
            repodata = os.path.join(folder, "rpm", "repodata")
            os.makedirs(repodata)
            for where in (folder, os.path.join(folder, "rpm")):
                open(os.path.join(where, package), "wb").write(b"a package")
            open(os.path.join(folder, "KEYS"), "w").write(export("release"))
            open(os.path.join(folder, "rpm", "KEYS"), "w").write(export(held))
            digest = checksum or run("sha256sum", os.path.join(folder, package)).stdout.split()[0]
            with gzip.open(os.path.join(repodata, "primary.xml.gz"), "wt") as primary:
                primary.write(f'<metadata xmlns="{PRIMARY[1:-1]}"><package type="rpm"><checksum type="sha256">{digest}</checksum>'
                              f'<location href="{package}"/></package></metadata>')
            with open(os.path.join(repodata, "repomd.xml"), "w") as repomd:
                repomd.write('<repomd xmlns="http://linux.duke.edu/metadata/repo"><data type="primary">'
                             '<location href="repodata/primary.xml.gz"/></data></repomd>')
            run("gpg", "--batch", "--homedir", keys[signer], "--armor", "--detach-sign", "-o",
                os.path.join(repodata, "repomd.xml.asc"), os.path.join(repodata, "repomd.xml"))
            release = types.SimpleNamespace(folder=folder, files={(NATIVE, "rpm"): package},
                                            scratch=lambda name: os.path.join(folder, name))
            return release, os.path.join(folder, "rpm")
        rows = [types.SimpleNamespace(name=NATIVE)]
        cases = [("as made", False, {}), ("its primary naming another checksum", True, {"checksum": "0" * 64}),
                 ("its repomd.xml signed by another key", True, {"signer": "other"}),
                 ("its KEYS not the release's", True, {"held": "other"})]
        for case, refused, given in cases:
            with expecting(refused, f"the rpm repository, {case}"):
                check_indexes(*made(case.replace(" ", "-").replace("'", ""), **given), rows)
