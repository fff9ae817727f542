# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the zip kind: a Windows program in a zip, with its README
and licence as Windows text (tools/kinds/zip.sh), run under Wine.

What it proves:
- The zip holds one folder with the program, README.txt and LICENSE.txt,
  dated by the release.
- The README's lines end in CR LF and are under 80 columns, and its example
  is what the program prints.
- The program imports only Windows' own DLLs, and takes printf from msvcrt.
- It carries ASLR and DEP, and a version resource that names the project.
- It carries the release's Authenticode signature (SHA-256, dated by the
  release), which a copy changed in one byte fails against the release's
  CA.
- It gives its report in every end-to-end case under Wine.
- Each Windows command line of README.md and of README.txt is one simple
  command that Command Prompt and both PowerShells take as typed: no `&&`,
  no `;`, and `.\\` before a program's relative path. The first table's
  commands unpack the zip with Windows' tar (bsdtar), and Wine's `cmd /c`
  runs its program line as written; README.txt's `.\\byteorder` runs so in
  the folder, and its minisign line passes the release's SHA256SUMS.
"""

import os
import time
import zipfile

from tables import ROOT, version
from checking import check
from checks.licensing import check_licence
from checks.readmes import check_readme, get_it, readme_names
from checks.runs import released, report_cases, run
from checks.signatures import check_authenticode


def checks(release, files):
    """The checks of the zips FILES, (row, path) each, as one task: each
    waits for the source's build, whose cache names the project, and runs in
    WINEPREFIX, or else in one prefix made here, which Wine announces on
    standard error, and whose server it waits for."""
    def windows():
        prefix = os.environ.get("WINEPREFIX")
        if not prefix:
            prefix = release.scratch("wine")
            run("env", "WINEDEBUG=-all", f"WINEPREFIX={prefix}", files[0][0].emulator, "wineboot", "--init")
        project = release.project()
        named = readme_names(release, files, (get_it("zip") or "").split()[-1], "Windows commands")
        for platform, path in files:
            check_windows(path, platform, release.scratch(platform.name), release.names, project, prefix,
                          (platform, path) in named, os.path.join(release.roots, "msi"))
        if prefix == release.scratch("wine"):  # its server ends before the scratch folder goes
            run("env", f"WINEPREFIX={prefix}", "wineserver", "--wait")
    return [("the zips", windows)]


def copyright_line():
    with open(os.path.join(ROOT, "LICENSE")) as licence:
        return next(line.strip() for line in licence if line.startswith("Copyright "))


def check_windows(archive, platform, scratch, names, project, wine_prefix, named, signer):
    folder = os.path.basename(archive)[: -len(".zip")]
    expected = [f"{folder}/byteorder.exe", f"{folder}/README.txt", f"{folder}/LICENSE.txt"]
    with zipfile.ZipFile(archive) as contents:
        if not check(contents.namelist() == expected, f"{archive} holds {contents.namelist()}"):
            return
        dated = {i.date_time for i in contents.infolist()}
        check(dated == {time.gmtime(released() // 2 * 2)[:6]},
              f"{archive}: its entries are dated {sorted(dated)}, not the even second at or before the release's time")
        contents.extractall(scratch)
    with open(os.path.join(scratch, folder, "README.txt"), "rb") as readme:
        text = readme.read()
    intro = "A run of this program printed:"
    check_readme(f"{folder}/README.txt", text, "\r\n", names | {"byteorder.exe", "README.txt", "LICENSE.txt"},
                 platform, intro)
    readme_lines = windows_lines(text.decode().replace("\r\n", "\n").split(intro, 1)[-1].split("\n\n", 2)[-1])
    with open(os.path.join(scratch, folder, "LICENSE.txt"), "rb") as got:
        text = got.read()
    check(b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), f"{folder}/LICENSE.txt: not CR LF alone")
    program = os.path.join(scratch, folder, "byteorder.exe")
    check_licence(f"{folder}/LICENSE.txt", text.decode().replace("\r\n", "\n"), archive, program)

    check_authenticode(signer, f"{folder}/byteorder.exe", program, scratch)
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
    check_typed(f"{folder}/README.txt", readme_lines)
    started = [line for line in readme_lines if line.startswith(".\\byteorder")]
    check(started == [".\\byteorder"], f"{folder}/README.txt: runs the program as {started}")
    for line in started:
        report_cases(platform, ["sh", "-c", 'cd "$1" && shift && exec "$@"', "sh", os.path.join(scratch, folder), *wine,
                                "cmd", "/c", line], ["input-at-end"], f": README.txt's '{line}', in cmd")
    for line in (each for each in readme_lines if each.startswith("minisign ")):
        verified = run(*line.split(), cwd=os.path.dirname(archive))
        check(verified.returncode == 0 and "Signature and comment signature verified" in verified.stdout,
              f"{folder}/README.txt: '{line}' said {verified.stdout + verified.stderr!r}")
    if named:  # in the README's first table
        check_get_it(archive, platform, scratch, wine)


def windows_lines(text):
    """The command lines of a Windows README's TEXT: its lines indented by
    four spaces."""
    return [line[4:] for line in text.split("\n") if line.startswith("    ") and line.strip()]


def check_typed(label, lines):
    """Each of LINES is one simple command, as Command Prompt, Windows
    PowerShell 5.1 and PowerShell 7 all take it: none joins two with && or
    ;, and a program named by a relative path has .\\ before it, without
    which PowerShell does not look in the current folder."""
    for line in lines:
        program = line.split()[0]
        relative = "\\" in program or program.lower().startswith("byteorder")
        check("&&" not in line and ";" not in line and (not relative or program.startswith(".\\")),
              f"{label}: the Windows command line '{line}' is not one simple command that every Windows shell takes")


def check_get_it(archive, platform, scratch, wine):
    """The README's command for Windows, where it names this zip: Windows'
    tar, which is libarchive's bsdtar, unpacks it, and the program it then
    runs gives its report under Wine."""
    unpack, start = get_it("zip"), get_it("zip", 1)
    check_typed("README.md", [unpack, start or ""])
    folder = os.path.join(scratch, "get-it")
    os.makedirs(folder)
    os.link(archive, os.path.join(folder, os.path.basename(archive)))
    unpacked = run("bsdtar", *unpack.split()[1:], cwd=folder)
    check(unpacked.returncode == 0, f"README.md: '{unpack}' said {unpacked.stderr!r}")
    report_cases(platform, ["sh", "-c", 'cd "$1" && shift && exec "$@"', "sh", folder, *wine, "cmd", "/c", start or ""],
                 ["input-at-end"], f": '{start}', in cmd")
