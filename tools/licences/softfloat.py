# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Whether a soft-float MIPS program can reach an FPU instruction: it may
link libgcc's hard-float helpers only where no code of its own can reach
them but through printf."""

import os
import re
import subprocess

from . import Failure
from .components.musl import PRINTF
from .maps import linked, name

# MIPS's FPU instructions: loads, stores and moves of coprocessor 1, its
# branches and compares, and arithmetic on its formats (.s, .d, .ps).
FPU = re.compile(r"([ls][wd]x?c1|[md][ft]h?c1|[cm][ft]c1|bc1[ft]l?|c\.[a-z]+\.[sd]|\S+\.(s|d|ps))")


def fpu_objects(objects, triple):
    """The objects among OBJECTS that hold an FPU instruction."""
    holding = set()
    for path in sorted({p for p, _ in objects}):
        dump = subprocess.run([f"{triple}-objdump", "-d", path], capture_output=True, text=True, check=True)
        current = None
        for line in dump.stdout.splitlines():
            header = re.match(r"(\S+):\s+file format", line)
            if header:
                current = header.group(1)
                continue
            fields = line.split("\t")
            if len(fields) >= 3 and FPU.fullmatch(fields[2].strip()):
                holding.add((path, current if path.endswith(".a") else None))
    return holding & set(objects)


def symbols(objects, triple, kind):
    """Per object, the symbols it defines (kind 'defined') or needs ('undefined')."""
    table = {}
    for path in sorted({p for p, _ in objects}):
        flags = ["-A", "-u"] if kind == "undefined" else ["-A", "--defined-only", "-g"]
        listing = subprocess.run([f"{triple}-nm"] + flags + [path], capture_output=True, text=True).stdout
        for line in listing.splitlines():
            rest = line[len(path) + 1:]
            member = None
            if path.endswith(".a"):
                member, _, rest = rest.partition(":")
            if rest.split():
                table.setdefault((path, member), set()).add(rest.split()[-1])
    return table


def soft_float(map_path, triple):
    """What the check found, where the FPU instructions that MAP_PATH's link
    holds lie only where printf's floating-point conversions reach them:
    musl's vfprintf calls libgcc's hard-float helpers (itself, or through
    frexpl and the like, which only it needs) from fmt_fp alone, for the %a,
    %e, %f and %g conversions. Else a failure that names what reaches them."""
    if not triple.startswith("mips"):
        raise Failure(f"soft-float knows MIPS's FPU instructions alone, and cannot judge {triple}'s code")
    objects = linked(map_path)
    build = os.path.dirname(os.path.abspath(map_path))
    paths = [(o if os.path.isabs(o[0]) else (os.path.join(build, o[0]), o[1])) for o in objects]
    holding = fpu_objects(paths, triple)
    defined = symbols(paths, triple, "defined")
    needed = symbols(paths, triple, "undefined")
    users = {obj: {o for o in paths if o != obj and defined.get(obj, set()) & needed.get(o, set())} for obj in paths}
    printf = holding | {o for o in paths if o[1] in PRINTF}
    grown = True
    while grown:  # what only printf's own code needs is printf's too
        more = {o for o in paths if o not in printf and o[1] and users[o] and users[o] <= printf}
        printf |= more
        grown = bool(more)
    faults = [f"{name(o)} calls into {', '.join(sorted(name(h) for h in holding if h in users[o] or o in users[h]))}"
              for o in paths if o not in printf and any(o in users[h] for h in holding)]
    faults += [f"{name(h)} holds FPU instructions" for h in holding if "libgcc" not in h[0]]
    if faults:
        raise Failure("FPU instructions are within reach:\n  " + "\n  ".join(faults))
    return (f"the FPU instructions lie in {len(holding)} libgcc helpers that only printf's"
            f" floating-point conversions call: {', '.join(sorted(m for _, m in holding))}")
