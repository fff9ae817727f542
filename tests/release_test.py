#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Checks a release that tools/release made: every file there and listed in
SHA256SUMS and in the README's Download table, the source archive building
and passing its tests with the README's commands, what the zips, the
tarballs and the Debian package hold, their READMEs and licences, the
package clean for lintian and hardening-check, the programs hardened (and
the Windows ones versioned), and every Windows and static Linux program
giving its report under its emulator, on the oldest cores it claims, in
every end-to-end case. The checks of different downloads run side by side;
the packages' one after another in each of two copies of the root.

The release must be signed: SHA256SUMS and the source by the keys of the
source tree (KEYS, minisign.pub), which the README names, and no file of the
release or of the tree may hold a secret key of BYTEORDER_RELEASE_KEYS. The
checksum and signature commands that the READMEs give are run as written,
the checksum ones with GNU's and BusyBox's sha256sum alike.

    release_test.py DIR ROOTS [NAME...]

ROOTS is what tools/debian-root made: the packages are installed, run and
purged in its roots ROOTS/N/install. With NAMEs (rows of cmake/platforms.txt)
it checks what `tools/release DIR NAME...` makes: those rows' files, the
source archive, the checksums and the signatures, and leaves the roots as
it found them, so that it passes again on the same roots.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import traceback
import zipfile

from platforms import ROOT, downloads, platforms, version
from report_test import check_report

REPORT_TEST = os.path.join(ROOT, "tests", "report_test.py")
CASES = subprocess.run([sys.executable, REPORT_TEST, "--list"], capture_output=True, text=True).stdout.split()
# hardening-check's lines that cannot say yes on Debian 12, and why: the only
# stack frame is under 4 KiB, so there is no probe to find; glibc's start
# files carry no CET marks, so the linker drops the program's.
UNPROVABLE = {"Stack clash protection: unknown", "Control flow integrity: no"}
# A download's README, read in a console or Notepad.
README_COLUMNS = 79

failures = []
checks = 0
counting = threading.Lock()
# The release's time: its last commit's, which dates every file it makes.
RELEASED = int(subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"],
                              capture_output=True, text=True, check=True).stdout)


def check(condition, message):
    global checks
    with counting:
        checks += 1
        if not condition:
            failures.append(message)
    return condition


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def readme_command(readme, heading):
    """The first line of the first code block under the README's HEADING."""
    block = readme.split(f"## {heading}\n", 1)[1].split("```\n", 2)[1]
    return block.splitlines()[0]


def report_cases(platform, command, cases=CASES, where=""):
    """Runs the end-to-end CASES (by default, every one) on the program that
    COMMAND ends with."""
    for case in cases:
        result = run(sys.executable, REPORT_TEST, "--order", platform.order, "--digits", platform.digits,
                     "--newline", platform.newline, case, "--", *command)
        check(result.returncode == 0, f"{platform.name}{where} {case}: {result.stdout.strip()}")


def check_unfit(platform, command):
    """On each core that PLATFORM's downloads are not for, the program that
    COMMAND ends with stops at once with SIGILL, or is refused at load, under
    the emulator that COMMAND names: it writes no report."""
    for core in [c for c in platform.unfit.split(",") if c != "-"]:
        emulator = command.index(platform.emulator)
        result = run(*command[: emulator + 1], "-cpu", core, *command[emulator + 1:], stdin=subprocess.DEVNULL)
        check((result.returncode in (-signal.SIGILL, 128 + signal.SIGILL) or result.returncode > 0) and not result.stdout,
              f"{platform.name}: on a {core}, which it is not for, it ended with status {result.returncode}"
              f" and wrote {result.stdout!r}")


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


def check_sboms(folder, sboms, scratch):
    """Every SBOM passes the strict JSON validator of CycloneDX's own
    library, and a copy broken in one field fails it."""
    validator = ["node", os.path.join(ROOT, "tests", "validate_sbom.js")]
    result = run(*validator, *[os.path.join(folder, s) for s in sboms])
    check(result.returncode == 0, f"the SBOMs: {result.stdout[-3000:]}{result.stderr[-1000:]}")
    broken = os.path.join(scratch, "broken.cdx.json")
    with open(os.path.join(folder, sboms[0])) as good, open(broken, "w") as copy:
        copy.write(good.read().replace('"alg": "SHA-256"', '"alg": "SHA-257"', 1))
    result = run(*validator, broken)
    check(result.returncode == 1 and "/metadata/component/hashes/0/alg" in result.stdout,
          f"a copy of {sboms[0]} with a hash named SHA-257 did not fail as such: {result.stdout}{result.stderr}")


def check_sums(folder, names):
    """SHA256SUMS lists every file, and sha256sum finds each one as listed."""
    with open(os.path.join(folder, "SHA256SUMS")) as sums:
        listed = sorted(line.split()[1] for line in sums)
    check(listed == names, f"SHA256SUMS lists {listed}")
    result = run("sha256sum", "--check", "SHA256SUMS", cwd=folder)
    check(result.returncode == 0, f"sha256sum --check: {result.stdout}{result.stderr}")


def check_source(archive, scratch):
    """The source archive holds one folder, in which the README's commands
    build and run the program and pass every test; returns what the build
    says of the project (its CMake cache)."""
    prefix = os.path.basename(archive)[: -len(".tar.gz")]
    with tarfile.open(archive) as tar:
        check(all(n == prefix or n.startswith(prefix + "/") for n in tar.getnames()),
              f"{archive} holds files outside {prefix}/")
        modes = {m.name: oct(m.mode) for m in tar.getmembers() if m.mode not in (0o644, 0o755)}
        check(not modes, f"{archive}: entries not 0644 or 0755: {sorted(modes.items())[:5]}")
        tar.extractall(scratch)
    tree = os.path.join(scratch, prefix)
    readme = open(os.path.join(tree, "README.md")).read()
    for heading in ("Build and run", "Build and test"):
        command = readme_command(readme, heading)
        result = run("bash", "-c", command, cwd=tree, stdin=subprocess.DEVNULL)
        check(result.returncode == 0, f"in the source archive, '{command}' failed: {result.stdout[-2000:]}")
    cache = {}
    for line in open(os.path.join(tree, "build", "release", "CMakeCache.txt")):
        match = re.fullmatch(r"(\w+):\w+=(.*)", line.rstrip("\n"))
        if match:
            cache[match.group(1)] = match.group(2)
    return cache


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def texts_asked():
    """The licences whose text a program that holds their code must carry, by SPDX id."""
    rows = [re.split(r"\s{2,}", l.strip()) for l in open(os.path.join(ROOT, "notices", "licences.txt"))
            if l.strip() and not l.startswith("#")]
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
    source, version, built = run("dpkg-query", "-W", "-f", "${source:Package}\t${source:Version}\t${Built-Using}",
                                 component["name"]).stdout.split("\t")
    version = version if source == name else dict(re.findall(r"([\w.+-]+) \(= ([^)]+)\)", built)).get(name)
    words = " ".join(text.split())
    check(f"they will give anyone who has this program, on request to authors@byteorder.example, the complete source of"
          f" {name} that this code was built from, Debian's source package {name} {version}," in words and
          f"https://snapshot.debian.org/package/{name}/{version}/" in words,
          f"{label} offers no source of {name} {version}, from which {component['name']} was built")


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


def readme_block(text, marker):
    """The lines of the first code block after MARKER in the README."""
    return text.split(marker, 1)[1].split("```\n", 2)[1].splitlines()


def secret_lines():
    """The lines of the secret keys that only they hold."""
    keys = os.environ.get("BYTEORDER_RELEASE_KEYS", "")
    if not check(os.path.isfile(os.path.join(keys, "minisign.key")),
                 "BYTEORDER_RELEASE_KEYS names no folder of keys: the secret keys cannot be looked for"):
        return []
    armour = open(os.path.join(keys, "openpgp-secret.asc")).read().splitlines()
    lines = [l for l in armour if len(l) >= 16 and not l.startswith(("-----", "=")) and ":" not in l]
    return lines + [open(os.path.join(keys, "minisign.key")).read().splitlines()[1]]


def check_no_secrets(paths):
    """No file of PATHS (files or folders) holds a line of a secret key."""
    secrets = [line.encode() for line in secret_lines()]
    holding = []
    for path in paths:
        for folder, _, files in os.walk(path) if os.path.isdir(path) else [(os.path.dirname(path), [], [os.path.basename(path)])]:
            for name in files:
                file = os.path.join(folder, name)
                if os.path.isfile(file) and not os.path.islink(file):
                    data = open(file, "rb").read()
                    if any(secret in data for secret in secrets):
                        holding.append(file)
    check(secrets and not holding, f"a secret key is in {holding}")


def check_signatures(folder, archive, scratch, readme, whole=True):
    """SHA256SUMS and the source archive are signed with the public keys of
    the source tree alone, which are those the README names; a copy changed
    by one byte fails each signature; the README's commands say so as
    written, and its checksum command works with BusyBox (on the file it
    names, which a release of some rows alone (WHOLE false) may not have)."""
    os.makedirs(scratch)
    env = dict(os.environ, GNUPGHOME=os.path.join(scratch, "gnupg"))
    os.makedirs(env["GNUPGHOME"], mode=0o700)
    keyring = os.path.join(scratch, "byteorder.gpg")
    with open(os.path.join(ROOT, "KEYS"), "rb") as keys, open(keyring, "wb") as out:
        subprocess.run(["gpg", "--dearmor"], stdin=keys, stdout=out, env=env, check=True)
    named = re.search(r"fingerprint\s+`([0-9A-F ]+)`", readme)
    fingerprint = named.group(1).replace(" ", "") if named else None
    minisign_key = re.search(r"minisign: `(RW[\w+/=]+)`", readme)
    tree_key = open(os.path.join(ROOT, "minisign.pub")).read().splitlines()[1]
    check(minisign_key and minisign_key.group(1) == tree_key, f"the README's minisign key is not minisign.pub's {tree_key}")

    for signed in ("SHA256SUMS", archive):
        result = run("gpgv", "--status-fd", "1", "--keyring", keyring, os.path.join(folder, signed + ".asc"),
                     os.path.join(folder, signed), env=env)
        valid = re.search(r"^\[GNUPG:\] VALIDSIG (\S+)", result.stdout, re.M)
        check(result.returncode == 0 and valid and valid.group(1) == fingerprint,
              f"{signed}.asc: not a good signature by the README's key {fingerprint}: {result.stdout}{result.stderr}")
    minisign = ["minisign", "-V", "-p", os.path.join(ROOT, "minisign.pub")]
    result = run(*minisign, "-m", os.path.join(folder, "SHA256SUMS"), "-x", os.path.join(folder, "SHA256SUMS.minisig"))
    check(result.returncode == 0 and f"Trusted comment: byteorder {version()}\n" in result.stdout,
          f"SHA256SUMS.minisig: {result.stdout}{result.stderr}")

    for signed in ("SHA256SUMS", archive):
        changed = os.path.join(scratch, signed)
        data = bytearray(open(os.path.join(folder, signed), "rb").read())
        data[len(data) // 2] ^= 1
        open(changed, "wb").write(data)
        result = run("gpgv", "--keyring", keyring, os.path.join(folder, signed + ".asc"), changed, env=env)
        check(result.returncode != 0, f"{signed}.asc: a copy changed by one byte verifies")
        if signed == "SHA256SUMS":
            result = run(*minisign, "-m", changed, "-x", os.path.join(folder, "SHA256SUMS.minisig"))
            check(result.returncode != 0, "SHA256SUMS.minisig: a copy changed by one byte verifies")

    # The README's commands, as written, where a user has the release's files and KEYS.
    commands = readme_block(readme, "tests/release_test.py runs each command of the block below")
    user = os.path.join(scratch, "user")
    os.makedirs(user)
    for name in os.listdir(folder):
        shutil.copy(os.path.join(folder, name), user)
    shutil.copy(os.path.join(ROOT, "KEYS"), user)
    for command in commands:
        if "sha256sum" in command:
            file = re.search(r"' (\S+)\$'", command).group(1)
            if not whole and not os.path.exists(os.path.join(folder, file)):
                continue
            check_checksum_command("README.md", command, os.path.join(scratch, "checksum"), folder, file, scratch)
        else:
            result = run("sh", "-c", command, cwd=user, env=env)
            check(result.returncode == 0, f"README.md: '{command}' said {result.stdout + result.stderr!r}")


def check_readme(label, text, newline, names, platform, intro):
    """A download's README: lines of under 80 columns, each ending in NEWLINE,
    each title underlined to its length, every file it names one of NAMES,
    and the example after the line INTRO what PLATFORM's program prints."""
    lines = text.split(newline.encode())
    rules = [(above, rule) for above, rule in zip(lines, lines[1:]) if re.fullmatch(rb"(=+|-+)", rule)]
    check(rules and all(len(above) == len(rule) for above, rule in rules),
          f"{label}: titles and their underlines differ in length: {[r for r in rules if len(r[0]) != len(r[1])]}")
    after = text.decode().split(intro + newline * 2, 1)
    example = after[1].split(newline * 2, 1)[0] if len(after) == 2 else ""
    config = type("Config", (), {"order": platform.order, "digits": int(platform.digits)})
    try:
        check_report("".join(line[4:] + newline for line in example.split(newline)), config, newline)
        problem = None
    except AssertionError as error:
        problem = error
    check(problem is None, f"{label}: its example after {intro!r} is not what the program prints: {problem}")
    check(text.endswith(newline.encode()) and all(b"\r" not in l and b"\n" not in l for l in lines),
          f"{label}: its lines do not all end in {newline!r}")
    long = [l for l in lines if len(l) > README_COLUMNS]
    check(not long, f"{label}: lines over {README_COLUMNS} columns: {long[:3]}")
    named = set(re.findall(r"\b[A-Za-z][\w.-]*\.(?:exe|txt|zip|tar\.gz|1)\b|\bSHA256SUMS\b|\bLICENSE\b", text.decode()))
    check(named <= names, f"{label}: names {sorted(named - names)}, which the download does not hold")
    check(re.search(rb"@[A-Z_]+@", text) is None, f"{label}: a placeholder is left")


def copyright_line():
    with open(os.path.join(ROOT, "LICENSE")) as licence:
        return next(line.strip() for line in licence if line.startswith("Copyright "))


def check_windows(archive, platform, scratch, names, project, wine_prefix):
    folder = os.path.basename(archive)[: -len(".zip")]
    expected = [f"{folder}/byteorder.exe", f"{folder}/README.txt", f"{folder}/LICENSE.txt"]
    with zipfile.ZipFile(archive) as contents:
        if not check(contents.namelist() == expected, f"{archive} holds {contents.namelist()}"):
            return
        dated = {i.date_time for i in contents.infolist()}
        check(dated == {time.gmtime(RELEASED // 2 * 2)[:6]},
              f"{archive}: its entries are dated {sorted(dated)}, not the even second at or before the release's time")
        contents.extractall(scratch)
    with open(os.path.join(scratch, folder, "README.txt"), "rb") as readme:
        check_readme(f"{folder}/README.txt", readme.read(), "\r\n", names | {"byteorder.exe", "README.txt", "LICENSE.txt"},
                     platform, "A run of this program printed:")
    with open(os.path.join(scratch, folder, "LICENSE.txt"), "rb") as got:
        text = got.read()
    check(b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), f"{folder}/LICENSE.txt: not CR LF alone")
    program = os.path.join(scratch, folder, "byteorder.exe")
    check_licence(f"{folder}/LICENSE.txt", text.decode().replace("\r\n", "\n"), archive, program)

    objdump = f"{platform.triple}-objdump"
    headers = run(objdump, "-p", program).stdout
    flags = {"DYNAMIC_BASE", "NX_COMPAT"} | ({"HIGH_ENTROPY_VA"} if platform.digits == "16" else set())
    check(flags <= set(headers.split()), f"{folder}: the PE lacks {flags - set(headers.split())}")
    check("no symbols" in run(objdump, "-t", program).stdout, f"{folder}: byteorder.exe is not stripped")
    imports = run("cmake", f"-DOBJDUMP={objdump}", f"-DPROGRAM={program}",
                  "-P", os.path.join(ROOT, "tests", "check_imports.cmake"))
    check(imports.returncode == 0, f"{folder}: {imports.stderr.strip()}")

    strings = run("strings", "-el", program).stdout.splitlines()
    resource = dict(zip(strings, strings[1:]))
    for key, value in (("ProductName", project["CMAKE_PROJECT_NAME"]), ("ProductVersion", version()),
                       ("FileVersion", version()), ("FileDescription", project["CMAKE_PROJECT_DESCRIPTION"]),
                       ("LegalCopyright", copyright_line())):
        check(resource.get(key) == value, f"{folder}: version resource {key} is {resource.get(key)!r}, not {value!r}")

    wine = ["env", "WINEDEBUG=-all", f"WINEPREFIX={wine_prefix}", platform.emulator]
    report_cases(platform, wine + [program])


def check_tarball(archive, platform, scratch, names):
    """A tarball: its folder, README and licence; the program, static against
    musl and hardened as far as musl allows, or linked dynamically against
    glibc and hardened as a package's is; its report on each oldest core."""
    folder = os.path.basename(archive)[: -len(".tar.gz")]
    expected = [folder] + [f"{folder}/{n}" for n in ("LICENSE", "README", "byteorder", "byteorder.1")]
    with tarfile.open(archive) as tar:
        members = tar.getmembers()
        check([m.name for m in members] == expected, f"{archive} holds {[m.name for m in members]}")
        check({(m.uid, m.gid, m.uname, m.gname) for m in members} == {(0, 0, "", "")},
              f"{archive}: its entries are not owned by 0:0 alone")
        check({m.mtime for m in members} == {RELEASED}, f"{archive}: its entries are not dated by the release's time")
        modes = {m.name.rsplit("/", 1)[-1]: m.mode for m in members}
        check(modes.get("byteorder") == 0o755 and modes.get("README") == 0o644, f"{archive}: modes {modes}")
        tar.extractall(scratch)
    with open(os.path.join(scratch, folder, "README"), "rb") as readme:
        text = readme.read()
    check_readme(f"{folder}/README", text, "\n", names | {"byteorder", "byteorder.1", "README", "LICENSE"}, platform,
                 "A run of this program printed:")
    # Its checksum and minisign commands, as written.
    lines = [l.strip() for l in text.decode().splitlines() if l.startswith("    ")]
    checksum = [l for l in lines if "sha256sum" in l]
    if check(len(checksum) == 1, f"{folder}/README gives {checksum} to check its checksum"):
        check_checksum_command(f"{folder}/README", checksum[0], os.path.join(scratch, "checksum"),
                               os.path.dirname(archive), os.path.basename(archive), scratch)
    minisign = "\n".join(l for l in lines if l.startswith(("key=", "minisign ")))
    result = run("sh", "-c", minisign, cwd=os.path.dirname(archive))
    check(result.returncode == 0 and "Signature and comment signature verified" in result.stdout,
          f"{folder}/README: '{minisign}' said {result.stdout + result.stderr!r}")
    program = os.path.join(scratch, folder, "byteorder")
    with open(os.path.join(scratch, folder, "LICENSE")) as got:
        check_licence(f"{folder}/LICENSE", got.read(), archive, program)
    headers = run("readelf", "-hlSdW", program).stdout
    # Its README speaks of CET, which the program lacks, on x86 alone.
    x86 = platform.triple.startswith(("i686-", "x86_64-"))
    check(("CET" in text.decode()) == x86, f"{folder}/README: {'no word' if x86 else 'a word'} of x86's CET marks")
    check(not re.search(r"x86 feature: .*(IBT|SHSTK)", run("readelf", "-nW", program).stdout),
          f"{platform.name}: the program has CET marks, which its README says it lacks")
    check(".symtab" not in headers, f"{platform.name}: the program is not stripped")
    check(re.search(r"GNU_STACK(\s+\S+){5}\s+RW ", headers) is not None, f"{platform.name}: its stack may execute")
    words = " ".join(text.decode().split())  # the README's words, whatever its lines
    check_code(platform, program, words)
    emulator = [platform.emulator]
    if platform.release == "glibc":
        # Linked against the system's glibc: as hardened as a package's
        # program, and its README names the newest glibc its symbols ask for.
        emulator += ["-L", f"/usr/{platform.triple}"]
        check("INTERP" in headers, f"{platform.name}: the program names no dynamic loader")
        report = run("hardening-check", program).stdout.splitlines()[1:]
        unproven = {re.sub(r",.*", "", line.strip()) for line in report if ": yes" not in line}
        # Where GCC has no stack protector for the processor, the README says so.
        bare = "GCC has no stack protector for this processor" in words
        check(unproven == UNPROVABLE | ({"Stack protected: no"} if bare else set()),
              f"{platform.name}: hardening-check: {sorted(unproven)}")
        check_relocations(folder, words, program)
        asked = re.findall(r"GLIBC_([0-9][0-9.]*)", run("readelf", "-VW", program).stdout)
        newest = max(asked, key=lambda v: [int(n) for n in v.split(".")]) if asked else None
        check(newest and f"it needs glibc {newest} or later" in words,
              f"{folder}/README does not name glibc {newest}, the newest its program asks for")
        loaded = [(c["name"], c.get("properties"), c.get("licenses")) for c in loaded_components(archive)]
        check(loaded == [("glibc", [{"name": "byteorder:least-version", "value": newest}],
                          [{"expression": "LGPL-2.1-or-later"}])],
              f"{archive}.cdx.json: the program loads {loaded}, not the system's glibc {newest} or later")
    else:
        pie = "-static-pie" in platform.flags.split(",")
        check("INTERP" not in headers, f"{platform.name}: the program asks for a dynamic loader")
        check("GNU_RELRO" not in headers, f"{platform.name}: a RELRO segment, which nothing in a static musl program protects")
        check(("DYN (Position-Independent Executable file)" in headers) == pie,
              f"{platform.name}: {'not ' if pie else ''}a static PIE")
        if pie:
            check(re.search(r"\(FLAGS\)\s+BIND_NOW", headers) is not None, f"{platform.name}: no BIND_NOW")
    cores = platform.cores.split(",")
    check_unfit(platform, emulator + [program])
    report_cases(platform, emulator + ["-cpu", cores[0], program])
    for core in cores[1:]:
        report_cases(platform, emulator + ["-cpu", core, program], ["input-at-end"], f" on {core}")


def check_by_hand(archive, platform, root):
    """The tarball README's install and removal commands, as written, as root
    in a fresh Debian root: the program then runs by its name and its manual
    page shows, and after the removal neither is left, nor the folder that
    the install made for the page."""
    folder = os.path.basename(archive)[: -len(".tar.gz")]
    with tarfile.open(archive) as tar:
        tar.extractall(os.path.join(root, "tmp"))
    readme = open(os.path.join(root, "tmp", folder, "README")).read()
    install = [l.strip() for l in readme.splitlines() if l.startswith("    install ")]
    remove = [l.strip() for l in readme.splitlines() if l.startswith(("    rm ", "    rmdir "))]
    check(len(install) == 2 and len(remove) == 2, f"{folder}/README: install {install}, remove {remove}")
    check(not os.path.exists(os.path.join(root, "usr/local/share/man/man1")),
          "the root is not fresh: it has /usr/local/share/man/man1")
    result = in_root(root, "sh", "-c", f"cd /tmp/{folder} && " + " && ".join(install))
    check(result.returncode == 0, f"{folder}/README: {install} failed in a fresh root: {result.stderr}")
    report_cases(platform, [os.path.join(ROOT, "tools", "debian-root"), "in", root, "byteorder"], ["input-at-end"],
                 " installed by hand")
    page = in_root(root, "man", "byteorder").stdout.strip().splitlines()
    check(page and page[-1].startswith(f"byteorder {version()}"), f"{folder}: installed by hand, man shows {page[-1:]}")
    result = in_root(root, "sh", "-c", " && ".join(remove))
    left = [f for f in ("usr/local/bin/byteorder", "usr/local/share/man/man1/byteorder.1", "usr/local/share/man/man1")
            if os.path.lexists(os.path.join(root, f))]
    check(result.returncode == 0 and not left and in_root(root, "man", "-w", "byteorder").returncode != 0,
          f"{folder}/README: {remove} left {left}")
    shutil.rmtree(os.path.join(root, "tmp", folder))


def deb_files(package):
    contents = run("dpkg-deb", "-c", package).stdout
    return sorted(line.split()[-1].lstrip(".") for line in contents.splitlines() if not line.startswith("d"))


def check_deb(package, platform, scratch, root, release="12"):
    """A package whole, on the oldest Debian release it is for."""
    arch = platform.debian
    files = deb_files(package)
    expected = sorted(["/usr/bin/byteorder", "/usr/share/man/man1/byteorder.1.gz",
                       "/usr/share/doc/byteorder/copyright", "/usr/share/doc/byteorder/changelog.gz",
                       "/usr/share/doc/byteorder/changelog.Debian.gz", "/usr/share/lintian/overrides/byteorder"])
    check(files == expected, f"{arch}: the package holds {files}")
    fields = run("dpkg-deb", "-f", package, "Architecture", "Depends").stdout
    check(re.fullmatch(rf"Architecture: {arch}\nDepends: libc6 \(>= [0-9.]+\)\n", fields) is not None,
          f"{arch}: the package says {fields!r}")

    lintian = run("lintian", "-I", package)
    findings = [line for line in lintian.stdout.splitlines() if re.match(r"[EWI]: ", line)]
    check(lintian.returncode == 0 and not findings, f"{arch}: lintian: {findings or lintian.stderr}")

    subprocess.run(["dpkg-deb", "-x", package, scratch], check=True)
    program = os.path.join(scratch, "usr", "bin", "byteorder")
    with open(os.path.join(scratch, "usr", "share", "doc", "byteorder", "copyright")) as copyright:
        # The header's Comment, as its text: its lines less their indent, " ." a blank line.
        text = "\n".join("" if l == " ." else l[1:] if l.startswith(" ") else l for l in copyright.read().splitlines())
    check_licence(f"{arch}: its copyright file", text, package, program, project=False)
    # What it loads is the libc6 of its architecture, in the Debian release whose root it was read in.
    codename = re.search(r"^VERSION_CODENAME=(\w+)$", open(os.path.join(root, "etc", "os-release")).read(), re.M).group(1)
    loaded = [(c["name"], c["purl"].split("?")[1], c.get("licenses")) for c in loaded_components(package)]
    check(loaded == [("libc6", f"arch={arch}&distro={codename}", [{"expression": "LGPL-2.1-or-later"}])],
          f"{arch}: its SBOM says the program loads {loaded}, not Debian {release}'s libc6 for {arch}")
    if platform.triple.startswith("aarch64-"):
        check_code(platform, program)
    report = run("hardening-check", program).stdout.splitlines()[1:]
    unproven = {line.strip() for line in report if ": yes" not in line}
    check({re.sub(r",.*", "", line) for line in unproven} == UNPROVABLE, f"{arch}: hardening-check: {sorted(unproven)}")
    if arch not in ("amd64", "i386"):
        print(f"release: {arch}: hardening-check cannot judge its stack clash protection (it has no disassembler"
              " for it) nor its control flow integrity (it looks for x86's CET marks alone)")
    check_installed(package, platform, arch, files, root, release)


def in_root(root, *command):
    return run(os.path.join(ROOT, "tools", "debian-root"), "in", root, "MANWIDTH=80", *command)


def check_installed(package, platform, arch, files, root, release="12", cases=CASES):
    """In a Debian root (of RELEASE) with ARCH enabled: apt installs the
    package and, by its Depends, that architecture's libc6; the program gives
    its report in the CASES, run in the root (under the root's qemu, named),
    with the root's own libraries; its manual page shows; and a purge leaves
    nothing of it. Where the archive lists ARCH's packages but cannot serve
    them, the check says so, by name, as a fact about the archive."""
    machine = run("dpkg", "--print-architecture").stdout.strip()
    native = arch == machine
    libc6 = lambda: in_root(root, "dpkg-query", "-W", "-f=${Status}", f"libc6:{arch}").stdout
    # apt, and the tools that dpkg runs for it, see the root's own architecture
    # and the package's, as on a user's machine, and not the others that the
    # root has for other packages: that also spares each call a cache of all
    # of their archives.
    with open(os.path.join(root, "tmp", f"apt-{arch}.conf"), "w") as config:
        config.write("APT::Architectures {%s };\n" % "".join(f' "{a}";' for a in dict.fromkeys([machine, arch])))
    apt = lambda *arguments: in_root(root, f"APT_CONFIG=/tmp/apt-{arch}.conf", "apt-get", *arguments)
    check(native or libc6() != "install ok installed", f"{arch}: the root has libc6:{arch} before the package")
    shutil.copy(package, os.path.join(root, "tmp"))
    installed = apt("install", "-y", "-q", "--no-install-recommends", f"/tmp/{os.path.basename(package)}")
    said = installed.stdout + installed.stderr
    unserved = re.findall(rf"/([^/_\s]+)_[^/_\s]+_{arch}\.deb\s+404\s+Not Found", said)
    if installed.returncode != 0 and unserved:
        print(f"release: Debian {release}: the archive here lists {', '.join(sorted(set(unserved)))} for {arch} but"
              f" serves no file of {'it' if len(set(unserved)) == 1 else 'them'} (404), so the {arch} package cannot"
              f" be proven on Debian {release} here")
        return
    if not check(installed.returncode == 0, f"{arch}: apt could not install it on Debian {release}: {said[-1500:]}"):
        return
    check(libc6() == "install ok installed", f"{arch}: installing it on Debian {release} brought no libc6:{arch}")
    # In the root, so that the program's loader and libraries are the root's own.
    in_the_root = [os.path.join(ROOT, "tools", "debian-root"), "in", root]
    report_cases(platform, in_the_root + ([] if native else [platform.emulator]) + ["/usr/bin/byteorder"], cases,
                 f" on Debian {release}")
    if not native:
        check_unfit(platform, in_the_root + [platform.emulator, "/usr/bin/byteorder"])
    page = in_root(root, "man", "byteorder").stdout.strip().splitlines()
    check(page and "General Commands Manual" in page[0] and page[-1].startswith(f"byteorder {version()}"),
          f"{arch}: man byteorder shows {page[:1]} ... {page[-1:]}")
    purged = apt("purge", "-y", "-q", f"byteorder:{arch}")
    left = [f for f in files + ["/usr/share/doc/byteorder"] if os.path.lexists(root + f)]
    gone = in_root(root, "dpkg-query", "-W", "-f=${Status}", f"byteorder:{arch}").stdout in ("", "unknown ok not-installed")
    check(purged.returncode == 0 and not left and gone, f"{arch}: the purge left {left or purged.stdout[-500:]}")


def main(folder, roots, *only):
    rows = {p.name: p for p in platforms()}
    unknown = [name for name in only if name not in rows]
    if unknown:
        sys.exit(f"release_test: no platform {', '.join(unknown)} in cmake/platforms.txt")
    made = [m for m in downloads() if not only or m[0] == "-" or m[0] in only]
    present = set(os.listdir(folder))
    source_archive = made[0][2]
    sums = {"SHA256SUMS", "SHA256SUMS.asc", "SHA256SUMS.minisig"}
    sboms = {file + ".cdx.json" for _, kind, file in made if kind != "source"}
    expected = {file for _, _, file in made} | sboms | sums | {source_archive + ".asc"}
    check(present == expected, f"missing {sorted(expected - present)}, unexpected {sorted(present - expected)}")
    undated = sorted(f for f in present if os.stat(os.path.join(folder, f)).st_mtime != RELEASED)
    check(not undated, f"{undated} are not dated by the release's time, {RELEASED}")
    check_sums(folder, sorted({file for _, _, file in made} | sboms))
    readme = open(os.path.join(ROOT, "README.md")).read()
    listed = set(re.findall(r"^\| `([^`]+)` \|", readme.split("## Download\n", 1)[1].split("\n## ", 1)[0], re.M))
    table = (present - sboms) | {"FILE.cdx.json"}
    check(only or listed == table, f"README's Download table lists {sorted(listed - table)} beyond the release,"
          f" and not {sorted(table - listed)}")
    # The files a download's README may name: those of the whole release, though only some rows were made.
    names = ({file for _, kind, file in downloads() if kind in ("source", "zip", "musl", "glibc")} |
             {file + ".cdx.json" for _, kind, file in downloads() if kind != "source"} | sums | {"KEYS"})
    path = lambda file: os.path.join(folder, file)

    def timed(name, task, *arguments):
        """TASK, which says how long it took when it ends."""
        def run_task():
            start = time.monotonic()
            try:
                return task(*arguments)
            finally:
                print(f"release: checked {name} in {time.monotonic() - start:.0f} s", flush=True)
        return pool.submit(run_task)

    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0)) + 2) as pool:
        # Each package is checked whole on the oldest Debian release it is
        # for, and installed, run and purged on each later one, in a root of
        # each release; Debian 12's has the most packages, which run in two
        # copies of it, one after another in each, as apt and dpkg take one
        # at a time. The first also takes this machine's tarball, whose
        # program runs there as it is.
        debs = [(name, file) for name, kind, file in made if kind == "deb"]
        debians = lambda name: rows[name].debians.split(",")
        by_hand = [(n, f) for n, k, f in made if k == "musl" and rows[n].family == "native"]
        releases = sorted({r for name, _ in debs for r in debians(name)}, key=int) or (["12"] if by_hand else [])
        lanes = [(releases[0], os.path.join(roots, releases[0], "install")),
                 (releases[0], os.path.join(roots, releases[0], "install-2"))] if releases else []
        lanes += [(r, os.path.join(roots, r, "install")) for r in releases[1:]]
        if lanes:
            subprocess.run(["rm", "-rf", "--one-file-system", lanes[1][1]], check=True)
            subprocess.run(["cp", "-a", lanes[0][1], lanes[1][1]], check=True)

        def packages(lane):
            release, root = lanes[lane]
            whole = [(n, f) for n, f in debs if debians(n)[0] == release]
            if lane == 0 and by_hand:
                name, file = by_hand[0]
                check_by_hand(path(file), rows[name], root)
            if lane < 2:
                whole = whole[lane::2]
            for name, file in whole:
                check_deb(path(file), rows[name], os.path.join(scratch, file), root, release)
            for name, file in debs:
                if release in debians(name)[1:]:
                    check_installed(path(file), rows[name], rows[name].debian, deb_files(path(file)), root, release,
                                    ["input-at-end"])

        # The longest first: the packages, then the source, which the zips wait for.
        lane_tasks = [timed(f"the packages on Debian {lanes[lane][0]} in {lanes[lane][1]}", packages, lane)
                      for lane in range(len(lanes))]
        source = timed("the source", check_source, path(source_archive), os.path.join(scratch, "source"))

        def windows():  # in WINEPREFIX, or else in one prefix made here, which Wine announces on standard error
            zips = [(name, file) for name, kind, file in made if kind == "zip"]
            prefix = os.environ.get("WINEPREFIX")
            if zips and not prefix:
                prefix = os.path.join(scratch, "wine")
                run("env", "WINEDEBUG=-all", f"WINEPREFIX={prefix}", rows[zips[0][0]].emulator, "wineboot", "--init")
            project = source.result()
            for name, file in zips:
                check_windows(path(file), rows[name], os.path.join(scratch, name), names, project, prefix)

        tasks = lane_tasks + [source, timed("the zips", windows), timed("the SBOMs", check_sboms, folder, sorted(sboms), scratch),
                 timed("the signatures", check_signatures, folder, source_archive, os.path.join(scratch, "signatures"), readme,
                       not only)] + [
            timed(file, check_tarball, path(file), rows[name], os.path.join(scratch, name), names)
            for name, kind, file in made if kind in ("musl", "glibc")]
        for task in tasks:
            try:
                task.result()
            except Exception:  # a check that could not go on is a failure, and the others still count
                check(False, traceback.format_exc())
        check_no_secrets([folder, scratch] + [os.path.join(ROOT, f) for f in
                                              run("git", "ls-files", cwd=ROOT).stdout.splitlines()])
        if lanes:
            subprocess.run(["rm", "-rf", "--one-file-system", lanes[1][1]], check=True)

    for failure in failures:
        print(f"FAIL {failure}")
    print(f"release: {checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
