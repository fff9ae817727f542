# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the glibc kind: a tarball of a program linked dynamically
against glibc (tools/kinds/glibc.sh), for the processors musl has no port to.

What it proves:
- The tarball's folder, README, licence and NEWS, as for every Linux tarball.
- Its program is as hardened as a package's, as its README says.
- Its README names the newest glibc that the program's symbols ask for, and
  its SBOM names that glibc as loaded.
- What its README says of its relocations holds of its segments: the
  addresses bound by name that lie past its RELRO part, and a segment both
  writable and executable.
- It gives its report in every end-to-end case under qemu, with the cross
  compiler's glibc, on each oldest core its row claims.
"""

import os
import re

from checking import check
from checks.licensing import loaded_components
from checks.runs import check_runs, run, UNPROVABLE
from checks.tarballs import check_linux_tarball


def checks(release, files):
    """The checks of the glibc tarballs FILES, (row, path) each, as (name, task)."""
    return [(os.path.basename(path), lambda p=platform, f=path: check_tarball(release, f, p)) for platform, path in files]


def check_tarball(release, archive, platform):
    """A tarball whose program is linked against the system's glibc: as
    hardened as a package's program, as its README says, which names the
    newest glibc its symbols ask for; its SBOM names that glibc as loaded."""
    folder = os.path.basename(archive)[: -len(".tar.gz")]
    program, headers, words = check_linux_tarball(archive, platform, release.scratch(platform.name), release.names)
    check("INTERP" in headers, f"{platform.name}: the program names no dynamic loader")
    pie = "DYN (Position-Independent Executable file)" in headers
    check(("It is a position-independent executable" in words) == pie,
          f"{folder}/README: {'no word' if pie else 'a word'} of a position-independent executable")
    # Where GCC has no stack protector for the processor, the program calls
    # no __stack_chk_fail, hardening-check says so, and so does the README.
    protected = "__stack_chk_fail" in run("readelf", "--dyn-syms", "-W", program).stdout
    report = run("hardening-check", program).stdout.splitlines()[1:]
    unproven = {re.sub(r",.*", "", line.strip()) for line in report if ": yes" not in line}
    check(unproven == UNPROVABLE | (set() if protected else {"Stack protected: no"}),
          f"{platform.name}: hardening-check: {sorted(unproven)}")
    check(("GCC has no stack protector for this processor" in words) == (not protected),
          f"{folder}/README: {'a word' if protected else 'no word'} of a program without a stack protector")
    check_relocations(folder, words, program)
    asked = re.findall(r"GLIBC_([0-9][0-9.]*)", run("readelf", "-VW", program).stdout)
    newest = max(asked, key=lambda v: [int(n) for n in v.split(".")]) if asked else None
    check(newest and f"it needs glibc {newest} or later" in words,
          f"{folder}/README does not name glibc {newest}, the newest its program asks for")
    loaded = [(c["name"], c.get("properties"), c.get("licenses")) for c in loaded_components(archive)]
    check(loaded == [("glibc", [{"name": "byteorder:least-version", "value": newest}],
                      [{"expression": "LGPL-2.1-or-later"}])],
          f"{archive}.cdx.json: the program loads {loaded}, not the system's glibc {newest} or later")
    check_runs(platform, [platform.emulator, "-L", f"/usr/{platform.triple}"], program)


def check_relocations(folder, text, program):
    """What a dynamic program's README says of its relocations, held to its
    segments: the addresses bound by name that lie past its RELRO part, and a
    segment both writable and executable."""
    segments = run("readelf", "-lW", program).stdout
    relro = re.search(r"GNU_RELRO\s+\S+\s+(0x[0-9a-f]+)\s+\S+\s+\S+\s+(0x[0-9a-f]+)", segments)
    if not check(relro, f"{folder}: the program has no RELRO segment"):
        return
    start, end = int(relro.group(1), 16), int(relro.group(1), 16) + int(relro.group(2), 16)
    bound = [int(line.split()[0], 16) for line in run("readelf", "-rW", program).stdout.splitlines()
             if re.match(r"[0-9a-f]+\s+[0-9a-f]+\s+R_\w+\s+[0-9a-f]+\s+\S+\s+\+", line)]
    past = [offset for offset in bound if not start <= offset < end]
    if past:
        check(f"{len(past)} of the {len(bound)} addresses that the loader binds into it by name lie past that part"
              in text and "then made read-only (RELRO)." not in text,
              f"{folder}/README: {len(past)} of the {len(bound)} addresses bound by name lie past RELRO, as it does not say")
    else:
        check("bound at start (BIND_NOW), then made read-only (RELRO)." in text,
              f"{folder}/README: all {len(bound)} addresses bound by name lie in RELRO, as it does not say")
    rwe = re.search(r"^\s*LOAD\s.*\sRWE\s", segments, re.M) is not None
    check(("writable and executable at once" in text) == rwe,
          f"{folder}/README: {'no word of' if rwe else 'a word of'} a segment writable and executable at once")
