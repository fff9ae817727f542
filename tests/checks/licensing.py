# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What a download says of its licence and its makers: its licence file's notices, as the SBOM
names the code that its program holds, and CONTACT's homepage and maintainer in its metadata."""

import json
import os
import re

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, expecting
from licences import Failure
from licences.debian import source_package
from licences.tables import contact
from tables import ROOT
from checks.runs import run, sha256


# What every package and licence file names, as CONTACT sets it: the
# project's homepage, and its e-mail address, in a package as its maintainer.
HOMEPAGE, EMAIL = contact()["homepage"], contact()["email"]


MAINTAINER = f"the byteorder authors <{EMAIL}>"


def texts_asked():
    """The licences whose text a program that holds their code must carry, by SPDX id."""
    rows = [re.split(r"\s{2,}", line.strip()) for line in open(os.path.join(ROOT, "notices", "licences.txt"))
            if line.strip() and not line.startswith("#")]
    return {spdx: licence for licence, spdx, text, _ in rows if text != "-"}


def loaded_components(download):
    """The components that DOWNLOAD's SBOM says its program loads."""
    bom = json.load(open(download + ".cdx.json"))
    return [c for c in bom["components"] if c["description"].endswith("which the program loads")]


def check_offer(label, text, component):
    """The written offer of the source of a component that is linked under
    the plain LGPL, which asks for it: of Debian's source package that the
    component's package was built from (its own, or its Built-Using's)."""
    name = component["description"].split(",")[0]  # the component, as its Debian source package is named
    try:
        _, version = source_package(name, component["name"])
    except Failure as failure:
        check(False, f"{label}: {failure}")
        return
    words = " ".join(text.split())
    check(f"they will give anyone who has this program, on request to {EMAIL}, the complete source of"
          f" {name} that this code was built from, Debian's source package {name} {version}," in words and
          f"https://snapshot.debian.org/package/{name}/{version}/" in words,
          f"{label} offers no source of {name} {version}, from which {component['name']} was built")


def check_contact(label, homepage, maintainer):
    """A package's metadata names the project's homepage and maintainer as
    CONTACT sets them: each of HOMEPAGE's fields the one, each of
    MAINTAINER's the other, each field by its name with what it says."""
    for fields, expected in ((homepage, HOMEPAGE), (maintainer, MAINTAINER)):
        for field, value in fields.items():
            check(value == expected, f"{label}: its {field} is {value!r}, where CONTACT gives {expected!r}")


def check_licence(label, text, download, program, project=True):
    """A download's licence file (or, with PROJECT false, a package's
    copyright file): this project's LICENSE first, then a line for each
    component that the download's SBOM says is linked, with its licences,
    and the text of each of those licences that asks for it. The SBOM holds
    the download's and the program's own checksums."""
    bom = json.load(open(download + ".cdx.json"))
    program_hash = bom["metadata"]["component"]["hashes"][0]["content"]
    download_hash = bom["metadata"]["component"]["externalReferences"][0]["hashes"][0]["content"]
    check(program_hash == sha256(program) and download_hash == sha256(download),
          f"{download}.cdx.json: its checksums are not those of the program and the download")
    with open(os.path.join(ROOT, "LICENSE")) as ours:
        check(not project or text.startswith(ours.read()), f"{label} does not start with LICENSE")
    asked = texts_asked()
    for component in bom["components"]:
        if not component["description"].endswith("linked into the program"):
            continue
        expression = component["licenses"][0]["expression"]
        kind = "source package" if component["name"] == "musl" else "package"
        check(f"{component['version']}, from Debian's {kind} {component['name']}: {expression}" in " ".join(text.split()),
              f"{label} does not say that {component['name']} is linked, under {expression}")
        for spdx in expression.split(" AND "):
            check(spdx not in asked or f"\n{asked[spdx]}: " in text, f"{label} lacks the text of {asked.get(spdx)}")
        if "LGPL-2.1-or-later" in expression.split(" AND "):
            check_offer(label, text, component)


def check_rpm_contact(package):
    """PACKAGE, an .rpm or a source .rpm, names the project's homepage as
    its URL, and its maintainer as its Packager and in its changelog."""
    url, packager, changed = run("rpm", "-qp", "--qf", "%{URL}|%{PACKAGER}|%{CHANGELOGNAME}", package).stdout.split("|")
    check_contact(os.path.basename(package), {"URL": url},
                  {"Packager": packager, "changelog's name": re.sub(r" - \S+$", "", changed)})


# What a self-test's package names in place of CONTACT's homepage and maintainer.
WRONG_HOMEPAGE, WRONG_MAINTAINER = "https://elsewhere.invalid/", "someone else <someone@elsewhere.invalid>"


def check_contact_cases(kind, fields, case, scratch):
    """The self-test of KIND's check of CONTACT's fields: CASE(folder,
    homepage, maintainer, signer) makes a package in folder, naming them,
    and checks it. It must refuse each field of FIELDS (its name, by what it
    holds: "homepage", "maintainer" or "signer") made wrong, one at a time,
    and pass the package with each field right."""
    for number, wrong in enumerate([None, *fields]):
        said = {"homepage": HOMEPAGE, "maintainer": MAINTAINER, "signer": MAINTAINER}
        if wrong:
            said[fields[wrong]] = WRONG_HOMEPAGE if fields[wrong] == "homepage" else WRONG_MAINTAINER
        folder = os.path.join(scratch, f"contact-{number}")
        os.makedirs(folder)
        case_name = f"the {kind}'s contact check, with {f'its {wrong} wrong' if wrong else 'each field right'}"
        with expecting(wrong is not None, case_name):
            case(folder, said["homepage"], said["maintainer"], said["signer"])
