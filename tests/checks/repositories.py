# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The release's repositories at a home of the check's own: a web server on loopback alone, in a
network namespace of its own, that serves each repository folder as the project's home would; the
commands that run in that namespace; and a repository's file as a user downloads it from there."""

import contextlib
import os
import re
import shutil
import subprocess
import time

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check
from tables import ROOT
from checks.licensing import HOMEPAGE
from checks.runs import run
from checks.signatures import changed_copy

PORT = 8080
SERVE = 'ip link set lo up && exec python3 -m http.server --bind 127.0.0.1 --directory "$1" "$2"'


class Home:
    """The home that SITE, a folder, stands for, served by the process PID."""

    def __init__(self, site, pid):
        self.site, self.pid = site, pid
        self.address = f"http://127.0.0.1:{PORT}/"

    def enter(self, command):
        """COMMAND, run in the server's network namespace, where the home answers and nothing else does."""
        return ["nsenter", f"--target={self.pid}", "--net", "--", *command]

    def publish(self, name, folder):
        """FOLDER, published as the home's NAME/, in place of what was there, as a maker publishes a release."""
        link = os.path.join(self.site, name)
        os.symlink(folder, link + ".new")
        os.replace(link + ".new", link)

    def downloaded(self, path, folder):
        """PATH, a repository's file, as a user downloads it into FOLDER from this home: the project's
        homepage in it is this home's address."""
        text = open(path).read()
        check(HOMEPAGE in text, f"{os.path.basename(path)} does not name the project's home, {HOMEPAGE}")
        copy = os.path.join(folder, os.path.basename(path))
        with open(copy, "w") as out:
            out.write(text.replace(HOMEPAGE.rstrip("/") + "/", self.address))
        return copy


@contextlib.contextmanager
def served(scratch):
    """A Home in SCRATCH, its server running until the block ends."""
    site = os.path.join(scratch, "home")
    os.makedirs(site)
    with open(os.path.join(scratch, "home.log"), "w") as log:
        server = subprocess.Popen(["unshare", "--net", "--", "sh", "-c", SERVE, "sh", site, str(PORT)],
                                  stdout=log, stderr=subprocess.STDOUT)
    home = Home(site, server.pid)
    probe = ["python3", "-c", f"import urllib.request; urllib.request.urlopen({home.address!r})"]
    for _ in range(100):
        if server.poll() is not None or run(*home.enter(probe)).returncode == 0:
            break
        time.sleep(0.1)
    try:
        if check(server.poll() is None, f"the check's home did not start: {open(os.path.join(scratch, 'home.log')).read()}"):
            yield home
        else:
            yield None
    finally:
        server.terminate()
        server.wait()


def tampered(folder, file, scratch, within=None):
    """A copy of the repository FOLDER in SCRATCH, with one bit of its FILE changed (of WITHIN's first
    byte, if given): the copy, or None where FILE does not hold WITHIN (a failed check)."""
    copy = os.path.join(scratch, f"{os.path.basename(folder)}-{file.replace('/', '-')}-changed")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(folder, copy, symlinks=True)
    os.remove(os.path.join(copy, file))
    return copy if changed_copy(os.path.join(folder, file), os.path.join(copy, file), within) else None


def removal(tool):
    """The commands of the README's removal by TOOL: those of its line in the list under "Remove it"
    (each a quoted text that begins with sudo, or with the tool's name)."""
    text = open(os.path.join(ROOT, "README.md")).read().split("\n## Remove it\n", 1)[-1].split("\n## ", 1)[0]
    line = re.search(rf"^- {re.escape(tool)}: (.*(?:\n  .*)*)", text, re.M)
    check(line, f"README.md: its removal list has no line for {tool}")
    quoted = re.findall(r"`([^`]+)`", " ".join(line[1].split())) if line else []
    return [said for said in quoted if said.split()[0] in ("sudo", tool.lower())]


def a_week_on(root, *folders):
    """ROOT's FOLDERS as a week after the tool read the previous release's repository there: each
    file's time a week earlier. So the tool's cache has expired, and what the home serves is newer
    than what it holds, as when the next release is published."""
    week = time.time() - 7 * 24 * 3600
    for folder in folders:
        for top, names, files in os.walk(os.path.join(root, folder.lstrip("/"))):
            for name in names + files:
                os.utime(os.path.join(top, name), (week, week), follow_symlinks=False)


def previous_repository(release, kind):
    """The previous release's repository of KIND, a folder, where it has one; else None."""
    folder = release.previous.files.get(("-", kind))
    return folder if folder and os.path.isdir(folder) else None


@contextlib.contextmanager
def signing_keys(scratch):
    """Two OpenPGP keys made in SCRATCH for a self-test, "release" and "other": each one's GnuPG home,
    by its name. Their agents end with the block."""
    keys = {}
    for name in ("release", "other"):
        home = keys[name] = os.path.join(scratch, f"gnupg-{name}")
        os.makedirs(home, mode=0o700)
        run("gpg", "--batch", "--homedir", home, "--passphrase", "", "--quick-gen-key", f"{name} <{name}@byteorder.invalid>",
            "ed25519", "sign", "never")
    try:
        yield keys
    finally:
        for home in keys.values():
            run("gpgconf", "--homedir", home, "--kill", "all")


def signature_middle(path):
    """Eight bytes from the middle of the armored OpenPGP signature in PATH, for a changed copy to change."""
    armored = open(path, "rb").read().split(b"-----BEGIN PGP SIGNATURE-----")[-1]
    return armored[len(armored) // 2:][:8]


def check_refusals(label, home, name, repository, cases, scratch, reset, attempt, installed):
    """The repository's refusals: for each of CASES, a file of the repository and (the bytes whose
    first one to change, or None for its middle one; what the tool must say of it), the repository
    with that byte changed is published as the home's NAME/; once RESET, ATTEMPT() (the README's
    install, as typed: its status and what it said) must end with a status of its own (no question
    left until the time ran out), say it, and leave no byteorder (INSTALLED())."""
    for file, (within, reason) in cases.items():
        changed = tampered(repository, file, scratch, within)
        if not changed:
            continue
        home.publish(name, changed)
        reset()
        status, said = attempt()
        check(status > 0 and re.search(reason, said) and not installed(),
              f"{label}: with a byte of {file} changed, not refused for it ({reason}): the install ended with status"
              f" {status} and left {installed()}: {said[-800:]!r}")
