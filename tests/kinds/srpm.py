# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the srpm kind: the source .rpm that each .rpm names
(tools/kinds/srpm.sh).

What it proves:
- It holds rpmbuild's input, the manual page, and for each .rpm of the
  release its program, licence file and licences, and nothing else.
- Each program and licence file is that of its row's musl tarball.
- Its URL, Packager and changelog name CONTACT's homepage and maintainer.
- In an rpm database that trusts KEYS alone, rpm -K at the signature level
  says its signature is good, and fails on a copy with one byte changed.
- Each .rpm's Source RPM names it.
- `rpmbuild --rebuild` of it gives this machine's .rpm again: the same
  header, digest for digest, and the same payload.
- Its SBOM names each architecture's program, by its digest.
"""

import json
import os
import tarfile
from xml.etree import ElementTree

from tables import ROOT
from checking import check
from checks.licensing import check_rpm_contact
from checks.runs import released, run, sha256
from checks.signatures import check_rpm_signature


def checks(release, files):
    """The check of the source .rpm, given in FILES as (the rows it holds, its path), as (name, task)."""
    (rows, package), = files
    return [(os.path.basename(package), lambda: check_srpm(release, package, rows))]


# The tags that differ between a package and its rebuild by their nature:
# the signature and the digests of the header, and the cookie, which a
# rebuild takes from the source .rpm.
UNSHARED = {"Sigsize", "Sigmd5", "Dsaheader", "Rsaheader", "Sha1header", "Sha256header", "Openpgp", "Cookie"}


def header(package):
    """The tags of PACKAGE's header, by name, as rpm gives them, but UNSHARED."""
    xml = ElementTree.fromstring(run("rpm", "-qp", "--xml", package).stdout or "<rpmHeader/>")
    return {tag.get("name"): ElementTree.tostring(tag) for tag in xml if tag.get("name") not in UNSHARED}


def check_srpm(release, package, rows):
    """What the module's docstring lists."""
    name = os.path.basename(package)
    scratch = release.scratch(name)
    os.makedirs(scratch)
    arches = [p.rpm for p in rows]
    listed = sorted(run("rpm", "-qpl", package).stdout.split())
    built = [f"{what}.{arch}" for arch in arches for what in ("byteorder", "LICENSE", "licences")]
    wanted = sorted(["byteorder.rpmbuild", "byteorder.1.gz", "NEWS"] + built)
    check(listed == wanted, f"{name} holds {listed}, not {wanted}")
    check_rpm_contact(package)
    unpacked = os.path.join(scratch, "unpacked")
    os.makedirs(unpacked)
    run("bsdtar", "-xf", package, cwd=unpacked)
    for platform in rows:
        tarball = release.files[platform.name, "musl"]
        with tarfile.open(os.path.join(release.folder, tarball)) as tar:
            for member in ("byteorder", "LICENSE"):
                held = os.path.join(unpacked, f"{member}.{platform.rpm}")
                check(os.path.exists(held) and open(held, "rb").read() ==
                      tar.extractfile(f"{tarball[:-len('.tar.gz')]}/{member}").read(),
                      f"{name}: its {member}.{platform.rpm} is not the {member} of {tarball}")
        rpm = release.files[platform.name, "rpm"]
        named = run("rpm", "-qp", "--qf", "%{SOURCERPM}", os.path.join(release.folder, rpm)).stdout
        check(named == name, f"{rpm}: its Source RPM is {named!r}, not {name}")

    env = dict(os.environ, HOME=scratch)
    run("rpm", "--import", os.path.join(ROOT, "KEYS"), env=env)
    check_rpm_signature(["env", f"HOME={scratch}", "rpm", "--define", "_pkgverify_level signature"], package, scratch)

    native = next((p for p in rows if p.family == "native"), None)
    if native:
        made = os.path.join(release.folder, release.files[native.name, "rpm"])
        top = os.path.join(scratch, "rebuild")
        rebuilt = run("rpmbuild", "--rebuild", "--target", f"{native.rpm}-linux", "--define", f"_topdir {top}",
                      "--define", "_rpmfilename rebuilt.rpm", package, env=dict(env, SOURCE_DATE_EPOCH=str(released())))
        again = os.path.join(top, "RPMS", "rebuilt.rpm")
        if check(rebuilt.returncode == 0 and os.path.exists(again),
                 f"{name}: rpmbuild --rebuild failed: {rebuilt.stderr[-1500:]}"):
            said = [header(path) for path in (made, again)]
            differ = sorted(t for t in said[0].keys() | said[1].keys() if said[0].get(t) != said[1].get(t))
            check(said[0] and not differ, f"{name}: rebuilt, its .rpm differs in {differ}")

    bom = json.load(open(package + ".cdx.json"))
    digests = {c["bom-ref"]: [h["content"] for i in c["components"] if i["bom-ref"] == f"{c['bom-ref']}:byteorder"
                              for h in i["hashes"]] for c in bom["components"]}
    check(digests == {arch: [sha256(os.path.join(unpacked, f"byteorder.{arch}"))] for arch in arches},
          f"{name}.cdx.json names the programs {digests}")
