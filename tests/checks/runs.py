# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""How a release's programs are run: in the end-to-end cases, under their emulators, on the cores
they are not for, and held to hardening-check; and the release's time."""

import functools
import hashlib
import os
import re
import signal
import subprocess
import sys

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check
from tables import ROOT


REPORT_TEST = os.path.join(ROOT, "tests", "report_test.py")


@functools.cache
def end_to_end_cases():
    """The end-to-end cases, as report_test.py lists them."""
    return subprocess.run([sys.executable, REPORT_TEST, "--list"], capture_output=True, text=True).stdout.split()


# hardening-check's lines that cannot say yes on Debian 12, and why: the only
# stack frame is under 4 KiB, so there is no probe to find; glibc's start
# files carry no CET marks, so the linker drops the program's.
UNPROVABLE = {"Stack clash protection: unknown", "Control flow integrity: no"}


@functools.cache
def released():
    """The release's time: its last commit's, which dates every file it makes."""
    return int(subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"],
                              capture_output=True, text=True, check=True).stdout)


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def report_cases(platform, command, cases=None, where=""):
    """Runs the end-to-end CASES (by default, every one) on the program that
    COMMAND ends with."""
    for case in cases or end_to_end_cases():
        result = run(sys.executable, REPORT_TEST, "--order", platform.order, "--digits", platform.digits,
                     "--newline", platform.newline, case, "--", *command)
        check(result.returncode == 0, f"{platform.name}{where} {case}: {result.stdout.strip()}")


# What qemu-user says, and then exits 1, when the core it emulates cannot
# load a program: MIPS release 6's FPU, and release 5's P5600, know only
# the 2008 NaN encoding, and the programs ask for the legacy one.
REFUSED = "ELF binary's NaN mode not supported by CPU"


def check_unfit(platform, command):
    """On each core that PLATFORM's downloads are not for, the program that
    COMMAND ends with stops at once with SIGILL, or is refused at load, under
    the emulator that COMMAND names: it writes no report. Any other failure,
    such as a core that the emulator does not know, fails the check."""
    for core in [c for c in platform.unfit.split(",") if c != "-"]:
        emulator = command.index(platform.emulator)
        result = run(*command[: emulator + 1], "-cpu", core, *command[emulator + 1:], stdin=subprocess.DEVNULL)
        stopped = result.returncode in (-signal.SIGILL, 128 + signal.SIGILL)
        refused = result.returncode == 1 and REFUSED in result.stderr
        check((stopped or refused) and not result.stdout,
              f"{platform.name}: on a {core}, which it is not for, it ended with status {result.returncode},"
              f" neither SIGILL nor the loader's refusal, and wrote {result.stdout!r} and {result.stderr[-300:]!r}")


# MIPS32 release 2's instructions, but rdhwr: Linux's MIPS ABI reads the
# thread pointer with it on every core, and emulates it where it is missing.
MIPS32R2 = re.compile(r"\t(ext|ins|seb|seh|wsbh|rotrv?|di|ei|synci|ehb|[mf][ft]hc1|jalr\.hb|jr\.hb)\s")


# The 68020's 64-bit multiply and divide, which the 68060 lacks and Linux emulates there.
M68060_LACKS = re.compile(r"\t(mul[su]l|div[su]ll)\s+[^,\s]+,%d[0-7],%d[0-7]$", re.M)


def check_code(platform, program, readme=None):
    """What the README says of a program's code: on AArch64, return
    addresses signed (PAC) and no BTI mark, which the start files lack; on
    32-bit MIPS, the code of MIPS32 release 1, whatever its ELF header says;
    on the 68k, whether a 68060 needs Linux's emulation of instructions it
    lacks (and then qemu-user's 68060, which has none, ends the program)."""
    if platform.triple.startswith("aarch64-"):
        code = run(f"{platform.triple}-objdump", "-d", program).stdout
        notes = run("readelf", "-nW", program).stdout
        check("paciasp" in code and "autiasp" in code, f"{platform.name}: main does not sign its return address")
        check("BTI" not in notes, f"{platform.name}: the program is marked for BTI, which the README says it lacks")
    elif platform.triple.startswith(("mips-", "mipsel-")) and "-march=mips32" in platform.flags:
        found = sorted(set(MIPS32R2.findall(run(f"{platform.triple}-objdump", "-d", program).stdout)))
        check(not found, f"{platform.name}: the code holds MIPS32 release 2's {found}")
    elif platform.triple.startswith("m68k-") and readme is not None:
        lacking = M68060_LACKS.findall(run(f"{platform.triple}-objdump", "-d", program).stdout)
        said = "on a 68060, Linux emulates the 64-bit multiply" in readme
        check(said == bool(lacking), f"{platform.name}: the code holds {len(lacking)} instructions that the 68060 lacks,"
              f" and its README {'says' if said else 'does not say'} that it needs Linux's emulation of them")
        ran = run(platform.emulator, "-cpu", "m68060", program, stdin=subprocess.DEVNULL)
        check((ran.returncode in (-signal.SIGILL, 128 + signal.SIGILL)) == bool(lacking),
              f"{platform.name}: on qemu's 68060 it ended with status {ran.returncode}")


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def check_runs(platform, emulator, program):
    """The program that EMULATOR runs gives its report in every case on each
    oldest core it claims, and none on the cores it is not for."""
    check_unfit(platform, emulator + [program])
    for core in platform.cores.split(","):
        report_cases(platform, emulator + ["-cpu", core, program], where=f" on {core}")
