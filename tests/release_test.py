#!/usr/bin/env python3
# SPDX-License-Identifier: ISC
"""Checks a release that tools/release made: every file there and listed in
SHA256SUMS, the source archive building and passing its tests with the
README's commands, what the zips and the Debian package hold, the package
clean for lintian and hardening-check, the Windows programs hardened,
versioned and small, and every Windows and static Linux program giving its
report under its emulator in every end-to-end case.

    release_test.py DIR
"""

import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

from platforms import ROOT, platforms

REPORT_TEST = os.path.join(ROOT, "tests", "report_test.py")
CASES = subprocess.run([sys.executable, REPORT_TEST, "--list"], capture_output=True, text=True).stdout.split()
# hardening-check's lines that cannot say yes on Debian 12, and why: the only
# stack frame is under 4 KiB, so there is no probe to find; glibc's start
# files carry no CET marks, so the linker drops the program's.
UNPROVABLE = {"Stack clash protection: unknown", "Control flow integrity: no"}
# The stripped 32-bit .exe may be this much larger than the least static
# MinGW C program that prints and reads a character.
SIZE_RATIO = 1.1

failures = []
checks = 0


def check(condition, message):
    global checks
    checks += 1
    if not condition:
        failures.append(message)
    return condition


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as lists:
        return re.search(r"project\(byteorder\s+VERSION (\S+)", lists.read()).group(1)


def readme_command(readme, heading):
    """The first line of the first code block under the README's HEADING."""
    block = readme.split(f"## {heading}\n", 1)[1].split("```\n", 2)[1]
    return block.splitlines()[0]


def report_cases(platform, command):
    """Runs every end-to-end case on the program that COMMAND ends with."""
    for case in CASES:
        result = run(sys.executable, REPORT_TEST, "--order", platform.order, "--digits", platform.digits,
                     "--newline", platform.newline, case, "--", *command)
        check(result.returncode == 0, f"{platform.name} {case}: {result.stdout.strip()}")


def check_sums(folder, names):
    """SHA256SUMS lists every file, and sha256sum finds each one as listed."""
    with open(os.path.join(folder, "SHA256SUMS")) as sums:
        listed = sorted(line.split()[1] for line in sums)
    check(listed == names, f"SHA256SUMS lists {listed}")
    result = run("sha256sum", "--check", "--ignore-missing", "SHA256SUMS", cwd=folder)
    check(result.returncode == 0, f"sha256sum --check: {result.stdout}{result.stderr}")


def check_source(archive, prefix, scratch):
    with tarfile.open(archive) as tar:
        check(all(n == prefix or n.startswith(prefix + "/") for n in tar.getnames()),
              f"{archive} holds files outside {prefix}/")
        tar.extractall(scratch)
    tree = os.path.join(scratch, prefix)
    readme = open(os.path.join(tree, "README.md")).read()
    for heading in ("Build and run", "Build and test"):
        command = readme_command(readme, heading)
        result = run("bash", "-c", command, cwd=tree, stdin=subprocess.DEVNULL)
        check(result.returncode == 0, f"in the source archive, '{command}' failed: {result.stdout[-2000:]}")


def check_windows(archive, platform, scratch):
    folder = os.path.basename(archive)[: -len(".zip")]
    expected = [f"{folder}/byteorder.exe", f"{folder}/README.txt", f"{folder}/LICENSE.txt"]
    with zipfile.ZipFile(archive) as contents:
        if not check(contents.namelist() == expected, f"{archive} holds {contents.namelist()}"):
            return
        contents.extractall(scratch)
    for text, source in (("README.txt", "README.md"), ("LICENSE.txt", "LICENSE")):
        with open(os.path.join(scratch, folder, text), "rb") as got, open(os.path.join(ROOT, source), "rb") as want:
            check(got.read() == want.read().replace(b"\n", b"\r\n"), f"{folder}/{text} is not {source} with CR LF")

    program = os.path.join(scratch, folder, "byteorder.exe")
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
    for key, value in (("ProductName", "byteorder"), ("ProductVersion", version()), ("FileVersion", version()),
                       ("FileDescription", "Shows how a 32-bit integer is laid out in memory"),
                       ("LegalCopyright", "Copyright (c) 2026 the byteorder authors")):
        check(resource.get(key) == value, f"{folder}: version resource {key} is {resource.get(key)!r}")

    wine = ["env", "WINEDEBUG=-all", f"WINEPREFIX={scratch}/wine", platform.emulator]
    run(*wine, "wineboot", "--init")  # makes the prefix, which Wine announces on standard error
    report_cases(platform, wine + [program])
    return os.path.getsize(program)


def least_c_program_size(triple, scratch):
    source = os.path.join(scratch, "least.c")
    with open(source, "w") as file:
        file.write('#include <stdio.h>\nint main(void)\n{\n\tprintf("%d\\n", 1);\n\tgetchar();\n\treturn 0;\n}\n')
    program = os.path.join(scratch, "least.exe")
    subprocess.run([f"{triple}-gcc", "-Os", "-s", "-static", "-o", program, source], check=True)
    return os.path.getsize(program)


def check_static(program, platform):
    headers = run("readelf", "-lS", program).stdout
    check("INTERP" not in headers, f"{platform.name}: the binary asks for a dynamic loader")
    check(".symtab" not in headers, f"{platform.name}: the binary is not stripped")
    report_cases(platform, ([] if platform.emulator == "-" else [platform.emulator]) + [program])


def check_deb(package, scratch):
    contents = run("dpkg-deb", "-c", package).stdout
    files = sorted(line.split()[-1].lstrip(".") for line in contents.splitlines() if not line.startswith("d"))
    expected = sorted(["/usr/bin/byteorder", "/usr/share/man/man1/byteorder.1.gz",
                       "/usr/share/doc/byteorder/copyright", "/usr/share/doc/byteorder/changelog.gz",
                       "/usr/share/doc/byteorder/changelog.Debian.gz", "/usr/share/lintian/overrides/byteorder"])
    check(files == expected, f"the package holds {files}")

    lintian = run("lintian", package)
    findings = [line for line in lintian.stdout.splitlines() if re.match(r"[EW]: ", line)]
    check(lintian.returncode == 0 and not findings, f"lintian: {findings or lintian.stderr}")

    subprocess.run(["dpkg-deb", "-x", package, scratch], check=True)
    report = run("hardening-check", os.path.join(scratch, "usr", "bin", "byteorder")).stdout.splitlines()[1:]
    unproven = {line.strip() for line in report if ": yes" not in line}
    check({re.sub(r",.*", "", line) for line in unproven} == UNPROVABLE, f"hardening-check: {sorted(unproven)}")


def main(folder):
    name = f"byteorder-{version()}"
    rows = platforms()
    expected = {f"{name}.tar.gz", f"byteorder_{version()}-1_amd64.deb"}
    expected |= {f"{name}-{p.name}.zip" for p in rows if p.release == "zip"}
    expected |= {f"{name}-{p.name}" for p in rows if p.release == "static"}
    present = set(os.listdir(folder)) - {"SHA256SUMS"}
    check(present == expected, f"missing {sorted(expected - present)}, unexpected {sorted(present - expected)}")
    check_sums(folder, sorted(present))

    with tempfile.TemporaryDirectory() as scratch:
        check_source(os.path.join(folder, f"{name}.tar.gz"), name, os.path.join(scratch, "source"))
        check_deb(os.path.join(folder, f"byteorder_{version()}-1_amd64.deb"), os.path.join(scratch, "deb"))
        sizes = {}
        for platform in rows:
            if platform.release == "zip":
                archive = os.path.join(folder, f"{name}-{platform.name}.zip")
                sizes[platform.name] = check_windows(archive, platform, os.path.join(scratch, platform.name))
            elif platform.release == "static":
                check_static(os.path.join(folder, f"{name}-{platform.name}"), platform)
        least = least_c_program_size("i686-w64-mingw32", scratch)
        exe = sizes.get("windows-x86") or 0
        check(0 < exe <= SIZE_RATIO * least, f"the 32-bit .exe has {exe} bytes, the least C program {least}")
        print(f"release: the 32-bit .exe has {exe:,} bytes, {exe / least:.3f} times the least C program's {least:,}")

    for failure in failures:
        print(f"FAIL {failure}")
    print(f"release: {checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
