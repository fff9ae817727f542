# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the pacmanrepo kind: the pacman repository of every Arch
package (tools/kinds/pacmanrepo.sh).

What it proves:
- Each architecture's byteorder.db is signed by the release key alone
  (byteorder.db.sig), and names that architecture's package of the
  release by its file name, checksum and signature; the package and its
  .sig in the repository are the release's own.
- Served as the project's home serves it, from a web server on loopback,
  in the root that stands for Arch Linux: once the README's pacman-key
  commands have run, its lines added to /etc/pacman.conf, the README's
  pacman -Syu installs byteorder from it, its question answered by its
  default, and the program gives its report.
- pacman refuses the repository with one byte changed in byteorder.db,
  and with one changed in its signature: the install fails, and byteorder
  is not installed.
- The README's removal leaves no byteorder.
- The update: with the previous release's package installed (from its own
  repository where it has one, which this release's then takes the place
  of, a week on), the README's pacman -Syu brings this
  release, as the upgrade proof's steps say.
"""

import base64
import os
import re
import shutil
import tarfile
import types

from checking import check, expecting
from checks.prompts import answered, check_get_it_typed
from checks.readmes import get_it, readme_blocks
from checks.repositories import a_week_on, check_refusals, previous_repository, removal, served, signing_keys
from checks.roots import in_root, root_folder
from checks.runs import run
from kinds.pacman import UPGRADING, arch_root, pacman_verified, pacman_versions, stop_agent
from tables import version
from upgrade import NATIVE, check_upgrade, contents, sides

MARKER = "tests/kinds/pacmanrepo.py adds"
# What pacman says of a database whose signature fails.
REFUSAL = r"invalid or corrupted database \(PGP signature\)"


def checks(release, files):
    """The checks of the repository, FILES' one (rows, path): its databases,
    and pacman's install from it, where this machine's row makes a package."""
    rows, repository = files[0]
    native = [p for p in rows if p.name == NATIVE]
    return [("the pacman repository's databases", lambda: check_databases(release, repository, rows))] + \
        [("the pacman repository, by pacman", lambda: check_pacman(release, repository, p)) for p in native]


def check_databases(release, repository, rows):
    """Each architecture's database is signed by the release key, and names
    its package of the release, whose copy and .sig are the release's."""
    keyring = release.scratch("pacman-keyring.gpg")
    run("sh", "-c", 'gpg --dearmor <"$1" >"$2"', "sh", os.path.join(release.folder, "KEYS"), keyring)
    for platform in rows:
        folder = os.path.join(repository, platform.pacman)
        database = os.path.join(folder, "byteorder.db")
        said = run("gpgv", "--keyring", keyring, database + ".sig", database)
        check(said.returncode == 0, f"pacman/{platform.pacman}/byteorder.db.sig: gpgv said {said.stderr.strip()!r}")
        package = os.path.join(release.folder, release.files[(platform.name, "pacman")])
        name = os.path.basename(package)
        with tarfile.open(database) as entries:
            descs = [entries.extractfile(e).read().decode() for e in entries if e.name.endswith("/desc")]
        fields = [dict(re.findall(r"^%(\w+)%\n(.*)$", desc, re.M)) for desc in descs]
        expected = {"FILENAME": name, "SHA256SUM": run("sha256sum", package).stdout.split()[0],
                    "PGPSIG": base64.b64encode(open(package + ".sig", "rb").read()).decode()}
        check([{k: f.get(k) for k in expected} for f in fields] == [expected],
              f"pacman/{platform.pacman}/byteorder.db names {fields}, not the release's {name} alone")
        for file in (name, name + ".sig"):
            copy = os.path.join(folder, file)
            check(os.path.exists(copy) and open(copy, "rb").read() == open(os.path.join(release.folder, file), "rb").read(),
                  f"pacman/{platform.pacman}/{file} is not the release's")


class Pacman:
    """pacman in the root that stands for Arch Linux, its keyring made and the
    README's lines, for the home, added to /etc/pacman.conf."""

    def __init__(self, release, root, here, inside, home):
        self.root, self.home = root, home
        self.conf = os.path.join(root, "etc", "pacman.conf")
        self.original = open(self.conf).read()
        shutil.copy(os.path.join(release.folder, "KEYS"), here)
        self.typed_there = arch_root(root, inside)
        lines = readme_blocks(MARKER)
        self.section = "\n".join(lines[0]) if lines else ""
        self.commands = lines[1] if len(lines) > 1 else []
        check(self.section.startswith("[byteorder]") and len(self.commands) == 2,
              f"README.md: pacman's repository is given as {lines}")

    def add(self):
        with open(self.conf, "w") as conf:
            conf.write(self.original.rstrip("\n") + "\n\n" + self.section.replace(
                self.section.split("Server = ")[-1].split("pacman/")[0], self.home.address) + "\n")

    def typed(self, line):
        return self.home.enter(self.typed_there(line))

    def installed(self):
        return pacman_versions(self.root)

    def forget(self):
        """No byteorder, no section and no database: as before the README's lines."""
        in_root(self.root, "pacman", "-R", "--noconfirm", "byteorder")
        with open(self.conf, "w") as conf:
            conf.write(self.original)
        sync, cache = (os.path.join(self.root, "var", *f) for f in (("lib", "pacman", "sync"), ("cache", "pacman", "pkg")))
        for path in [os.path.join(sync, name) for name in ("byteorder.db", "byteorder.db.sig")] + \
                [os.path.join(cache, name) for name in os.listdir(cache) if name.startswith("byteorder-")]:
            if os.path.exists(path):
                os.remove(path)

    def close(self):
        self.forget()
        stop_agent(self.root)


def check_pacman(release, repository, platform):
    """In the root that stands for Arch Linux, with the repository served as
    the home serves it: the README's lines and pacman -Syu install byteorder,
    which gives its report; a byte changed in the database, or in its
    signature, is refused; and the README's removal leaves no byteorder."""
    root = os.path.join(release.roots, "pacman")
    with release.held(root), served(release.scratch("pacman-home")) as home, root_folder(root) as (here, inside):
        if not home:
            return
        pacman = Pacman(release, root, here, inside, home)
        if not pacman.typed_there or not pacman.commands:
            pacman.close()
            return
        install = pacman.commands[0]
        try:
            home.publish("pacman", repository)
            pacman.forget()
            pacman.add()
            if check_get_it_typed(f"{install} && byteorder", pacman.typed, platform, where=" by pacman", step_by=answered):
                check(pacman.installed() == [f"{version()}-1"], f"pacman repository: '{install}' left {pacman.installed()}")
            for line in removal("pacman"):
                status, said = answered(pacman.typed(line))
                check(status == 0, f"README.md: '{line}' ended with status {status}: {said[-600:]!r}")
            check(not pacman.installed(), f"README.md: pacman's removal left {pacman.installed()}")
            database = f"{platform.pacman}/byteorder.db"
            cases = {file: (None, REFUSAL) for file in (database, database + ".sig")}
            check_refusals("pacman repository", home, "pacman", repository, cases, release.scratch("pacman-changed"),
                           lambda: (pacman.forget(), pacman.add()), lambda: answered(pacman.typed(install)), pacman.installed)
        finally:
            pacman.close()


def update_pacman(release, old, new, platform):
    """The update by pacman: the previous release's package OLD, installed
    from its own repository as its README typed it where it has one, else
    as its first table typed it; then this release's repository NEW added
    where it was not, and the README's pacman -Syu."""
    root = os.path.join(release.roots, "pacman")
    had = previous_repository(release, "pacmanrepo")
    package = os.path.join(release.folder, release.files[(NATIVE, "pacman")])
    old_side, new_side = sides(release, old, new)
    with release.held(root), served(release.scratch("pacman-home-update")) as home, root_folder(root) as (here, inside):
        if not home:
            return
        for file in (old, old + ".sig"):
            shutil.copy(file, here)
        pacman = Pacman(release, root, here, inside, home)
        if not pacman.typed_there or not pacman.commands:
            pacman.close()
            return
        home.publish("pacman", had or new)

        def command(readme):
            if readme is None:  # this release's, at the same address as the previous one's
                home.publish("pacman", new)
                a_week_on(root, "var/lib/pacman/sync")
                if not had:
                    pacman.add()
                return f"{pacman.commands[1]} && byteorder"
            if had:
                pacman.add()
                return f"{readme_blocks(MARKER, readme)[1][0]} && byteorder"
            return get_it("pacman", text=readme)

        manager = types.SimpleNamespace(
            command=command, typed=pacman.typed, step_by=answered, names_file=lambda side: side.readme and not had,
            upgrading=UPGRADING, listed=pacman.installed, verify=lambda: pacman_verified(root, package),
            remove=pacman.forget,
            files=lambda file: contents(package if file == new else file))
        try:
            pacman.forget()
            check_upgrade("pacman, by the repository", platform, root, old_side, new_side, manager)
        finally:
            pacman.close()


# The upgrade proof's step of this kind (tests/upgrade.py), from the previous release's package.
UPGRADES = {"pacman -Syu": update_pacman}
UPGRADES_FROM = "pacman"


def self_test(scratch):
    """The self-test's cases of the repository's database check, in a
    repository made here and signed by a key made here: it passes as made,
    and is refused with a database that names another checksum, one signed
    by another key, and a package's .sig that is not the release's."""
    with signing_keys(scratch) as keys:
        package = "byteorder-1.0-1-x86_64.pkg.tar.zst"

        def made(case, signer="release", checksum=None, signature=b"a signature"):
            folder = os.path.join(scratch, case)
            arch = os.path.join(folder, "pacman", "x86_64")
            os.makedirs(os.path.join(arch, "entries", "byteorder-1.0-1"))
            for where in (folder, arch):
                open(os.path.join(where, package), "wb").write(b"a package")
                open(os.path.join(where, package + ".sig"), "wb").write(b"a signature")
            open(os.path.join(arch, package + ".sig"), "wb").write(signature)
            digest = checksum or run("sha256sum", os.path.join(folder, package)).stdout.split()[0]
            with open(os.path.join(arch, "entries", "byteorder-1.0-1", "desc"), "w") as desc:
                desc.write(f"%FILENAME%\n{package}\n\n%SHA256SUM%\n{digest}\n\n"
                           f"%PGPSIG%\n{base64.b64encode(b'a signature').decode()}\n")
            database = os.path.join(arch, "byteorder.db")
            with tarfile.open(database, "w:gz") as tar:
                tar.add(os.path.join(arch, "entries", "byteorder-1.0-1"), "byteorder-1.0-1")
            with open(os.path.join(folder, "KEYS"), "w") as out:
                out.write(run("gpg", "--batch", "--homedir", keys["release"], "--armor", "--export").stdout)
            run("gpg", "--batch", "--homedir", keys[signer], "--detach-sign", "-o", database + ".sig", database)
            release = types.SimpleNamespace(folder=folder, files={(NATIVE, "pacman"): package},
                                            scratch=lambda name: os.path.join(folder, name))
            return release, os.path.join(folder, "pacman")
        rows = [types.SimpleNamespace(name=NATIVE, pacman="x86_64")]
        cases = [("as made", False, {}), ("its database naming another checksum", True, {"checksum": "0" * 64}),
                 ("its database signed by another key", True, {"signer": "other"}),
                 ("its package's .sig not the release's", True, {"signature": b"another signature"})]
        for case, refused, given in cases:
            with expecting(refused, f"the pacman repository, {case}"):
                check_databases(*made(case.replace(" ", "-").replace("'", ""), **given), rows)
