# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""GCC's libgcc and its start files, read from Debian's gcc-N-source."""

import fnmatch
import functools
import os
import re
import subprocess

from .. import Failure
from ..debian import read_from
from ..facts import from_header
from ..maps import name
from ..processors import known, processor
from ..sources import one, search
from . import Read


def gcc_major(obj):
    """The major version of the GCC whose library folder holds OBJ (.../12/, .../12-posix/, .../12-win32/)."""
    found = re.search(r"/(\d+)(?:-\w+)?/[^/]+$", obj[0])
    if not found:
        raise Failure(f"{name(obj)} lies in no folder of a GCC version, from which to tell its source")
    return found.group(1)


def read(obj, packages):
    path, member = obj
    tree = one(f"/usr/src/gcc-{gcc_major(obj)}/gcc-*/libgcc", obj)
    cpu = processor(path)
    arch = os.path.join("config", known(cpu, "libgcc", "where libgcc's sources keep its files"))
    stem = os.path.splitext(member or os.path.basename(path))[0]
    if re.fullmatch(r"crt(begin|end)", stem) and "-w64-mingw32/" in path:  # as i386/t-cygming builds them
        files = [f"config/i386/cygming-{stem}.c"]
    elif re.fullmatch(r"crt(begin|end)[ST]?", stem):
        files = ["crtstuff.c"]
    elif stem in ("crti", "crtn"):  # as libgcc's Makefile builds them, where the target has its own
        files = search(tree, [stem + ".S"], [arch], obj)
    elif stem in hardfp_functions(tree, cpu) and hard_float(path, member):
        files = ["config/hardfp.c"]
    elif soft_fp(tree, stem):
        files = soft_fp(tree, stem)
    elif stem.startswith("_"):
        # libgcc2.c and the targets' assembler sources build one object per L_NAME.
        files = conditional(tree, [arch, "."], stem[1:], obj)
    else:
        files = search(tree, [stem + ".c", stem + ".S", stem + ".asm"], [arch, "."], obj)
    own = f"config/{cpu_type(tree, path)}/"
    for file in files:
        if file.startswith("config/") and file not in SHARED and not file.startswith(own):
            raise Failure(f"{name(obj)}, of {cpu}: its source {file} lies outside {own},"
                          f" where libgcc's config.host keeps {cpu}'s files")
    package = packages.package(path)
    note = read_from(package[0], f"gcc-{gcc_major(obj)}")
    return Read("libgcc", package, from_header(tree, files, obj, "../COPYING.RUNTIME"), note)


# The sources of config/ that libgcc builds for every processor that asks for them.
SHARED = {"config/hardfp.c"}


def cpu_type(tree, path):
    """The folder of config/ that libgcc's own config.host gives the target
    triple in PATH, by the first of its patterns that the triple matches, or
    else the triple's first part, as config.host does."""
    found = re.search(r"/([a-z0-9_]+-(?:linux|w64)-[a-z0-9]+)/", path)
    if not found:
        raise Failure(f"{path} names no target triple, from which to tell libgcc's folder for it")
    return host_cpu_types(tree, found.group(1))


@functools.lru_cache(maxsize=None)
def host_cpu_types(tree, triple):
    text = open(os.path.join(tree, "config.host")).read()
    block = re.search(r"^case \$\{host\} in\n(.*?)^esac", text, re.M | re.S).group(1)
    for patterns, body in re.findall(r"^(\S[^\n)]*)\)(.*?)^\s*;;", block, re.M | re.S):
        if any(fnmatch.fnmatchcase(triple, pattern.strip()) for pattern in patterns.split("|")):
            assigned = re.search(r"\bcpu_type=(\w+)", body)
            return assigned.group(1) if assigned else triple.split("-")[0]
    return triple.split("-")[0]


@functools.lru_cache(maxsize=None)
def hardfp_functions(tree, cpu):
    """The objects that libgcc's t-hardfp makes for CPU, from its own rules: each
    base of its list, for each mode that CPU's file of modes names."""
    modes_file = known(cpu, "hardfp", "whether libgcc builds its float helpers from config/hardfp.c")
    if modes_file is None:
        return frozenset()

    def values(file):
        assigned = {}
        text = open(os.path.join(tree, "config", file)).read()
        for variable, value in re.findall(r"^(hardfp_\w+)\s*[:+]?=\s*([^$\n]*)$", text, re.M):
            assigned[variable] = assigned.get(variable, []) + value.split()
        return assigned
    rules, modes = values("t-hardfp"), values(modes_file)
    bases = rules["hardfp_func_bases"] + [b.replace("N", n) for n in modes["hardfp_int_modes"]
                                          for b in rules["hardfp_int_func_bases"]]
    return frozenset([b.replace("M", m) for m in modes["hardfp_float_modes"] for b in bases] +
                     [f"extend{m}2" for m in modes["hardfp_extensions"]] + [f"trunc{m}2" for m in modes["hardfp_truncations"]])


@functools.lru_cache(maxsize=None)
def float_abis(archive):
    """The floating-point ABI that each member of ARCHIVE was built for, as its
    ELF attributes say (readelf -A): the way its libgcc was compiled."""
    said = subprocess.run(["readelf", "-A", archive], capture_output=True, text=True).stdout
    abis, member = {}, None
    for line in said.splitlines():
        match = re.fullmatch(r"File: .*\((.+)\)", line)
        member = match.group(1) if match else member
        match = re.match(r"\s*Tag_GNU_\w+_ABI_FP: (.*)", line)
        if match and member:
            abis[member] = match.group(1)
    return abis


def hard_float(path, member):
    return float_abis(path).get(member, "").startswith("Hard float")


def soft_fp(tree, stem):
    """The soft-fp source that defines __STEM: its own file, or one that gives it as another's alias."""
    folder = os.path.join(tree, "soft-fp")
    if os.path.exists(os.path.join(folder, stem + ".c")):
        return [os.path.join("soft-fp", stem + ".c")]
    alias = re.compile(rf"alias\s*\(\s*__\w+\s*,\s*__{re.escape(stem)}\s*\)")
    return sorted(os.path.join("soft-fp", f) for f in os.listdir(folder)
                  if f.endswith(".c") and alias.search(open(os.path.join(folder, f)).read()))


def conditional(tree, dirs, macro, obj):
    """The sources in the first of DIRS that build L_MACRO."""
    test = re.compile(rf"^\s*#\s*(?:if|ifdef|elif).*\bL_{re.escape(macro)}\b", re.M)
    for folder in dirs:
        top = os.path.join(tree, folder)
        walk = os.walk(top) if folder != "." else [(top, [], os.listdir(top))]
        found = sorted(os.path.relpath(os.path.join(d, f), tree) for d, _, files in walk for f in files
                       if f.endswith((".c", ".S", ".asm")) and test.search(open(os.path.join(d, f), errors="replace").read()))
        if found:
            return found
    raise Failure(f"no source of {name(obj)} in {tree}: no file builds L_{macro}")
