# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What the checks of a release share: the runs of a program in the end-to-end cases and on the cores it is not for,
and the checks of what every download's README, licence and SBOM say, and
of what a Linux tarball holds. tests/release_test.py and each kind's
checker, tests/kinds/KIND.py, use them."""

import contextlib
import hashlib
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, skip
from licences import Failure
from licences.debian import source_package
from licences.tables import contact
from tables import ROOT, kinds
from report_test import check_report

REPORT_TEST = os.path.join(ROOT, "tests", "report_test.py")
CASES = subprocess.run([sys.executable, REPORT_TEST, "--list"], capture_output=True, text=True).stdout.split()
# hardening-check's lines that cannot say yes on Debian 12, and why: the only
# stack frame is under 4 KiB, so there is no probe to find; glibc's start
# files carry no CET marks, so the linker drops the program's.
UNPROVABLE = {"Stack clash protection: unknown", "Control flow integrity: no"}
# A download's README, read in a console or Notepad.
README_COLUMNS = 79
# What every package and licence file names, as CONTACT sets it: the
# project's homepage, and its e-mail address, in a package as its maintainer.
HOMEPAGE, EMAIL = contact()["homepage"], contact()["email"]
MAINTAINER = f"the byteorder authors <{EMAIL}>"
# The release's time: its last commit's, which dates every file it makes.
RELEASED = int(subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"],
                              capture_output=True, text=True, check=True).stdout)


def readme_names(release, files, named, what):
    """The (row, path) of FILES whose file the README's commands of WHAT
    name, NAMED: those commands are checked on it alone. Where this release
    does not hold it, as a release of some rows alone may not, that is a
    skip; where no release makes it, a failure."""
    chosen = [(platform, path) for platform, path in files if os.path.basename(path) == named]
    if not chosen and named in release.files.values():
        skip(f"README.md names {named} in its {what}, which this release does not hold")
    elif not chosen:
        check(False, f"README.md names {named} in its {what}, which no release makes")
    return chosen


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def report_cases(platform, command, cases=CASES, where=""):
    """Runs the end-to-end CASES (by default, every one) on the program that
    COMMAND ends with."""
    for case in cases:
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


def wrong_report(text, platform, newline="\n"):
    """What is wrong with TEXT as PLATFORM's report, its lines ending in
    NEWLINE, or None."""
    config = type("Config", (), {"order": platform.order, "digits": int(platform.digits)})
    try:
        check_report(text, config, newline)
    except AssertionError as error:
        return error
    return None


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
    problem = wrong_report("".join(line[4:] + newline for line in example.split(newline)), platform, newline)
    check(problem is None, f"{label}: its example after {intro!r} is not what the program prints: {problem}")
    check(text.endswith(newline.encode()) and all(b"\r" not in line and b"\n" not in line for line in lines),
          f"{label}: its lines do not all end in {newline!r}")
    long = [line for line in lines if len(line) > README_COLUMNS]
    check(not long, f"{label}: lines over {README_COLUMNS} columns: {long[:3]}")
    # A name ends where no word goes on: byteorder-1.4.1-windows-x86 names no manual page.
    named = set(re.findall(r"\b[A-Za-z][\w.-]*\.(?:exe|txt|zip|tar\.gz|1)(?![\w-])|\bSHA256SUMS\b|\bLICENSE\b",
                           text.decode()))
    check(named <= names, f"{label}: names {sorted(named - names)}, which the download does not hold")
    check(re.search(rb"@[A-Z_]+@", text) is None, f"{label}: a placeholder is left")


def in_root(root, *command):
    return run(os.path.join(ROOT, "tools", "debian-root"), "in", root, "MANWIDTH=80", *command)


def typed_in_root(root, folder, *settings):
    """How a user types a line in FOLDER of the Debian ROOT: a function from
    the line to the command that runs it there, with SETTINGS (NAME=VALUE)
    in its environment."""
    return lambda line: [os.path.join(ROOT, "tools", "debian-root"), "in", root, *settings, "sh", "-c",
                         f"cd {folder} && {line}"]


def root_stubs(root, **stubs):
    """Puts each of STUBS, a NAME and the one line of its shell script, into
    ROOT's /usr/local/bin, first on the root's search path: sudo that runs
    its command, or a tool as the system that the root stands for sets it."""
    for name, line in stubs.items():
        path = os.path.join(root, "usr", "local", "bin", name)
        with open(path, "w") as script:
            script.write(f"#!/bin/sh\n{line}\n")
        os.chmod(path, 0o755)


# sudo, for a README's commands, where the checker is root already.
SUDO = 'exec "$@"'


def check_linux_tarball(archive, platform, scratch, names):
    """What a Linux tarball holds, whatever its program is linked with: its
    folder, owned by root and dated by the release; its README, whose
    checksum and minisign commands work as written; its licence; and the
    program, stripped, with a stack that cannot execute, no CET marks, and the
    code its README describes. Returns the program, its headers (readelf
    -hlSdW) and the README's words, whatever its lines."""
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
    lines = [line.strip() for line in text.decode().splitlines() if line.startswith("    ")]
    checksum = [line for line in lines if "sha256sum" in line]
    if check(len(checksum) == 1, f"{folder}/README gives {checksum} to check its checksum"):
        check_checksum_command(f"{folder}/README", checksum[0], os.path.join(scratch, "checksum"),
                               os.path.dirname(archive), os.path.basename(archive), scratch)
    minisign = "\n".join(line for line in lines if line.startswith(("key=", "minisign ")))
    result = run("sh", "-c", minisign, cwd=os.path.dirname(archive))
    check(result.returncode == 0 and "Signature and comment signature verified" in result.stdout,
          f"{folder}/README: '{minisign}' said {result.stdout + result.stderr!r}")
    program = os.path.join(scratch, folder, "byteorder")
    with open(os.path.join(scratch, folder, "LICENSE")) as got:
        check_licence(f"{folder}/LICENSE", got.read(), archive, program)
    headers = run("readelf", "-hlSdW", program).stdout
    # Its README speaks of CET, which the program lacks, on x86 alone.
    x86 = platform.triple.startswith(("i686-", "x86_64-"))
    check(not re.search(r"x86 feature: .*(IBT|SHSTK)", run("readelf", "-nW", program).stdout),
          f"{platform.name}: the program has CET marks, which its README says it lacks")
    check(".symtab" not in headers, f"{platform.name}: the program is not stripped")
    check(re.search(r"GNU_STACK(\s+\S+){5}\s+RW ", headers) is not None, f"{platform.name}: its stack may execute")
    words = " ".join(text.decode().split())
    check(("CET" in words) == x86, f"{folder}/README: {'no word' if x86 else 'a word'} of x86's CET marks")
    check_code(platform, program, words)
    return program, headers, words


def check_runs(platform, emulator, program):
    """The program that EMULATOR runs gives its report in every case on each
    oldest core it claims, and none on the cores it is not for."""
    check_unfit(platform, emulator + [program])
    for core in platform.cores.split(","):
        report_cases(platform, emulator + ["-cpu", core, program], where=f" on {core}")


def readme_blocks(marker, text=None):
    """The code blocks of README.md (or of its TEXT) after the comment that
    begins with MARKER, up to the next comment or heading: each a list of
    its commands, as a user types them."""
    text = text or open(os.path.join(ROOT, "README.md")).read()
    part = re.split(r"<!--|\n## ", text.split("<!-- " + marker, 1)[1].split("-->", 1)[1], maxsplit=1)[0]
    return [[line.strip() for line in block.splitlines()]
            for block in re.findall(r"^ *```\n(.*?)^ *```$", part, re.M | re.S)]


def get_it_row(kind, text=None):
    """The cells of the README's (or its TEXT's) first table's row that
    KIND's maker gives it: the system, its file and how to install and run
    it."""
    text = text or open(os.path.join(ROOT, "README.md")).read()
    system = kinds()[kind].cells.split(" | ")[0]
    row = re.search(rf"^\| {re.escape(system)} \| ([^|\n]*) \| ([^|\n]*) \|$", text, re.M)
    return (system, *row.groups()) if row else (system, "", "")


def get_it(kind, which=0, text=None):
    """A command of the README's (or its TEXT's) first table, in the row
    that KIND's maker gives it, as a user types it: its cell's first
    command, or WHICH."""
    commands = re.findall(r"`([^`]+)`", get_it_row(kind, text)[2])
    return commands[which] if len(commands) > which else None


def typed_step(command):
    """COMMAND's status and what it said, with its input at an end."""
    done = run(*command, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout + done.stderr


# A package manager's question, which ends with its choices and, in
# zypper's way, its default: "[y/n/...] (y): ", pacman's "[Y/n] ", or
# dnf's "[y/N]: ".
QUESTION = re.compile(rb"\[[^]\n]*\]:? (\([a-z]\): )?$")


def answered(command, timeout=120, answer=b""):
    """COMMAND's status and what it showed, run in a terminal where each
    of its questions is answered by ANSWER, then Enter: by default, its
    default."""
    master, slave = os.openpty()
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    shown, deadline = b"", time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            if select.select([master], [], [], 0.5)[0]:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal's other side has closed
                    chunk = b""
                if not chunk:
                    break
                shown += chunk
                if QUESTION.search(re.sub(rb"\x1b\[[0-9;?]*[@-~]", b"", shown)):  # less the terminal's controls
                    time.sleep(0.3)  # zypper empties its input before it reads an answer
                    os.write(master, answer + b"\r")
                    shown += answer + b"\n"
    finally:
        if process.poll() is None:
            process.kill()
        status = process.wait()
        os.close(master)
    return status, shown.decode(errors="replace")


def check_get_it_typed(command, typed, platform, case="input-at-end", where="", step_by=typed_step):
    """COMMAND, the README's install and run from its first table, as a user
    types it: each step that && joins runs in turn as TYPED makes it (in the
    user's folder, root or engine), by STEP_BY (which may answer its
    questions); each step but the last must succeed, and the last, the
    program, gives its report in CASE. Says whether the steps succeeded."""
    *steps, last = command.split(" && ")
    for step in steps:
        status, said = step_by(typed(step))
        if not check(status == 0, f"README.md: '{step}'{where} ended with status {status}: {said[-1000:]!r}"):
            return False
    report_cases(platform, typed(last), [case], f": '{command}'{where}")
    return True


def as_user(scratch, **tools):
    """An environment in which a README's commands run as written: sudo
    runs its command as the checker, and each TOOL (a name, given as the
    command that stands for it) runs with the options that keep it in
    SCRATCH, not in this machine's own state."""
    folder = os.path.join(scratch, "bin")
    os.makedirs(folder, exist_ok=True)
    for name, command in {"sudo": [], **tools}.items():
        command = [shutil.which(command[0]), *command[1:]] if command else []  # the tool itself, not its stand-in
        with open(os.path.join(folder, name), "w") as stub:
            stub.write("#!/bin/sh\nexec " + " ".join(f"'{word}'" for word in command) + ' "$@"\n')
        os.chmod(os.path.join(folder, name), 0o755)
    return dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}")


def check_signature_commands(release, scratch, env, trust, verify, copies, good=lambda said: True):
    """The README's check of a package's signature, as written, in a folder
    of each of COPIES (a name, then what puts its files in that folder),
    with KEYS beside it: the TRUST commands, run in the folder of the copy
    "signed", succeed; VERIFY passes that copy, as GOOD says of what it
    said, and fails on every other."""
    folders = {}
    for copy, put in copies.items():
        folders[copy] = os.path.join(scratch, copy)
        os.makedirs(folders[copy])
        os.link(os.path.join(release.folder, "KEYS"), os.path.join(folders[copy], "KEYS"))
        put(folders[copy])
    for command in trust:
        trusted = run("sh", "-c", command, cwd=folders["signed"], env=env)
        check(trusted.returncode == 0, f"README.md: '{command}' said {trusted.stdout + trusted.stderr!r}")
    said = {copy: run("sh", "-c", verify, cwd=folder, env=env) for copy, folder in folders.items()}
    check(said["signed"].returncode == 0 and good(said["signed"]),
          f"README.md: '{verify}' said {said['signed'].stdout + said['signed'].stderr!r}")
    for copy in [c for c in folders if c != "signed"]:
        check(said[copy].returncode != 0,
              f"README.md: '{verify}' passes the {copy} copy: {said[copy].stdout + said[copy].stderr!r}")


def check_rpm_signature(rpm, package, scratch):
    """rpm -K, as RPM runs it (a command, with a database that trusts KEYS
    alone), says that PACKAGE's signature is good, and fails on a copy of
    it changed by one byte, made in SCRATCH."""
    name = os.path.basename(package)
    verified = run(*rpm, "-K", package)
    check(verified.returncode == 0 and verified.stdout.strip().endswith("digests signatures OK"),
          f"{name}: rpm -K with KEYS said {verified.stdout + verified.stderr!r}")
    changed = changed_copy(package, os.path.join(scratch, f"changed-{name}"))
    check(run(*rpm, "-K", changed).returncode != 0, f"{name}: rpm -K passes a copy changed by one byte")


def check_rpm_contact(package):
    """PACKAGE, an .rpm or a source .rpm, names the project's homepage as
    its URL, and its maintainer as its Packager and in its changelog."""
    url, packager, changed = run("rpm", "-qp", "--qf", "%{URL}|%{PACKAGER}|%{CHANGELOGNAME}", package).stdout.split("|")
    check_contact(os.path.basename(package), {"URL": url},
                  {"Packager": packager, "changelog's name": re.sub(r" - \S+$", "", changed)})


def changed_copy(path, copy, within=None):
    """COPY: the file PATH with one bit flipped, for a signature or a checksum
    to refuse: of its middle byte, or of the first byte of WITHIN, which PATH
    must hold (else a failed check, and None)."""
    data = bytearray(open(path, "rb").read())
    at = len(data) // 2 if within is None else data.find(within)
    if at < 0:
        check(False, f"{os.path.basename(path)} does not hold {within!r}, in which a changed copy is to change a byte")
        return None
    data[at] ^= 1
    open(copy, "wb").write(data)
    return copy


def check_static_package(release, package, platform, root, by):
    """What a package of the static musl program installed into ROOT (by the
    package manager BY): its program and licence are those of the row's musl
    tarball, the licence names what the package's SBOM says is linked, and
    the program gives its report under qemu on the row's oldest core."""
    name = os.path.basename(package)
    tarball = release.files[platform.name, "musl"]
    folder = tarball[: -len(".tar.gz")]
    with tarfile.open(os.path.join(release.folder, tarball)) as tar:
        for member, path in (("byteorder", "usr/bin/byteorder"), ("LICENSE", "usr/share/licenses/byteorder/LICENSE")):
            check(tar.extractfile(f"{folder}/{member}").read() == open(os.path.join(root, path), "rb").read(),
                  f"{name}: its /{path} is not the {member} of {tarball}")
    program = os.path.join(root, "usr/bin/byteorder")
    check_licence(f"{name}: its licence", open(os.path.join(root, "usr/share/licenses/byteorder/LICENSE")).read(),
                  package, program)
    report_cases(platform, [platform.emulator, "-cpu", platform.cores.split(",")[0], program], ["input-at-end"],
                 f" installed by {by}")


@contextlib.contextmanager
def root_folder(root):
    """A folder of the Debian ROOT's /tmp, for one use, removed after: its
    path here, and as the root sees it."""
    inside = tempfile.mkdtemp(dir=os.path.join(root, "tmp"))
    try:
        yield inside, "/tmp/" + os.path.basename(inside)
    finally:
        shutil.rmtree(inside)


def authenticode_verified(root, path):
    """What osslsigncode verify, in ROOT, says of PATH's Authenticode
    signature against the release's CA: (passed, what it said)."""
    with root_folder(root) as (here, there):
        shutil.copy(os.path.join(os.environ.get("BYTEORDER_RELEASE_KEYS", ""), "authenticode-ca.pem"), here)
        shutil.copy(path, os.path.join(here, "signed"))
        said = in_root(root, "osslsigncode", "verify", "-CAfile", f"{there}/authenticode-ca.pem", "-in", f"{there}/signed")
        return said.returncode == 0 and "Signature verification: ok" in said.stdout, said.stdout + said.stderr


def check_authenticode(root, label, path, scratch, within=None):
    """PATH's Authenticode signature, SHA-256 and dated by the release, is the
    release certificate's, which the release's CA issued; a copy changed in
    one byte (the middle one, or the first of WITHIN) fails."""
    passed, said = authenticode_verified(root, path)
    signed = time.strftime("%b %e %H:%M:%S %Y", time.gmtime(RELEASED))
    check(passed and "Subject: /CN=the byteorder authors/" in said and re.search(r"Message digest algorithm\s*:\s*SHA256", said)
          and f"Signing time: {signed} GMT" in said,
          f"{label}: not signed by the byteorder authors, with SHA-256, at the release's time: {said[-1500:]}")
    changed = changed_copy(path, os.path.join(scratch, os.path.basename(path) + ".changed"), within)
    if changed:
        passed, said = authenticode_verified(root, changed)
        check(not passed, f"{label}: a copy changed in one byte verifies: {said[-500:]}")


def check_foreign_signer(root, path):
    """PATH, signed by a certificate that the release's CA did not issue (one
    made here), fails the check against that CA."""
    with root_folder(root) as (here, there):
        shutil.copy(path, os.path.join(here, "unsigned"))
        made = in_root(root, "sh", "-c", f"cd {there} && openssl req -x509 -newkey rsa:2048 -nodes"
                       " -subj '/CN=the byteorder authors' -days 30 -keyout key.pem -out cert.pem"
                       " -addext extendedKeyUsage=codeSigning && osslsigncode sign"
                       " -certs cert.pem -key key.pem -h sha256 -in unsigned -out foreign")
        if check(made.returncode == 0, f"a file signed by another certificate could not be made: {made.stderr[-500:]}"):
            passed, said = authenticode_verified(root, os.path.join(here, "foreign"))
            check(not passed, f"{os.path.basename(path)}, signed by another certificate, verifies: {said[-500:]}")
