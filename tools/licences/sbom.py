# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""CycloneDX 1.6 SBOMs: of a program and what its link holds and what it
loads, and of a bundle of programs (a container image archive, a source
.rpm) from its programs' SBOMs."""

import datetime
import hashlib
import json
import os
import re
import subprocess
import uuid

from . import Failure
from .components import loaded_licence
from .debian import purl
from .notices import expression, origins


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def licence_expression(bom):
    """The SPDX expression of what the program that the SBOM BOM describes
    holds: its own licence, then each linked component's, each once."""
    own = [entry["license"]["id"] for entry in bom["metadata"]["component"]["licenses"]]
    linked = [c["licenses"][0]["expression"] for c in bom["components"] if c["description"].endswith("linked into the program")]
    return " AND ".join(dict.fromkeys(own + linked))


def sbom(map_path, program, download, version, needed):
    """A CycloneDX 1.6 SBOM of DOWNLOAD, whose PROGRAM the map MAP_PATH
    links: the program, each component linked into it, and the packages
    whose libraries it loads (the ELF's NEEDED entries, each given in NEEDED
    as SONAME=PACKAGE=VERSION=ARCH=DISTRO, or as SONAME=glibc>=VERSION for the
    system's own glibc)."""
    given = dict(n.split("=", 1) for n in needed)
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    sonames = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic)
    missing = [s for s in sonames if s not in given]
    if missing or set(given) - set(sonames):
        raise Failure(f"{program} needs {', '.join(sonames) or 'no library'}, and the packages given are for"
                      f" {', '.join(given) or 'none'}")
    components, refs = [], []
    for component, entry in origins([map_path]).items():
        deb, deb_version, arch = entry["package"]
        ref = purl(deb, deb_version, arch)
        refs.append(ref)
        components.append({"type": "library", "bom-ref": ref, "name": deb, "version": deb_version,
                           "description": f"{component}, linked into the program", "scope": "required",
                           "licenses": [{"expression": expression(component, entry["facts"])}], "purl": ref})
    loads = {}
    for soname in sonames:
        loads.setdefault(given[soname], []).append(soname)
    for packaged, provided in loads.items():
        loaded = f"provides {' and '.join(provided)}, which the program loads"
        least = re.fullmatch(r"glibc>=([\d.]+)", packaged)
        if least:
            deb, ref = "glibc", "pkg:generic/glibc"
            component = {"type": "library", "bom-ref": ref, "name": "glibc",
                         "description": f"the system's GNU C library, {least.group(1)} or later, which {loaded}",
                         "properties": [{"name": "byteorder:least-version", "value": least.group(1)}]}
        else:
            deb, deb_version, arch, distro = packaged.split("=")
            ref = purl(deb, deb_version, arch, distro)
            component = {"type": "library", "bom-ref": ref, "name": deb, "version": deb_version,
                         "description": loaded, "purl": ref}
        licence = loaded_licence(deb)
        if licence is None:
            raise Failure(f"no licence known of {deb}, which {loaded}")
        component["licenses"] = [{"expression": licence}]
        refs.append(ref)
        components.append({**component, "scope": "required"})
    if len(set(refs)) != len(refs):
        raise Failure(f"{program} both holds and loads one package: {', '.join(refs)}")
    component = {"type": "application", "bom-ref": "byteorder", "name": "byteorder", "version": version,
                 "description": "Shows how a 32-bit integer is laid out in memory",
                 "licenses": [{"license": {"id": "ISC"}}],
                 "hashes": [{"alg": "SHA-256", "content": sha256(program)}]}
    dependencies = [{"ref": "byteorder", "dependsOn": refs}] + [{"ref": r, "dependsOn": []} for r in refs]
    return bom(download, component, components, dependencies)


def bom(download, component, components, dependencies):
    """The SBOM of DOWNLOAD, of which COMPONENT is what it delivers."""
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    stamp = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    name = os.path.basename(download)
    return {
        "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
        "bomFormat": "CycloneDX", "specVersion": "1.6",
        "serialNumber": "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL, f"byteorder:{name}:{sha256(download)}")),
        "version": 1,
        "metadata": {
            "timestamp": stamp,
            "tools": {"components": [{"type": "application", "name": "linkmap",
                                      "description": "byteorder's tools/linkmap, which reads the program's linker map"}]},
            "component": {**component, "externalReferences": [
                {"type": "distribution", "url": name, "hashes": [{"alg": "SHA-256", "content": sha256(download)}]}]},
        },
        "components": components,
        "dependencies": dependencies,
    }


# What a bundle of programs holds each program as, by the kind of bundle:
# the part's CycloneDX type, its name and description, the property that
# names what it is for, and the bundle's own type and description.
BUNDLES = {
    "image": ("container", "byteorder", "the image for {}, its program as its entrypoint", "byteorder:oci-platform",
              "container", "byteorder-images", "an image for each platform"),
    "source": ("file", "byteorder.{}", "the program of the .rpm for {}, as its source", "byteorder:rpm-arch",
               "application", "byteorder-sources", "the source of the .rpm for each architecture"),
}


def bundle_sbom(kind, download, version, parts):
    """A CycloneDX 1.6 SBOM of DOWNLOAD, a bundle of KIND (BUNDLES) whose
    parts are each given in PARTS as NAME[,NAME...]=SBOM, the SBOM of the
    program that the parts of those NAMEs hold (OCI platforms of an image
    archive, rpm architectures of a source .rpm): each part, with its
    program and the components linked into it."""
    part_type, part_name, described, prop, bundle_type, bundle_ref, bundle_said = BUNDLES[kind]
    components, dependencies, licences = [], [], []
    for given in parts:
        names, path = given.split("=", 1)
        program = json.load(open(path))
        own = {k: v for k, v in program["metadata"]["component"].items() if k != "externalReferences"}
        for name in names.split(","):
            inside = [{**own, "bom-ref": f"{name}:byteorder"}] + [
                {**c, "bom-ref": f"{name}:{c['bom-ref']}"} for c in program["components"]]
            components.append({"type": part_type, "bom-ref": name, "name": part_name.format(name), "version": version,
                               "description": described.format(name),
                               "properties": [{"name": prop, "value": name}], "components": inside})
            dependencies.append({"ref": name, "dependsOn": [f"{name}:byteorder"]})
            dependencies += [{"ref": f"{name}:{d['ref']}", "dependsOn": [f"{name}:{r}" for r in d["dependsOn"]]}
                             for d in program["dependencies"]]
        licences += [entry["license"]["id"] for entry in own["licenses"]]
        licences += [c["licenses"][0]["expression"] for c in program["components"]]
    refs = [c["bom-ref"] for c in components]
    if len(set(refs)) != len(refs):
        raise Failure(f"more than one part for one {'platform' if kind == 'image' else 'architecture'}: {', '.join(refs)}")
    component = {"type": bundle_type, "bom-ref": bundle_ref, "name": "byteorder", "version": version,
                 "description": f"Shows how a 32-bit integer is laid out in memory: {bundle_said}",
                 "licenses": [{"expression": " AND ".join(dict.fromkeys(licences))}]}
    dependencies.insert(0, {"ref": bundle_ref, "dependsOn": refs})
    return bom(download, component, components, dependencies)
