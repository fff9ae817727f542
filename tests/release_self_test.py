# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The release check's own tests (release_test.py --self-test): each check
that exists to refuse something is given small inputs, made here, that it
must refuse, and one that it must pass. It needs no release and no root,
only tools that tools/install-deps installs."""

import contextlib
import importlib
import json
import os
import shutil
import subprocess
import tempfile
import types

import checking
import release_test
import upgrade
from checks import readmes, runs, signatures
from tables import ROOT, kinds
from checking import check, expecting
from licences import Failure
from checks.runs import run
from checks.signatures import changed_copy


def check_source_rule(scratch):
    """The source archive's earlier run is taken where its copy is the
    archive byte for byte, and not where it has the same name and one byte
    changed, nor where its commands did not all pass."""
    tested, archive = os.path.join(scratch, "tested"), os.path.join(scratch, "byteorder-1.0.tar.gz")
    os.makedirs(tested)
    with open(archive, "wb") as out:
        out.write(os.urandom(4096))
    commands = ["first command", "second command"]
    with open(os.path.join(tested, "passed"), "w") as passed:
        passed.write("\n".join(commands) + "\n")
    copy = os.path.join(tested, os.path.basename(archive))
    environment = os.environ.get("BYTEORDER_SOURCE_TESTED")
    os.environ["BYTEORDER_SOURCE_TESTED"] = tested
    try:
        with contextlib.redirect_stdout(open(os.devnull, "w")):
            shutil.copy(archive, copy)
            check(release_test.earlier_run(archive, commands) is not None,
                  "self-test: the source run's rule does not take the run of the same archive")
            check(release_test.earlier_run(archive, commands[:1]) is None,
                  "self-test: the source run's rule takes a run in which one command did not run")
            changed_copy(archive, copy)
            check(release_test.earlier_run(archive, commands) is None,
                  "self-test: the source run's rule takes an archive of the same name with one byte changed")
    finally:
        if environment is None:
            del os.environ["BYTEORDER_SOURCE_TESTED"]
        else:
            os.environ["BYTEORDER_SOURCE_TESTED"] = environment


# Small x86-64 programs for qemu, each by what it does, and whether the
# unfit-CPU check must take it as refused on a core.
PROGRAMS = {"SIGILL": "ud2", "status 1": "mov $60, %eax\n\tmov $1, %edi\n\tsyscall"}
UNFIT_CASES = [("SIGILL", "qemu64", False), ("status 1", "qemu64", True), ("SIGILL", "no-such-core", True)]


def check_unfit_cases(scratch):
    """The refusal of a core that a program is not for: it takes SIGILL, and
    fails on a core that qemu does not know, and on status 1 without the
    loader's refusal."""
    for what, core, refused in UNFIT_CASES:
        source, program = os.path.join(scratch, f"{what}.S"), os.path.join(scratch, what.replace(" ", "-"))
        with open(source, "w") as out:
            out.write(f"\t.globl _start\n_start:\n\t{PROGRAMS[what]}\n")
        made = run("gcc", "-static", "-nostdlib", "-o", program, source)
        check(made.returncode == 0, f"self-test: gcc could not make a program that ends with {what}: {made.stderr}")
        platform = types.SimpleNamespace(name="a self-test's platform", emulator="qemu-x86_64", unfit=core)
        with expecting(refused, f"the unfit-CPU check, a program that ends with {what} on {core}"):
            runs.check_unfit(platform, ["qemu-x86_64", program])


def check_signature_cases(scratch):
    """The README's check of a signature refuses a verify command that passes
    a copy changed in a byte, or one with no signature beside it, and passes
    one that refuses both; with a key made here."""
    home = os.path.join(scratch, "gnupg")
    os.makedirs(home, mode=0o700)
    gpg = ["gpg", "--batch", "--homedir", home]
    run(*gpg, "--passphrase", "", "--quick-gen-key", "self-test <self-test@byteorder.invalid>", "ed25519", "sign", "never")
    folder = os.path.join(scratch, "release")
    os.makedirs(folder)
    with open(os.path.join(folder, "KEYS"), "w") as keys:
        keys.write(run(*gpg, "--armor", "--export").stdout)
    data = os.path.join(scratch, "data")
    with open(data, "wb") as out:
        out.write(os.urandom(1024))
    run(*gpg, "--detach-sign", "-o", data + ".sig", data)

    def signed(where):
        shutil.copy(data, where)
        shutil.copy(data + ".sig", where)

    def changed(where):
        changed_copy(data, os.path.join(where, "data"))
        shutil.copy(data + ".sig", where)

    copies = {"signed": signed, "changed": changed, "unsigned": lambda where: shutil.copy(data, where)}
    trust = ["gpg --dearmor <KEYS >keys.gpg"]
    strict = "gpgv --keyring ./keys.gpg data.sig data"
    for verify, refused in ((strict, False), (f"test ! -e data.sig || {strict}", True), ("true", True)):
        with expecting(refused, f"the README's signature check, with '{verify}'"):
            signatures.check_signature_commands(types.SimpleNamespace(folder=folder),
                                                tempfile.mkdtemp(dir=scratch), os.environ, trust, verify, copies)


def check_readme_names(scratch):
    """A file that the README names is checked where the release holds it,
    skipped where another release would, and fails where none does."""
    release = types.SimpleNamespace(files={("windows-x86", "zip"): "byteorder-1.0-windows-x86.zip",
                                           ("linux-mips", "musl"): "byteorder-1.0-linux-mips.tar.gz"})
    files = [("windows-x86", os.path.join(scratch, "byteorder-1.0-windows-x86.zip"))]
    with expecting(False, "the README's names, one that this release holds"):
        check(readmes.readme_names(release, files, "byteorder-1.0-windows-x86.zip", "first table") == files,
              "self-test: the README's names do not give the file this release holds")
    with checking.counting:
        skips = len(checking.skipped)
    with expecting(False, "the README's names, one that another release holds"):
        readmes.readme_names(release, files, "byteorder-1.0-linux-mips.tar.gz", "first table")
    with checking.counting:
        said = checking.skipped[skips:]
        del checking.skipped[skips:]
    check(len(said) == 1 and "byteorder-1.0-linux-mips.tar.gz" in said[0],
          f"self-test: the README's name of another release's file was skipped as {said}")
    with expecting(True, "the README's names, one that no release makes"):
        readmes.readme_names(release, files, "byteorder-9.9.9-nowhere.zip", "first table")


# An object of aarch64's libgcc, whose source lies in libgcc's config/aarch64/.
AARCH64_OBJECT = ("/usr/lib/gcc-cross/aarch64-linux-gnu/12/libgcc.a", "sfp-exceptions.o")


def check_processor_folders():
    """The licence reader refuses a source that lies in another processor's
    folder of libgcc: with aarch64's folder in its table made i386's, its
    read of an aarch64 object fails, naming the object, the processor and
    the path; with the table as it is, it passes."""
    processors, components, debian = (importlib.import_module(f"licences.{m}") for m in
                                      ("processors", "components", "debian"))
    right = processors.PROCESSORS["aarch64"]
    for table, refused in ((right, False), (right._replace(libgcc="i386"), True)):
        processors.PROCESSORS["aarch64"] = table
        try:
            components.reader(AARCH64_OBJECT)(AARCH64_OBJECT, debian.Packages({AARCH64_OBJECT[0]}))
            said = None
        except Failure as failure:
            said = str(failure)
        finally:
            processors.PROCESSORS["aarch64"] = right
        named = said and all(word in said for word in ("sfp-exceptions.o", "aarch64", "config/i386/"))
        check(bool(named) if refused else said is None,
              f"self-test: the licence reader, with aarch64's libgcc folder {table.libgcc!r}, said {said!r}")


# VERSION's history, oldest first, and the previous release it gives: the
# one before the last version, whatever came between, and whether the last
# is later, by numbers.
HISTORIES = [
    (["1.2.0", "1.3.0", "1.4.0"], "1.3.0", True),
    (["1.2.0", "1.3.0", "1.3.0", "1.2.9"], "1.3.0", False),
    (["1.2.0", "1.9.0", "1.10.0"], "1.9.0", True),
    (["1.2.0", "1.3.0", "1.3.0"], "1.2.0", True),
]


def check_previous_release(scratch):
    """The upgrade's previous release, by VERSION's history in a repository
    made here, and its rule that this version must be later."""
    for number, (history, previous, later) in enumerate(HISTORIES):
        tree = os.path.join(scratch, f"history-{number}")
        subprocess.run(["git", "init", "--quiet", tree], check=True)
        commits = []
        for step, said in enumerate(history):
            with open(os.path.join(tree, "VERSION"), "w") as file:
                file.write(f"{said}\n")
            with open(os.path.join(tree, "step"), "w") as file:
                file.write(f"{step}\n")
            git = ["git", "-C", tree, "-c", "user.name=self-test", "-c", "user.email=self-test@byteorder.invalid"]
            subprocess.run([*git, "add", "."], check=True)
            subprocess.run([*git, "commit", "--quiet", "-m", f"step {step}"], check=True)
            commits.append(run("git", "-C", tree, "rev-parse", "HEAD").stdout.strip())
        found = upgrade.previous_release(tree)
        setter = commits[max(i for i, v in enumerate(history) if v == previous and history[i - 1] != v)]
        check(found == (setter, previous) and upgrade.later(history[-1], previous) == later,
              f"self-test: VERSION's history {history} gives the previous release {found}, not {previous} of {setter};"
              f" {history[-1]} after it is {'not ' if later else ''}later")


def check_changed_copy(scratch):
    """A changed copy changes a byte of what it must, or fails saying it
    cannot: it never changes another byte in its place."""
    path = os.path.join(scratch, "whole")
    with open(path, "wb") as out:
        out.write(b"a sentence, and more")
    copy = os.path.join(scratch, "changed")
    with expecting(False, "a changed copy of a sentence that the file holds"):
        changed = changed_copy(path, copy, b"more")
        check(changed and open(copy, "rb").read() == b"a sentence, and lore",
              f"self-test: the changed copy is {changed and open(copy, 'rb').read()}")
    with expecting(True, "a changed copy of a sentence that the file does not hold"):
        changed_copy(path, os.path.join(scratch, "not-changed"), b"elsewhere")


def check_broken_sboms(scratch):
    """A broken SBOM names its broken field, whichever field comes first."""
    for document, pointer in (({"metadata": {"component": {"hashes": [{"alg": "SHA-256"}]}}}, "/metadata/component/hashes/0/alg"),
                              ({"components": [{"name": "a"}, {"hashes": [{"content": "0", "alg": "SHA-256"}]}]},
                               "/components/1/hashes/0/alg")):
        path, broken = os.path.join(scratch, "sbom.json"), os.path.join(scratch, "broken.json")
        with open(path, "w") as out:
            json.dump(document, out)
        found = release_test.broken_sbom(path, broken)
        check(found == pointer and json.load(open(broken)) != document and "SHA-257" in open(broken).read(),
              f"self-test: the broken copy of {document} broke {found}, not {pointer}")
    with expecting(True, "a broken copy of an SBOM that names no hash"):
        with open(path, "w") as out:
            json.dump({"components": []}, out)
        release_test.broken_sbom(path, broken)


def main():
    scratch = tempfile.mkdtemp()
    try:
        check_source_rule(scratch)
        for kind in kinds():
            self_test = getattr(importlib.import_module(f"kinds.{kind}"), "self_test", None)
            if self_test:
                self_test(os.path.join(scratch, kind))
        check_unfit_cases(scratch)
        check_signature_cases(scratch)
        check_readme_names(scratch)
        check_processor_folders()
        check_previous_release(scratch)
        check_changed_copy(scratch)
        check_broken_sboms(scratch)
    finally:
        subprocess.run(["rm", "-rf", scratch], check=True)
    checking.finish("release")


if __name__ == "__main__":
    os.chdir(ROOT)
    main()
