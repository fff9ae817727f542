# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checks of a release's signatures and checksums: the README's commands on copies made to
fail them, an .rpm's signature, and Authenticode's, against the release's CA."""

import os
import re
import shutil
import time

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check
from checks.roots import in_root, root_folder
from checks.runs import released, run


def with_busybox(scratch):
    """A PATH on which grep and sha256sum are BusyBox's, as on a router."""
    folder = os.path.join(scratch, "busybox")
    os.makedirs(folder, exist_ok=True)
    for tool in ("grep", "sha256sum"):
        if not os.path.lexists(os.path.join(folder, tool)):
            os.symlink(shutil.which("busybox"), os.path.join(folder, tool))
    return f"{folder}:{os.environ['PATH']}"


def check_checksum_command(label, command, folder, dist, file, scratch):
    """COMMAND, run as written in FOLDER, which holds SHA256SUMS and FILE
    alone, says FILE is OK, with GNU's sha256sum and with BusyBox's."""
    if not check(os.path.exists(os.path.join(dist, file)), f"{label}: '{command}' names a file the release lacks"):
        return
    os.makedirs(folder, exist_ok=True)
    for name in ("SHA256SUMS", file):
        shutil.copy(os.path.join(dist, name), folder)
    for which, path in (("GNU", os.environ["PATH"]), ("BusyBox", with_busybox(scratch))):
        result = run("sh", "-c", command, cwd=folder, env=dict(os.environ, PATH=path))
        check(result.returncode == 0 and result.stdout == f"{file}: OK\n",
              f"{label}: '{command}' with {which}'s sha256sum said {result.stdout + result.stderr!r}")


def check_signature_commands(release, scratch, env, trust, verify, copies, good=lambda said: True):
    """The README's check of a package's signature, as written, in a folder
    of each of COPIES (a name, then what puts its files in that folder),
    with KEYS beside it: the TRUST commands, run in the folder of the copy
    "signed", succeed; VERIFY passes that copy, as GOOD says of what it
    said, and fails on every other."""
    folders = {}
    for copy, put in copies.items():
        folders[copy] = os.path.join(scratch, copy)
        os.makedirs(folders[copy])
        os.link(os.path.join(release.folder, "KEYS"), os.path.join(folders[copy], "KEYS"))
        put(folders[copy])
    for command in trust:
        trusted = run("sh", "-c", command, cwd=folders["signed"], env=env)
        check(trusted.returncode == 0, f"README.md: '{command}' said {trusted.stdout + trusted.stderr!r}")
    said = {copy: run("sh", "-c", verify, cwd=folder, env=env) for copy, folder in folders.items()}
    check(said["signed"].returncode == 0 and good(said["signed"]),
          f"README.md: '{verify}' said {said['signed'].stdout + said['signed'].stderr!r}")
    for copy in [c for c in folders if c != "signed"]:
        check(said[copy].returncode != 0,
              f"README.md: '{verify}' passes the {copy} copy: {said[copy].stdout + said[copy].stderr!r}")


def check_rpm_signature(rpm, package, scratch):
    """rpm -K, as RPM runs it (a command, with a database that trusts KEYS
    alone), says that PACKAGE's signature is good, and fails on a copy of
    it changed by one byte, made in SCRATCH."""
    name = os.path.basename(package)
    verified = run(*rpm, "-K", package)
    check(verified.returncode == 0 and verified.stdout.strip().endswith("digests signatures OK"),
          f"{name}: rpm -K with KEYS said {verified.stdout + verified.stderr!r}")
    changed = changed_copy(package, os.path.join(scratch, f"changed-{name}"))
    check(run(*rpm, "-K", changed).returncode != 0, f"{name}: rpm -K passes a copy changed by one byte")


def changed_copy(path, copy, within=None):
    """COPY: the file PATH with one bit flipped, for a signature or a checksum
    to refuse: of its middle byte, or of the first byte of WITHIN, which PATH
    must hold (else a failed check, and None)."""
    data = bytearray(open(path, "rb").read())
    at = len(data) // 2 if within is None else data.find(within)
    if at < 0:
        check(False, f"{os.path.basename(path)} does not hold {within!r}, in which a changed copy is to change a byte")
        return None
    data[at] ^= 1
    open(copy, "wb").write(data)
    return copy


def authenticode_verified(root, path, at=None, authority=None):
    """What osslsigncode verify, in ROOT, says of PATH's Authenticode
    signature against the release's CA: (passed, what it said). AT is the
    Unix time to verify at, and AUTHORITY the CA of the timestamps, if any."""
    with root_folder(root) as (here, there):
        shutil.copy(os.path.join(os.environ.get("BYTEORDER_RELEASE_KEYS", ""), "authenticode-ca.pem"), here)
        shutil.copy(path, os.path.join(here, "signed"))
        options = ["-time", str(at)] if at else []
        if authority:
            shutil.copy(authority, os.path.join(here, "tsa-ca.pem"))
            options += ["-TSA-CAfile", f"{there}/tsa-ca.pem"]
        said = in_root(root, "osslsigncode", "verify", "-CAfile", f"{there}/authenticode-ca.pem", *options,
                       "-in", f"{there}/signed")
        return said.returncode == 0 and "Signature verification: ok" in said.stdout, said.stdout + said.stderr


def check_authenticode(root, label, path, scratch, within=None):
    """PATH's Authenticode signature, SHA-256 and dated by the release, is the
    release certificate's, which the release's CA issued; a copy changed in
    one byte (the middle one, or the first of WITHIN) fails."""
    passed, said = authenticode_verified(root, path)
    signed = time.strftime("%b %e %H:%M:%S %Y", time.gmtime(released()))
    check(passed and "Subject: /CN=the byteorder authors/" in said and re.search(r"Message digest algorithm\s*:\s*SHA256", said)
          and f"Signing time: {signed} GMT" in said,
          f"{label}: not signed by the byteorder authors, with SHA-256, at the release's time: {said[-1500:]}")
    changed = changed_copy(path, os.path.join(scratch, os.path.basename(path) + ".changed"), within)
    if changed:
        passed, said = authenticode_verified(root, changed)
        check(not passed, f"{label}: a copy changed in one byte verifies: {said[-500:]}")


def check_foreign_signer(root, path):
    """PATH, signed by a certificate that the release's CA did not issue (one
    made here), fails the check against that CA."""
    with root_folder(root) as (here, there):
        shutil.copy(path, os.path.join(here, "unsigned"))
        made = in_root(root, "sh", "-c", f"cd {there} && openssl req -x509 -newkey rsa:2048 -nodes"
                       " -subj '/CN=the byteorder authors' -days 30 -keyout key.pem -out cert.pem"
                       " -addext extendedKeyUsage=codeSigning && osslsigncode sign"
                       " -certs cert.pem -key key.pem -h sha256 -in unsigned -out foreign")
        if check(made.returncode == 0, f"a file signed by another certificate could not be made: {made.stderr[-500:]}"):
            passed, said = authenticode_verified(root, os.path.join(here, "foreign"))
            check(not passed, f"{os.path.basename(path)}, signed by another certificate, verifies: {said[-500:]}")
