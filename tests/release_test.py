#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Checks a release that tools/release made: every file there and listed in
SHA256SUMS and in doc/downloads.md's table of every file, the source archive building
and passing its tests with the README's commands, the SBOMs valid, and
each download as its kind's checker, tests/kinds/KIND.py, says: what it
holds, its README and licence, its program hardened and giving its report
under its emulator, on the oldest cores it claims, in every end-to-end case.
The checks of different downloads run side by side.

The release must be signed: SHA256SUMS and the source by the keys of the
source tree (KEYS, minisign.pub), which the README names, and no file of the
release or of the tree may hold a secret key of BYTEORDER_RELEASE_KEYS. The
checksum and signature commands that the READMEs give are run as written,
the checksum ones with GNU's and BusyBox's sha256sum alike. tools/release
must refuse a CONTACT in a reserved domain, but in a trial.

    release_test.py DIR ROOTS [NAME...]
    release_test.py --source ARCHIVE
    release_test.py --self-test

ROOTS is what tools/debian-root made: the packages are installed, run and
purged in its roots ROOTS/N/install. With NAMEs (rows of cmake/platforms.txt)
it checks what `tools/release DIR NAME...` makes: those rows' files, the
source archive, the checksums and the signatures, and leaves the roots as
it found them, so that it passes again on the same roots. With --source, it
runs the README's two commands in the source archive ARCHIVE, unpacked
beside it, for a later check of a release of that archive to take (see
check_source). With --self-test, it runs the checks' own tests
(release_self_test.py), in seconds.
"""

import concurrent.futures
import contextlib
import importlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import traceback

import tooling  # noqa: F401 (it puts tools/ on the search path)
import upgrade
from checking import check, finish, skip
from checks.runs import released, run
from checks.signatures import changed_copy, check_checksum_command
from tables import ROOT, downloads, kinds, platforms, version


def readme_command(readme, heading):
    """The first line of the first code block under the README's HEADING."""
    block = readme.split(f"## {heading}\n", 1)[1].split("```\n", 2)[1]
    return block.splitlines()[0]


def first_field(document, name, at=""):
    """The JSON pointer of the first field NAME in DOCUMENT, in its order, or None."""
    items = document.items() if isinstance(document, dict) else enumerate(document) if isinstance(document, list) else []
    for key, value in items:
        if key == name:
            return f"{at}/{key}"
        found = first_field(value, name, f"{at}/{key}")
        if found:
            return found
    return None


def broken_sbom(path, broken):
    """BROKEN: the SBOM PATH with its first hash's algorithm named SHA-257,
    and the JSON pointer of that field; or a failed check, where it has none."""
    document = json.load(open(path))
    pointer = first_field(document, "alg")
    if not check(pointer, f"{os.path.basename(path)} names no hash's algorithm, for a broken copy to name wrong"):
        return None
    field = document
    for key in pointer.split("/")[1:-1]:
        field = field[int(key) if isinstance(field, list) else key]
    field["alg"] = "SHA-257"
    json.dump(document, open(broken, "w"))
    return pointer


def check_sboms(folder, sboms, scratch):
    """Every SBOM passes the strict JSON validator of CycloneDX's own
    library, and a copy of each kind's broken in one field fails it, saying
    that field of that file."""
    validator = ["node", os.path.join(ROOT, "tests", "validate_sbom.js")]
    result = run(*validator, *[os.path.join(folder, s) for s in sboms])
    check(result.returncode == 0, f"the SBOMs: {result.stdout[-3000:]}{result.stderr[-1000:]}")
    broken = {os.path.join(scratch, f"broken-{sbom}"): sbom for sbom in sboms}
    pointers = {copy: broken_sbom(os.path.join(folder, sbom), copy) for copy, sbom in broken.items()}
    result = run(*validator, *[copy for copy, pointer in pointers.items() if pointer])
    for copy, pointer in pointers.items():
        said = [line for line in result.stdout.splitlines() if line.startswith(f"sbom: {copy} ")]
        check(not pointer or (result.returncode == 1 and len(said) == 1 and pointer in said[0]),
              f"a copy of {broken[copy]} with the hash at {pointer} named SHA-257 did not fail as such: {said}")


def check_sums(folder, names):
    """SHA256SUMS lists every file, and sha256sum finds each one as listed."""
    with open(os.path.join(folder, "SHA256SUMS")) as sums:
        listed = sorted(line.split()[1] for line in sums)
    check(listed == names, f"SHA256SUMS lists {listed}")
    result = run("sha256sum", "--check", "SHA256SUMS", cwd=folder)
    check(result.returncode == 0, f"sha256sum --check: {result.stdout}{result.stderr}")


HEADINGS = ("Build and run", "Build and test")


def readme_commands(archive, folder):
    """Unpacks the source ARCHIVE in FOLDER, and runs there its README's two
    commands, as it gives them, in order, until one fails; each that passes
    is added to FOLDER/passed. Returns the unpacked tree, and each command
    run with its result."""
    with tarfile.open(archive) as tar:
        tar.extractall(folder)
    tree = os.path.join(folder, os.path.basename(archive)[: -len(".tar.gz")])
    readme = open(os.path.join(tree, "README.md")).read()
    results = []
    for heading in HEADINGS:
        command = readme_command(readme, heading)
        print(f"release: in {tree}: {command}", flush=True)
        results.append((command, run("bash", "-c", command, cwd=tree, stdin=subprocess.DEVNULL)))
        if results[-1][1].returncode != 0:
            break
        with open(os.path.join(folder, "passed"), "a") as passed:
            passed.write(command + "\n")
    return tree, results


def earlier_run(archive, commands):
    """The tree in which `release_test.py --source` ran COMMANDS, the
    README's, and they passed (its file `passed` lists them), where
    BYTEORDER_SOURCE_TESTED names it and it holds this ARCHIVE, byte for
    byte; else None."""
    tested = os.environ.get("BYTEORDER_SOURCE_TESTED", "")
    if not tested:
        return None
    copy, passed = os.path.join(tested, os.path.basename(archive)), os.path.join(tested, "passed")
    if os.path.isfile(passed) and open(passed).read().splitlines() == commands and os.path.isfile(copy) \
            and open(copy, "rb").read() == open(archive, "rb").read():
        print(f"release: the source archive is {copy}, byte for byte, in which the README's commands passed")
        return os.path.join(tested, os.path.basename(archive)[: -len(".tar.gz")])
    print(f"release: {copy} is not this source archive, or the README's commands did not pass there: they run here")
    return None


def check_source(archive, scratch):
    """The source archive holds one folder, in which the README's commands
    build and run the program and pass every test; returns what the build
    says of the project (its CMake cache). Where BYTEORDER_SOURCE_TESTED
    names a folder that holds this archive, byte for byte, and in which
    `release_test.py --source` ran both commands and they passed (its file
    `passed` lists them), that run is this archive's, and the check says
    so; otherwise they run here."""
    prefix = os.path.basename(archive)[: -len(".tar.gz")]
    with tarfile.open(archive) as tar:
        check(all(n == prefix or n.startswith(prefix + "/") for n in tar.getnames()),
              f"{archive} holds files outside {prefix}/")
        modes = {m.name: oct(m.mode) for m in tar.getmembers() if m.mode not in (0o644, 0o755)}
        check(not modes, f"{archive}: entries not 0644 or 0755: {sorted(modes.items())[:5]}")
        readme = tar.extractfile(f"{prefix}/README.md").read().decode()
    commands = [readme_command(readme, heading) for heading in HEADINGS]
    tree = earlier_run(archive, commands)
    if not tree:
        tree, results = readme_commands(archive, scratch)
        for command, result in results:
            check(result.returncode == 0, f"in the source archive, '{command}' failed: {result.stdout[-2000:]}")
    cache = {}
    for line in open(os.path.join(tree, "build", "release", "CMakeCache.txt")):
        match = re.fullmatch(r"(\w+):\w+=(.*)", line.rstrip("\n"))
        if match:
            cache[match.group(1)] = match.group(2)
    return cache


def readme_block(text, marker):
    """The lines of the first code block after MARKER in the README."""
    return text.split(marker, 1)[1].split("```\n", 2)[1].splitlines()


def secret_lines():
    """The lines of the secret keys that only they hold."""
    keys = os.environ.get("BYTEORDER_RELEASE_KEYS", "")
    if not check(os.path.isfile(os.path.join(keys, "minisign.key")),
                 "BYTEORDER_RELEASE_KEYS names no folder of keys: the secret keys cannot be looked for"):
        return []
    armour = open(os.path.join(keys, "openpgp-secret.asc")).read().splitlines()
    lines = [line for line in armour if len(line) >= 16 and not line.startswith(("-----", "=")) and ":" not in line]
    return lines + [open(os.path.join(keys, "minisign.key")).read().splitlines()[1]]


def check_no_secrets(paths):
    """No file of PATHS (files or folders) holds a line of a secret key."""
    secrets = [line.encode() for line in secret_lines()]
    holding = []
    for path in paths:
        for folder, _, files in os.walk(path) if os.path.isdir(path) else [(os.path.dirname(path), [], [os.path.basename(path)])]:
            for name in files:
                file = os.path.join(folder, name)
                if os.path.isfile(file) and not os.path.islink(file):
                    data = open(file, "rb").read()
                    if any(secret in data for secret in secrets):
                        holding.append(file)
    check(secrets and not holding, f"a secret key is in {holding}")


# CONTACT's homepage and email, and what of them lies in a domain reserved
# so that it never answers, which tools/release must refuse.
CONTACTS = [
    ("https://byteorder.example/", "authors@byteorder.example", ["https://byteorder.example/", "authors@byteorder.example"]),
    ("https://byteorder.org/", "authors@mail.byteorder.invalid", ["authors@mail.byteorder.invalid"]),
    ("http://localhost:8080/byteorder/", "authors@byteorder.org", ["http://localhost:8080/byteorder/"]),
    ("https://www.example.com/", "Authors@Byteorder.TEST.", ["https://www.example.com/", "Authors@Byteorder.TEST."]),
    ("https://contest.org/byteorder/", "authors@latest.example.net.org", []),
]


def check_reserved_refused(scratch):
    """tools/release refuses a CONTACT whose homepage or email lies in a
    reserved domain, naming each and CONTACT, before it makes anything; but
    in a trial (BYTEORDER_TRIAL), which it says is one. Its copy runs with
    each CONTACT of CONTACTS in turn, beside no checkout, so that what it
    accepts goes no further than its first look at git."""
    shutil.copytree(os.path.join(ROOT, "tools"), os.path.join(scratch, "tools"))
    environment = {k: v for k, v in os.environ.items() if k != "BYTEORDER_TRIAL"}
    release = [os.path.join(scratch, "tools", "release"), os.path.join(scratch, "dist")]
    for homepage, email, reserved in CONTACTS:
        with open(os.path.join(scratch, "CONTACT"), "w") as contact:
            contact.write(f"# {homepage} and {email}\nhomepage {homepage}\nemail {email}\n")
        said = run(*release, env=environment)
        refused = "set the project's real ones in CONTACT" in said.stderr
        named = all(value in said.stderr for value in reserved)
        check(refused == bool(reserved) and named and not (reserved and os.path.exists(os.path.join(scratch, "build"))),
              f"tools/release, with CONTACT's {homepage} and {email}, said {said.stderr!r}")
        if reserved:
            tried = run(*release, env={**environment, "BYTEORDER_TRIAL": "yes"})
            check("a trial release, never to be published" in tried.stdout and "real ones" not in tried.stderr,
                  f"tools/release's trial, with CONTACT's {homepage} and {email}, said {tried.stdout + tried.stderr!r}")


def check_signatures(folder, archive, scratch, readme, whole=True):
    """SHA256SUMS and the source archive are signed with the public keys of
    the source tree alone, which are those the README names; a copy changed
    by one byte fails each signature; the README's commands say so as
    written, and its checksum command works with BusyBox (on the file it
    names, which a release of some rows alone (WHOLE false) may not have)."""
    os.makedirs(scratch)
    env = dict(os.environ, GNUPGHOME=os.path.join(scratch, "gnupg"))
    os.makedirs(env["GNUPGHOME"], mode=0o700)
    keyring = os.path.join(scratch, "byteorder.gpg")
    with open(os.path.join(ROOT, "KEYS"), "rb") as keys, open(keyring, "wb") as out:
        subprocess.run(["gpg", "--dearmor"], stdin=keys, stdout=out, env=env, check=True)
    named = re.search(r"fingerprint\s+`([0-9A-F ]+)`", readme)
    fingerprint = named.group(1).replace(" ", "") if named else None
    # The fingerprint as a command takes it, in one word, is the same key's.
    spelt = set(re.findall(r"\b[0-9A-F]{40}\b", readme))
    check(fingerprint and spelt <= {fingerprint}, f"the README names keys {sorted(spelt - {fingerprint})} beside {fingerprint}")
    minisign_key = re.search(r"minisign: `(RW[\w+/=]+)`", readme)
    tree_key = open(os.path.join(ROOT, "minisign.pub")).read().splitlines()[1]
    check(minisign_key and minisign_key.group(1) == tree_key, f"the README's minisign key is not minisign.pub's {tree_key}")

    for signed in ("SHA256SUMS", archive):
        result = run("gpgv", "--status-fd", "1", "--keyring", keyring, os.path.join(folder, signed + ".asc"),
                     os.path.join(folder, signed), env=env)
        valid = re.search(r"^\[GNUPG:\] VALIDSIG (\S+)", result.stdout, re.M)
        check(result.returncode == 0 and valid and valid.group(1) == fingerprint,
              f"{signed}.asc: not a good signature by the README's key {fingerprint}: {result.stdout}{result.stderr}")
    minisign = ["minisign", "-V", "-p", os.path.join(ROOT, "minisign.pub")]
    result = run(*minisign, "-m", os.path.join(folder, "SHA256SUMS"), "-x", os.path.join(folder, "SHA256SUMS.minisig"))
    check(result.returncode == 0 and f"Trusted comment: byteorder {version()}\n" in result.stdout,
          f"SHA256SUMS.minisig: {result.stdout}{result.stderr}")

    for signed in ("SHA256SUMS", archive):
        changed = changed_copy(os.path.join(folder, signed), os.path.join(scratch, signed))
        result = run("gpgv", "--keyring", keyring, os.path.join(folder, signed + ".asc"), changed, env=env)
        check(result.returncode != 0, f"{signed}.asc: a copy changed by one byte verifies")
        if signed == "SHA256SUMS":
            result = run(*minisign, "-m", changed, "-x", os.path.join(folder, "SHA256SUMS.minisig"))
            check(result.returncode != 0, "SHA256SUMS.minisig: a copy changed by one byte verifies")

    # The README's commands, as written, where a user has the release's files, its KEYS among them.
    commands = readme_block(readme, "tests/release_test.py runs each command below")
    user = os.path.join(scratch, "user")
    os.makedirs(user)
    for name in os.listdir(folder):
        if os.path.isfile(os.path.join(folder, name)):  # not a repository's folder, which the commands do not read
            shutil.copy(os.path.join(folder, name), user)
    for command in commands:
        if "sha256sum" in command:
            file = re.search(r"' (\S+)\$'", command).group(1)
            if not whole and not os.path.exists(os.path.join(folder, file)):
                continue
            check_checksum_command("README.md", command, os.path.join(scratch, "checksum"), folder, file, scratch)
        else:
            result = run("sh", "-c", command, cwd=user, env=env)
            check(result.returncode == 0, f"README.md: '{command}' said {result.stdout + result.stderr!r}")


class Release:
    """What the checks of the kinds share: the release's folder, the files
    its READMEs may name, each row's file of each kind, a scratch folder of
    each check's own, the source's build, and the Debian roots, each held by
    one check at a time."""

    def __init__(self, folder, roots, names, files, scratch):
        self.folder, self.roots, self.names, self.files, self._scratch = folder, roots, names, files, scratch
        self.source = None  # the build of the source archive, once it is under way
        self.previous = None  # the previous release, made for the upgrade's checks
        self._locks, self._copies, self._guard = {}, [], threading.Lock()

    def scratch(self, name):
        return os.path.join(self._scratch, name)

    def project(self):
        """What the source's build says of the project (its CMake cache)."""
        return self.source.result()

    def root(self, debian, copy=0):
        """ROOTS/DEBIAN/install, or its COPYth copy, made from it anew."""
        root = os.path.join(self.roots, debian, "install")
        if copy:
            root = f"{root}-{copy + 1}"
            subprocess.run(["rm", "-rf", "--one-file-system", root], check=True)
            subprocess.run(["cp", "-a", os.path.join(self.roots, debian, "install"), root], check=True)
            self._copies.append(root)
        return root

    @contextlib.contextmanager
    def held(self, root):
        """ROOT, a root that tools/debian-root made (a path, or a name in
        ROOTS), held by the one check that installs into it or runs in it,
        while the others that use it wait."""
        root = os.path.join(self.roots, root)
        with self._guard:
            lock = self._locks.setdefault(root, threading.Lock())
        with lock:
            yield root

    def close(self):
        for root in self._copies:
            subprocess.run(["rm", "-rf", "--one-file-system", root], check=True)


def main(folder, roots, *only):
    # The checks run commands in folders of their own: each path is whole.
    folder, roots = os.path.abspath(folder), os.path.abspath(roots)
    rows = {p.name: p for p in platforms()}
    unknown = [name for name in only if name not in rows]
    if unknown:
        sys.exit(f"release_test: no platform {', '.join(unknown)} in cmake/platforms.txt")
    listing = downloads()
    chosen = [p for p in rows.values() if not only or p.name in only]

    def makes(kind):
        return [p for p in chosen if kind in p.release.split(",")]
    # A file of the whole release (of row "-") is made when a chosen row is of its kind.
    made = [(row, kind, file) for row, kind, file in listing
            if not only or kind == "source" or (makes(kind) if row == "-" else row in only)]
    present = set(os.listdir(folder))
    source_archive = made[0][2]
    sums = {"SHA256SUMS", "SHA256SUMS.asc", "SHA256SUMS.minisig"}
    keys = {"KEYS", "minisign.pub"}
    # A repository is a folder (its name ends with /), published as it is: its files, and no SBOM.
    repositories = {file for _, _, file in made if file.endswith("/")}
    sboms = {file + ".cdx.json" for _, kind, file in made if kind != "source" and file not in repositories}
    endings = {kind: listed.beside for kind, listed in kinds().items()}
    besides = {file + ending for _, kind, file in made if kind != "source" for ending in endings[kind]}
    held = {os.path.relpath(os.path.join(top, name), folder) for repository in repositories
            for top, _, names in os.walk(os.path.join(folder, repository)) for name in names}
    listed_files = ({file for _, _, file in made} - repositories) | held | sboms | besides | keys
    expected = {file.split("/")[0] for file in listed_files} | sums | {source_archive + ".asc"}
    check(present == expected, f"missing {sorted(expected - present)}, unexpected {sorted(present - expected)}")
    undated = sorted(f for f in present | held if os.stat(os.path.join(folder, f)).st_mtime != released())
    check(not undated, f"{undated} are not dated by the release's time, {released()}")
    check_sums(folder, sorted(listed_files))
    for key in keys:
        check(open(os.path.join(folder, key), "rb").read() == open(os.path.join(ROOT, key), "rb").read(),
              f"the release's {key} is not the source tree's")
    readme = open(os.path.join(ROOT, "README.md")).read()
    every = open(os.path.join(ROOT, "doc", "downloads.md")).read()
    listed = set(re.findall(r"^\| `([^`]+)` \|", every, re.M))
    table = (present - sboms - besides - {r.rstrip("/") for r in repositories}) | repositories | {"FILE.cdx.json"} | \
        {"FILE" + e for beside in endings.values() for e in beside}
    if only:
        skip("doc/downloads.md's table of every file is held to a whole release alone")
    else:
        check(listed == table, f"doc/downloads.md's table of every file lists {sorted(listed - table)} beyond the release,"
              f" and not {sorted(table - listed)}")
    # The files a download's README may name: those of the whole release, though only some rows were made.
    names = ({file for _, _, file in listing} | {file + ".cdx.json" for _, kind, file in listing
                                                 if kind != "source" and not file.endswith("/")}
             | sums | keys)

    def path(file):
        return os.path.join(folder, file)

    def timed(name, task, *arguments):
        """TASK, which says how long it took when it ends."""
        def run_task():
            start = time.monotonic()
            try:
                return task(*arguments)
            finally:
                print(f"release: checked {name} in {time.monotonic() - start:.0f} s", flush=True)
        return pool.submit(run_task)

    scratch = tempfile.mkdtemp()
    # The Debian packages' checks wait much on dpkg and apt: the others fill that time beside them.
    with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0)) + 5) as pool:
        release = Release(folder, roots, names, {(row, kind): file for row, kind, file in listing}, scratch)
        release.previous = upgrade.Previous(release)
        # Each kind's checks, by its checker; the Debian packages' start first, as they take longest.
        checks = {}
        for kind in kinds():
            files = [(makes(kind) if row == "-" else rows[row], path(file)) for row, k, file in made if k == kind]
            checks[kind] = importlib.import_module(f"kinds.{kind}").checks(release, files) if files else []
        tasks = [timed(name, task) for name, task in checks.pop("deb", [])]
        release.source = timed("the source", check_source, path(source_archive), release.scratch("source"))
        tasks += [release.source] + [timed(name, task) for listed in checks.values() for name, task in listed] + [
            timed("the SBOMs", check_sboms, folder, sorted(sboms), scratch),
            timed("the refusal of a reserved domain", check_reserved_refused, release.scratch("contact")),
            timed("the signatures", check_signatures, folder, source_archive, release.scratch("signatures"), readme,
                  not only)]
        # Last, as they wait for the previous release, which the first of them makes.
        tasks += [timed(name, task) for name, task in upgrade.checks(release, made)]
        for task in tasks:
            try:
                task.result()
            except Exception:  # a check that could not go on is a failure, and the others still count
                check(False, traceback.format_exc())
        check_no_secrets([folder, scratch] + [os.path.join(ROOT, f) for f in
                                              run("git", "ls-files", cwd=ROOT).stdout.splitlines()])
        release.close()
    # The checks are done: a scratch folder that will not go is said, and is no failure of the release.
    left = []
    shutil.rmtree(scratch, onerror=lambda _, path, error: left.append(f"{path}: {error[1]}"))
    if left:
        print(f"release: the check's scratch folder {scratch} is left, as {left[0]}" +
              (f" (and {len(left) - 1} more)" if len(left) > 1 else ""))

    finish("release")


def source(archive):
    """release_test.py --source ARCHIVE: the README's two commands in the
    source archive, unpacked beside it, as the check of a release of that
    archive takes them (BYTEORDER_SOURCE_TESTED)."""
    _, results = readme_commands(archive, os.path.dirname(os.path.abspath(archive)))
    for command, result in results:
        if result.returncode != 0:
            print(f"{result.stdout[-3000:]}\nrelease: '{command}' failed", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        import release_self_test
        release_self_test.main()
    if len(sys.argv) == 3 and sys.argv[1] == "--source":
        sys.exit(source(sys.argv[2]))
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
