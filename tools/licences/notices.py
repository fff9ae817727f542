# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The components that a program's link holds, and the notices that their
licences ask a copy of the program to carry."""

import re
import textwrap

from . import Failure
from .components import reader
from .debian import Packages, source_package
from .maps import foreign, linked, name
from .tables import contact, offer_text, terms


def origins(maps):
    """Per third-party component the maps link: its Debian package, what
    Debian calls its origin, the licence facts (licence, source file,
    copyright, text) of its objects, and the readers' notes. The components
    of one package are one, named by all of theirs (MinGW's GCC package holds
    both libgcc and libssp)."""
    found, uncovered = {}, []
    objects = [(map_path, obj) for map_path in maps for obj in foreign(linked(map_path))]
    packages = Packages({path for _, (path, _) in objects})
    for map_path, obj in objects:
        read = reader(obj)
        if read is None:
            uncovered.append(f"{map_path}: {name(obj)}")
            continue
        said = read(obj, packages)
        entry = found.setdefault(said.package, {"names": [], "facts": [], "notes": [], "origin": said.origin})
        entry["names"] += [said.component] if said.component not in entry["names"] else []
        entry["facts"] += [f for f in said.facts if f not in entry["facts"]]
        entry["notes"] += [said.note] if said.note and said.note not in entry["notes"] else []
    if uncovered:
        raise Failure("no row of notices/sources.txt says where the source of these lies:\n  " + "\n  ".join(uncovered))
    return {" and ".join(sorted(e["names"])): {"package": deb, **e} for deb, e in found.items()}


def expression(component, facts):
    """The SPDX expression of a component's linked code."""
    known, spdx = terms(), []
    for licence, path, _, _ in facts:
        if licence not in known:
            raise Failure(f"notices/licences.txt does not say what {licence} asks, the licence of {path} ({component})")
        spdx += [known[licence][0]] if known[licence][0] not in spdx else []
    return " AND ".join(spdx)


def offer(component, entry):
    """The written offer of COMPONENT's source, where a licence of its code asks for it (notices/offer.txt)."""
    asking = [(licence, path) for licence, path, _, _ in entry["facts"] if terms()[licence][2]]
    if not asking:
        return []
    name, version = source_package(component, entry["package"][0])
    values = {"COMPONENT": component, "LICENCE": " and ".join(sorted({licence for licence, _ in asking})),
              "FILES": ", ".join(sorted({p for _, p in asking})), "PACKAGE": name, "VERSION": version,
              "EMAIL": contact()["email"]}
    text = re.sub(r"@(\w+)@", lambda m: values[m.group(1)], offer_text())
    return ["", "", f"The source of {component}", ""] + [
        textwrap.fill(" ".join(p.split()), 79, break_on_hyphens=False, break_long_words=False) + "\n"
        for p in text.strip().split("\n\n")]


def notices(maps, refer):
    """The notices for a program linked by MAPS, or None where it holds no
    code of others. With REFER, a licence text that Debian ships in
    /usr/share/common-licenses is named, not copied, as a Debian package's
    copyright file does."""
    found, known = origins(maps), terms()
    if not found:
        return None
    out = ["This program holds code of others, under these licences:", ""]
    texts = {}
    for component, entry in found.items():
        deb, version, _ = entry["package"]
        out.append(textwrap.fill(f"{component} {version}, from Debian's {entry['origin']} {deb}:"
                                 f" {expression(component, entry['facts'])}",
                                 79, initial_indent="  ", subsequent_indent="      ", break_on_hyphens=False))
        for licence, path, held, text in entry["facts"]:
            where = known[licence][1]
            if where:
                group = texts.setdefault((licence, component, text), {"files": [], "held": [], "where": where, "text": text})
                group["files"].append(path)
                group["held"] += [h for h in [held] if h and h not in group["held"]]
    said = [textwrap.fill(note, 79) for entry in found.values() for note in entry["notes"]]
    out += ["", *said] if said else []
    if texts:
        out += ["", "The terms of those below ask that a copy of the program carry them, with",
                "the copyright of the files it holds code from."]
    for (licence, component, _), group in texts.items():
        files = group["files"]
        more = f" and {len(files) - 1} more files" if len(files) > 1 else ""
        out += ["", "", f"{licence}: {component}, {files[0]}{more}", ""]
        held = [line for h in group["held"] for line in h.split("\n") if line] or ["not stated in its source"]
        out += [f"Copyright: {held[0]}"] + [" " * 11 + line for line in held[1:]] + [""]
        if group["where"] == "copyright":
            out.append(group["text"].rstrip())
        elif refer:
            out.append(f"On Debian systems, the complete text of {licence} is in {group['where']}.")
        else:
            out.append(open(group["where"]).read().rstrip())
    for component, entry in found.items():
        out += offer(component, entry)
    return "\n".join(out).rstrip("\n")
