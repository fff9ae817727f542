# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Each processor's source facts, in one table: what the component readers
need to know of a processor to find its objects' sources."""

import collections
import re

from . import Failure

Processor = collections.namedtuple("Processor", "libgcc hardfp glibc")

# Per processor, as a target triple's first part names it:
# - libgcc: the folder of config/ where GCC's libgcc keeps its own sources;
# - hardfp: where libgcc, when its compiler has an FPU, builds the float and
#   double helpers from config/hardfp.c, one FPU operation each (its
#   config.host adds t-hardfp), the file of its modes; None where it builds
#   them from soft-fp alone, or not at all;
# - glibc: the folders of sysdeps/ where glibc keeps its start files.
PROCESSORS = {
    "x86_64": Processor("i386", None, ["x86_64"]),
    "i686": Processor("i386", None, ["i386"]),
    "arm": Processor("arm", None, ["arm"]),
    "aarch64": Processor("aarch64", None, ["aarch64"]),
    "powerpc": Processor("rs6000", "t-hardfp-sfdf", ["powerpc/powerpc32"]),
    "powerpc64": Processor("rs6000", None, ["powerpc/powerpc64"]),
    "powerpc64le": Processor("rs6000", None, ["powerpc/powerpc64"]),
    "s390x": Processor("s390", None, ["s390/s390-64"]),
    "riscv64": Processor("riscv", None, ["riscv"]),
    "sparc64": Processor("sparc", None, ["sparc/sparc64", "sparc"]),
    "hppa": Processor("pa", None, ["hppa"]),
    "mips": Processor("mips", "t-hardfp-sfdf", ["mips/mips32", "mips"]),
    "mipsel": Processor("mips", "t-hardfp-sfdf", ["mips/mips32", "mips"]),
    "mips64": Processor("mips", "t-hardfp-sfdf", ["mips/mips64/n64", "mips"]),
    "mips64el": Processor("mips", "t-hardfp-sfdf", ["mips/mips64/n64", "mips"]),
    "alpha": Processor("alpha", None, ["alpha"]),
    "m68k": Processor("m68k", None, ["m68k"]),
}


def processor(path):
    """The processor that the target triple in PATH names (its first part)."""
    found = re.search(r"/(\w+?)-(?:linux|w64)-", path)
    if not found:
        raise Failure(f"{path} names no processor (as TRIPLE's first part) whose sources linkmap could read")
    return found.group(1)


def known(cpu, fact, what):
    """FACT (a field of Processor) of the processor CPU, or a failure that
    names the processor, WHAT is not known of it, and the table to add it to."""
    if cpu not in PROCESSORS:
        raise Failure(f"it does not know {what} for {cpu}: add {cpu} to PROCESSORS in tools/licences/processors.py")
    return getattr(PROCESSORS[cpu], fact)
