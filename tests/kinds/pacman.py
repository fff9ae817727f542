# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the pacman kind: an Arch Linux package of a row's static
musl program, with its detached signature (tools/kinds/pacman.sh).

What it proves:
- The package holds the program, its manual page, its licence and NEWS alone,
  says the row's architecture and depends on nothing; its url and packager
  are CONTACT's homepage and maintainer.
- pacman, set to SigLevel = Required with a keyring that trusts the release
  key alone, installs it into an empty root, and refuses a changed copy.
- The README's pacman-key commands work as written: the check passes the
  package, and fails on a changed copy and on the package without its .sig.
- Its program, licence and NEWS are those of the row's musl tarball, and the
  program gives its report under qemu on the row's oldest core.
- pacman -Qkk finds nothing changed, and pacman -R leaves nothing but
  pacman's own database.
- In a root of its own that stands for Arch Linux, once the README's
  pacman-key commands have run, the first table's pacman command installs
  the package as typed, its question answered by its default, and the
  program gives its report.
"""

import os
import re
import shutil
import types

from tables import ROOT, version
from checking import check
from checks.licensing import check_contact, check_contact_cases
from checks.prompts import answered, check_get_it_typed
from checks.readmes import get_it, readme_blocks, readme_names
from checks.roots import as_user, in_root, root_folder, root_stubs, SUDO, typed_in_root
from checks.runs import run
from checks.signatures import changed_copy, check_signature_commands
from checks.tarballs import check_static_package
from upgrade import check_upgrade, contents, sides

ENTRIES = [".BUILDINFO", ".MTREE", ".PKGINFO", "usr/", "usr/bin/", "usr/bin/byteorder", "usr/share/", "usr/share/doc/",
           "usr/share/doc/byteorder/", "usr/share/doc/byteorder/NEWS", "usr/share/licenses/", "usr/share/licenses/byteorder/",
           "usr/share/licenses/byteorder/LICENSE", "usr/share/man/", "usr/share/man/man1/", "usr/share/man/man1/byteorder.1.gz"]


def check_pacman_contact(label, package):
    """The package's .PKGINFO names CONTACT's homepage as its url, and its
    maintainer as its packager."""
    fields = dict(re.findall(r"^(\w+) = (.*)$", run("bsdtar", "-xOf", package, ".PKGINFO").stdout, re.M))
    check_contact(label, {"url": fields.get("url")}, {"packager": fields.get("packager")})


def checks(release, files):
    """The checks of the Arch packages FILES, (row, path) each, as (name, task)."""
    signature = readme_blocks("tests/kinds/pacman.py runs")[0][2].split()[-1]
    named = readme_names(release, files, signature.removesuffix(".sig"), "pacman commands")
    command = get_it("pacman") or ""
    typed = readme_names(release, files, command.partition(" && ")[0].split()[-1], "first table's pacman command")
    return [(os.path.basename(path), lambda p=platform, f=path: check_package(release, f, p, (p, f) in named))
            for platform, path in files] + \
        [(f"{os.path.basename(path)} as the first table types it", lambda p=platform, f=path: check_get_it(release, f, p))
         for platform, path in typed]


def check_get_it(release, package, platform):
    """The first table's pacman command, as typed, in a root of Debian 12
    with pacman (tools/debian-root) that stands for Arch Linux, its keyring
    made as Arch's install makes it, and sudo a stand-in that runs its
    command: once the README's pacman-key commands have run, pacman installs
    the package, its question answered by its default (Enter), and the
    program gives its report; then pacman removes it."""
    root = os.path.join(release.roots, "pacman")
    with release.held(root):
        folder = os.path.join(root, "tmp", "get-it")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for file in (package, package + ".sig", os.path.join(release.folder, "KEYS")):
            shutil.copy(file, folder)
        typed = arch_root(root, "/tmp/get-it")
        if not typed:
            stop_agent(root)
            return
        check_get_it_typed(get_it("pacman"), typed, platform, where=" in pacman's root", step_by=answered)
        in_root(root, "pacman", "-R", "--noconfirm", "byteorder")
        stop_agent(root)


def arch_root(root, inside, readme=None):
    """ROOT, the root that stands for Arch Linux, as an install of Arch
    leaves it, whatever an earlier check did, with sudo a stand-in that runs
    its command: no byteorder, and a keyring made by pacman-key --init, then
    trusting the release key by the README's pacman-key commands (README's,
    or this tree's), typed in the root's folder INSIDE. Its /etc/mtab, from
    which pacman learns the free space, names the root alone, as the root
    has no /proc. Returns how a command is typed there, or None where the
    keyring could not be made (a failed check)."""
    root_stubs(root, sudo=SUDO)
    with open(os.path.join(root, "etc", "mtab"), "w") as mounts:
        mounts.write("/dev/root / ext4 rw 0 0\n")
    in_root(root, "pacman", "-R", "--noconfirm", "byteorder")
    shutil.rmtree(os.path.join(root, "etc", "pacman.d", "gnupg"), ignore_errors=True)
    typed = typed_in_root(root, inside)
    lines = ["pacman-key --init"] + readme_blocks("tests/kinds/pacman.py runs", readme)[0][:2]
    made = [(line, run(*typed(line))) for line in lines]
    failed = [(line, done.stdout[-300:] + done.stderr[-300:]) for line, done in made if done.returncode != 0]
    return typed if check(not failed, f"pacman's root: its keyring: {failed}") else None


def stop_agent(root):
    """Ends the gpg-agent that pacman-key started for the keyring of ROOT."""
    in_root(root, "gpgconf", "--homedir", "/etc/pacman.d/gnupg", "--kill", "all")


def check_package(release, package, platform, named):
    """The package holds ENTRIES, says the row's architecture and depends on
    nothing; pacman, with SigLevel = Required and a keyring of its own that
    trusts the release key alone, installs it into an empty root and refuses
    a copy with one byte changed; its program is the musl tarball's and
    gives the report under qemu on the row's oldest core, its licence is the
    tarball's; pacman -Qkk finds nothing changed, and pacman -R leaves
    nothing but pacman's own database."""
    name = os.path.basename(package)
    scratch = release.scratch(name)
    root, keyring = os.path.join(scratch, "root"), os.path.join(scratch, "gnupg")
    entries = run("bsdtar", "-tf", package).stdout.split()
    check(entries == ENTRIES, f"{name} holds {entries}")
    info = run("bsdtar", "-xOf", package, ".PKGINFO").stdout
    fields = dict(re.findall(r"^(\w+) = (.*)$", info, re.M))
    check(fields.get("arch") == platform.pacman and fields.get("pkgver") == f"{version()}-1" and "depend" not in fields,
          f"{name}: its .PKGINFO says {fields}")
    check_pacman_contact(name, package)

    os.makedirs(os.path.join(root, "var/lib/pacman"))
    config = os.path.join(scratch, "pacman.conf")
    with open(config, "w") as conf:
        conf.write(f"[options]\nArchitecture = {platform.pacman}\nSigLevel = Required\nLocalFileSigLevel = Required\n")
    pacman = ["pacman", "--noconfirm", "--config", config, "--root", root, "--dbpath", os.path.join(root, "var/lib/pacman"),
              "--gpgdir", keyring, "--cachedir", os.path.join(scratch, "cache"), "--logfile", os.path.join(scratch, "log"),
              "--hookdir", os.path.join(scratch, "hooks")]
    keys = ["pacman-key", "--config", config, "--gpgdir", keyring]
    # In a GnuPG home of its own: on a machine with none yet, two gpgs that make the user's at once may fail.
    home = os.path.join(scratch, "gpg-home")
    os.makedirs(home, mode=0o700)
    shown = run("gpg", "--with-colons", "--show-keys", os.path.join(ROOT, "KEYS"), env=dict(os.environ, GNUPGHOME=home))
    fingerprint = re.search(r"^fpr:+([0-9A-F]{40}):", shown.stdout, re.M).group(1)
    trusted = [run(*keys, *step) for step in (["--init"], ["--add", os.path.join(ROOT, "KEYS")], ["--lsign-key", fingerprint])]
    if not check(all(t.returncode == 0 for t in trusted), f"{name}: pacman-key: {[t.stderr[-300:] for t in trusted]}"):
        return

    if named:  # in the README's commands
        check_readme_commands(release, package, config, scratch)

    changed = changed_copy(package, os.path.join(scratch, name))
    os.link(package + ".sig", changed + ".sig")
    refused = run(*pacman, "-U", changed)
    check(refused.returncode != 0 and "PGP signature" in refused.stderr,
          f"{name}: pacman took a copy changed by one byte: {refused.stdout + refused.stderr!r}")
    installed = run(*pacman, "-U", package)
    if not check(installed.returncode == 0, f"{name}: pacman -U said {installed.stdout + installed.stderr!r}"):
        return
    check_static_package(release, package, platform, root, "pacman")
    verified = run(*pacman, "-Qkk", "byteorder")
    check(verified.returncode == 0 and re.search(r"\b0 altered files", verified.stdout),
          f"{name}: pacman -Qkk said {verified.stdout + verified.stderr!r}")
    removed = run(*pacman, "-R", "byteorder")
    left = sorted(os.path.relpath(os.path.join(d, f), root) for d, folders, files in os.walk(root)
                  for f in folders + files if not os.path.join(d, f).startswith(os.path.join(root, "var")))
    check(removed.returncode == 0 and not left, f"{name}: pacman -R said {removed.stderr!r} and left {left}")


def check_readme_commands(release, package, config, scratch):
    """The README's commands, as written, for the package they name, with
    pacman-key's keyring one of the check's own, made as a system has it:
    they trust KEYS, and the signature check passes the package with its
    .sig beside it, and fails on a copy changed by one byte and on the
    package without its .sig."""
    commands = readme_blocks("tests/kinds/pacman.py runs")[0][:3]
    name = os.path.basename(package)
    keyring = os.path.join(scratch, "user-gnupg")
    tool = ["pacman-key", "--config", config, "--gpgdir", keyring]
    env = as_user(scratch, **{"pacman-key": tool})
    made = run(*tool, "--init")
    if not check(made.returncode == 0, f"{name}: pacman-key --init said {made.stderr[-300:]!r}"):
        return

    def signature(folder):
        return os.link(package + ".sig", os.path.join(folder, name + ".sig"))
    check_signature_commands(release, scratch, env, commands[:2], commands[2], {
        "signed": lambda folder: (os.link(package, os.path.join(folder, name)), signature(folder)),
        "changed": lambda folder: (changed_copy(package, os.path.join(folder, name)), signature(folder)),
        "unsigned": lambda folder: os.link(package, os.path.join(folder, name))})


# What pacman says as it upgrades byteorder.
UPGRADING = r"upgrading byteorder"


def pacman_versions(root):
    """The versions of byteorder that pacman holds installed in ROOT."""
    shown = in_root(root, "pacman", "-Q", "byteorder")
    return [line.split()[1] for line in shown.stdout.splitlines()] if shown.returncode == 0 else []


def pacman_verified(root, package):
    """Whether pacman, in ROOT, finds byteorder's files as installed, and they are PACKAGE's."""
    checked = in_root(root, "pacman", "-Qkk", "byteorder")
    files = [f for f in in_root(root, "pacman", "-Qlq", "byteorder").stdout.split() if not f.endswith("/")]
    return checked.returncode == 0 and bool(re.search(r"\b0 altered files", checked.stdout)) and \
        sorted(files) == contents(package)


def upgrade_pacman(release, old, new, platform):
    """pacman, in the root that stands for Arch Linux, its keyring made as
    Arch makes it and the README's pacman-key commands then run, over the
    previous release's package."""
    root = os.path.join(release.roots, "pacman")
    old_side, new_side = sides(release, old, new)
    with release.held(root), root_folder(root) as (folder, inside):
        for package in (old, old + ".sig", new, new + ".sig", os.path.join(release.folder, "KEYS")):
            shutil.copy(package, folder)
        type_in = arch_root(root, inside, old_side.readme)
        if not type_in:
            stop_agent(root)
            return

        def remove():
            in_root(root, "pacman", "-R", "--noconfirm", "byteorder")
        pacman = types.SimpleNamespace(
            command=lambda readme: get_it("pacman", text=readme), typed=type_in, step_by=answered,
            upgrading=UPGRADING, listed=lambda: pacman_versions(root), verify=lambda: pacman_verified(root, new),
            remove=remove, files=contents)
        try:
            remove()
            check_upgrade("pacman", platform, root, old_side, new_side, pacman)
        finally:
            remove()
            stop_agent(root)


# The upgrade proof's steps of this kind (tests/upgrade.py): each tool by which its users
# upgrade, and the step that proves it.
UPGRADES = {"pacman": upgrade_pacman}


def make_pacman(folder, homepage, maintainer, _):
    with open(os.path.join(folder, ".PKGINFO"), "w") as info:
        info.write(f"pkgname = byteorder\npkgver = 1.0-1\nurl = {homepage}\npackager = {maintainer}\narch = any\n")
    package = os.path.join(folder, "byteorder-1.0-1-any.pkg.tar.zst")
    run("bsdtar", "--zstd", "-cf", package, "-C", folder, ".PKGINFO")
    return package


def self_test(scratch):
    """The self-test's cases of the Arch package's checks: its contact check,
    with each of its fields wrong in a package made by bsdtar."""
    check_contact_cases("pacman", {"url": "homepage", "packager": "maintainer"},
                        lambda *made: check_pacman_contact("a self-test's Arch package", make_pacman(*made)), scratch)
