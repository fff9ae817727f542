# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the msi kind: a Windows Installer package of a Windows
row's signed program, its README and licence (tools/kinds/msi.sh), installed
by Wine's msiexec in a fresh prefix, whose menu builder is off.

What it proves:
- The package and the program it installs carry the release's Authenticode
  signature (SHA-256, dated by the release), which a copy changed in one
  byte, or one signed by another certificate, fails against the release's
  CA.
- It holds the zip's program, and a README (CR LF, under 80 columns, its
  example what the program prints) and licence, which names what its SBOM
  says is linked; the SBOM holds the package's and the program's checksums.
- Its README.txt names the folder, the folder of programs, the Start-menu
  entry and the name in the list of programs that its tables give, and
  its ProductCode and UpgradeCode. It says that the folder goes last on the
  system PATH, as its one PATH entry does, which is the system's and is
  taken out at removal. Its support link is CONTACT's homepage.
- Its tables keep Windows Installer's rules that apply to it (ICE03, ICE08,
  ICE21, ICE38, ICE43, ICE60), and give the program the version and
  language of its version resource.
- README.txt's recipe, as typed in a console (start /wait msiexec /i FILE
  /qn /l*v install.log, then echo %ERRORLEVEL%), prints 0, and its log says
  that the install succeeded. Its removal by ProductCode leaves nothing,
  and ends with 1605 when the package is not installed.
- README.md's first table's command, as typed, installs it: the program,
  README.txt and LICENSE.txt in Program Files (Program Files (x86) for
  x86), that folder last on the system PATH and on no user's, and a
  Start-menu entry.
- It installs so over the previous release's MSI of its row, or, where that
  release has none, over one of that release's version made here (see
  tests/upgrade.py), leaving one entry in the list of programs, of this
  version.
- `byteorder`, typed in a new cmd as the README's first table says, and the
  Start-menu entry's target each give the report.
- Its README.txt's removal leaves no file, folder, PATH entry or registry
  value behind.
- Over a package of a higher version it is refused, with its sentence, and
  the higher version stays.
- Both rows' packages install side by side in one prefix, each with its own
  folder, Start-menu entry and name; `byteorder` runs the one installed
  first, as README.txt says; both removals leave nothing.
- With a timestamping authority named, a release of one row, made by a
  timestamping authority of the check's own on loopback, timestamps each
  Windows signature: each verifies a day after the certificate expires,
  where the same file signed without a timestamp fails.
"""

import calendar
import collections
import functools
import os
import re
import shutil
import struct
import subprocess
import time
import zipfile

from tables import ROOT, version
from checking import check, expecting, skip
from checks.licensing import check_licence, HOMEPAGE, WRONG_HOMEPAGE
from checks.readmes import check_readme, get_it
from checks.roots import in_root, root_folder
from checks.runs import released, report_cases, run
from checks.signatures import authenticode_verified, check_authenticode, check_foreign_signer

ARCH_FOLDERS = {"x86": "Program Files (x86)", "x64": "Program Files"}
# Where 64-bit and 32-bit Windows put each folder of programs that a
# package's Directory table names, in the words of its README.txt.
PROGRAM_FOLDERS = {"ProgramFilesFolder": "Program Files (x86) on 64-bit Windows, Program Files on 32-bit Windows",
                   "ProgramFiles64Folder": "Program Files"}
# The Environment table's marks before a name: set at install (=), set
# where unset (+), removed at removal (-) or at install (!); and * for the
# system's environment, not the user's.
ENVIRONMENT_MARKS = "=+-!*"
UNINSTALL = {"x86": r"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
             "x64": r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"}
SHORTCUTS = {"x86": "byteorder.lnk", "x64": "byteorder (64-bit).lnk"}
# A higher version than any release's: Wine reads a version's major number
# into a signed byte's place, so that 128 and over are lower.
HIGHER = "100.0.0"
REFUSED = "A later version of byteorder is already installed."
# Windows Installer's exit status for a failed install, 1603, as a Unix
# process's status keeps it: its low byte; and its status for the removal
# of a product that is not installed.
INSTALL_FAILURE = 1603 & 0xFF
NOT_INSTALLED = 1605
# What Windows Installer's log says at the end of an install that succeeded.
INSTALLED = "INSTALL. Return value 1."
# The keys that Wine's drivers write at their start.
DEVICES = ("\\\\Control\\\\Class\\\\", "\\\\Control\\\\DeviceClasses\\\\", "\\\\Enum\\\\", "\\\\NetworkCards")


def checks(release, files):
    """The checks of the MSIs FILES, (row, path) each, as one task, each in
    a Wine prefix of its own: Wine's cmd would not find a program on PATH
    after an earlier removal (see check_installer)."""
    root = os.path.join(release.roots, "msi")

    def installers():
        scratch = release.scratch("msi")
        os.makedirs(scratch)
        check_foreign_signer(root, files[0][1])
        for platform, path in files:
            prefix = os.path.join(scratch, f"wine-{platform.name}")
            wine = ["env", "WINEDEBUG=-all", f"WINEPREFIX={prefix}", "WINEDLLOVERRIDES=winemenubuilder.exe=d"]
            made = run(*wine, platform.emulator, "wineboot", "--init")
            check(made.returncode == 0, f"a fresh Wine prefix could not be made: {made.stderr[-500:]}")
            check_installer(release, root, platform, path, os.path.join(scratch, platform.name), prefix, wine)
            run("env", f"WINEPREFIX={prefix}", "wineserver", "--wait")
    tasks = [("the MSIs", installers),
             ("the timestamps of the Windows signatures", lambda: check_timestamps(release, root, files[0]))]
    if len(files) > 1:
        tasks.append(("the MSIs side by side", lambda: check_side_by_side(root, files, release.scratch("msi-side-by-side"))))
    return tasks


def check_timestamps(release, root, file):
    """With a timestamping authority named, each Authenticode signature of a
    release of FILE's row, (row, path), is timestamped: its zip's program's
    and its MSI's. The release is made from a clone of this tree, in a
    network namespace of loopback alone, by a timestamping authority of the
    check's own there (tests/timestamp_authority.py), and the release's keys.
    Each of its files verifies a day after the certificate expires, where
    this release's, signed without a timestamp, fails."""
    platform, path = file
    keys = os.environ.get("BYTEORDER_RELEASE_KEYS", "")
    if not os.path.isdir(keys):
        skip("the timestamps: BYTEORDER_RELEASE_KEYS names no folder of keys to sign with")
        return
    scratch = release.scratch("timestamps")
    clone, dist = os.path.join(scratch, "byteorder"), os.path.join(scratch, "dist")
    subprocess.run(["git", "clone", "--quiet", ROOT, clone], check=True)
    private = ["--net"] if os.geteuid() == 0 else ["--map-root-user", "--net"]
    env = dict(os.environ, BYTEORDER_TRIAL="yes", BYTEORDER_DEBIAN_ROOT=release.roots, BYTEORDER_MUSL_BUILDS="")
    made = run("unshare", *private, "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
               os.path.join(ROOT, "tests", "timestamp_authority.py"), os.path.join(scratch, "authority"),
               os.path.join(clone, "tools", "release"), dist, platform.name, env=env)
    if not check(made.returncode == 0, f"the timestamps: a release of {platform.name} with a timestamping authority failed:"
                 f" {made.stdout[-1500:]}{made.stderr[-1500:]}"):
        return
    expiry = run("openssl", "x509", "-in", os.path.join(keys, "authenticode-cert.pem"), "-noout", "-enddate").stdout
    after = calendar.timegm(time.strptime(expiry.strip().split("=", 1)[1], "%b %d %H:%M:%S %Y GMT")) + 86400
    authority = os.path.join(scratch, "authority", "tsa-ca.pem")
    name = os.path.basename(path)
    zipped = release.files[(platform.name, "zip")]
    for label, stamped, plain in ((name, os.path.join(dist, name), path),
                                  (f"{zipped}'s byteorder.exe", extracted(os.path.join(dist, zipped), scratch, "stamped"),
                                   extracted(os.path.join(release.folder, zipped), scratch, "plain"))):
        passed, said = authenticode_verified(root, stamped, after, authority)
        check(passed, f"the timestamps: {label}, timestamped, does not verify a day after the certificate expires: {said[-800:]}")
        passed, said = authenticode_verified(root, plain, after)
        check(not passed, f"the timestamps: {label}, signed without a timestamp, verifies after the certificate expires")


def extracted(archive, scratch, name):
    """The program of the zip ARCHIVE, as SCRATCH/NAME.exe."""
    with zipfile.ZipFile(archive) as zipped:
        program = next(member for member in zipped.namelist() if member.endswith("/byteorder.exe"))
        out = os.path.join(scratch, f"{name}.exe")
        with open(out, "wb") as copy:
            copy.write(zipped.read(program))
    return out


def check_side_by_side(root, files, scratch):
    """Every row's package in one fresh 64-bit prefix, each installed in turn
    as README.md's first table types it: each in its own folder, with its own
    Start-menu entry and name in the list of programs; their folders on the
    system PATH in the order installed, so that byteorder in a new console
    runs the one installed first, as README.txt says; each then removed as
    README.txt types it, leaving nothing."""
    prefix = os.path.join(scratch, "wine")
    os.makedirs(scratch)
    wine = ["env", "WINEDEBUG=-all", f"WINEPREFIX={prefix}", "WINEDLLOVERRIDES=winemenubuilder.exe=d"]
    made = run(*wine, files[0][0].emulator, "wineboot", "--init")
    check(made.returncode == 0, f"a fresh Wine prefix could not be made: {made.stderr[-500:]}")
    before = snapshot(prefix)
    named = get_it("msi").split()[4]
    for platform, path in files:
        shutil.copy(path, scratch)
        done = run(*wine, platform.emulator, *get_it("msi").replace(named, os.path.basename(path)).split(), cwd=scratch)
        check(done.returncode == 0, f"side by side: {os.path.basename(path)} exited {done.returncode}")
    names = [properties(dump(root, path)).get("ProductName", "") for _, path in files]
    shown = [name for _, path in files for name in listed_names(prefix, path)]
    folders = [f"C:\\{ARCH_FOLDERS[platform.name.split('-')[1]]}\\byteorder\\" for platform, _ in files]
    entries = [entry for entry in path_entries(prefix, "system.reg") if entry in folders]
    targets = [shortcut_target(prefix, SHORTCUTS[platform.name.split("-")[1]]) for platform, _ in files]
    check(sorted(shown) == sorted(names) and len(set(names)) == len(names) and entries == folders and all(targets),
          f"side by side: the list of programs names {shown}, not {names}; the PATH holds {entries}, not {folders};"
          f" the Start-menu entries lead to {targets}")
    first = files[0][0]
    report_cases(first, ["sh", "-c", 'cd "$1" && shift && exec "$@"', "sh", scratch, *wine, first.emulator, "cmd", "/c",
                         "byteorder"], ["input-at-end"], ": side by side, 'byteorder' in a new cmd runs the one installed first")
    for platform, path in files:
        code = product_code(dump(root, path))
        done = run(*wine, platform.emulator, "start", "/wait", "msiexec", "/x", code, "/qn", cwd=scratch)
        check(done.returncode == 0, f"side by side: the removal of {code} exited {done.returncode}")
    after = snapshot(prefix)
    check(after == before, f"side by side: the removals left {sorted(after - before)[:10]}")


def check_installer(release, root, platform, path, scratch, prefix, wine):
    name, arch = os.path.basename(path), platform.name.split("-")[1]
    os.makedirs(scratch)
    # A byte of the package's own: one of its free space changes no stream.
    check_authenticode(root, name, path, scratch, REFUSED.encode())
    contents = extract(root, path, scratch)
    zipped = release.files[(platform.name, "zip")]
    with zipfile.ZipFile(os.path.join(release.folder, zipped)) as archive:
        program = archive.read(f"{zipped[: -len('.zip')]}/byteorder.exe")
    check(open(os.path.join(contents, "byteorder.exe"), "rb").read() == program,
          f"{name}: its byteorder.exe is not {zipped}'s")
    readme = open(os.path.join(contents, "README.txt"), "rb").read()
    check_readme(f"{name}'s README.txt", readme, "\r\n", release.names | {"byteorder.exe", "README.txt", "LICENSE.txt"},
                 platform, "A run of this program printed:")
    check(b"\r\n    byteorder\r\n" in readme,
          f"{name}'s README.txt does not say to type byteorder")
    licence = open(os.path.join(contents, "LICENSE.txt"), "rb").read().decode().replace("\r\n", "\n")
    check_licence(f"{name}'s LICENSE.txt", licence, path, os.path.join(contents, "byteorder.exe"))
    tables = dump(root, path)
    check(f"NOT WIX_DOWNGRADE_DETECTED\t{REFUSED}" in tables.get("LaunchCondition", ""),
          f"{name}: no sentence refuses it over a later version")
    check_words(name, tables, readme.decode())
    check_rules(name, tables)
    files = {row.get("File"): row for row in table_rows(tables, "File")}
    versioned, resource = files.get("byteorder.exe", {}), resource_version(os.path.join(contents, "byteorder.exe"))
    check((versioned.get("Version"), versioned.get("Language")) == resource,
          f"{name}: the File table gives byteorder.exe the version {versioned.get('Version')!r} and the language"
          f" {versioned.get('Language')!r}, where its version resource gives {resource}")

    # The install as README.md's first table types it, and as the package's
    # README.txt types it; the removal by the package's ProductCode, as README.txt does.
    code = product_code(tables)
    typed_in_readme = [line.strip() for line in readme.decode().splitlines() if line.startswith("    start /wait msiexec")]
    commands = [get_it("msi") or "", f"start /wait msiexec /x {code} /qn"]
    named = commands[0].split()[4] if len(commands[0].split()) > 4 else ""
    check(re.fullmatch(r"start /wait msiexec /i \S+\.msi /qn /l\*v install\.log", commands[0])
          and typed_in_readme == [commands[0].replace(named, name), commands[1]]
          and get_it("msi", 1) == "byteorder" and named in release.files.values(),
          f"the MSI's commands are {commands}, README.txt's {typed_in_readme}, and README.md's first table's then"
          f" {get_it('msi', 1)!r}")
    # The previous release's MSI of the row, where it made one; else one of its version, made here.
    previous = release.previous.version if release.previous.made() else "0.1.0"
    older = release.previous.files.get((platform.name, "msi"), "")
    newer = os.path.join(scratch, f"byteorder-{HIGHER}.msi")
    making = [(newer, HIGHER)]
    if not os.path.exists(older):
        older = os.path.join(scratch, f"byteorder-{previous}.msi")
        making.append((older, previous))
    for other, of in making:
        made = run(os.path.join(ROOT, "tools", "msi"), root, contents, of, arch, "https://byteorder.invalid/", other,
                   env=dict(os.environ, SOURCE_DATE_EPOCH=str(released())))
        check(made.returncode == 0, f"{name}: a package of version {of} could not be made: {made.stderr[-500:]}")
    print(f"release: {name} is upgraded from release {previous}" + (", in an MSI made here" if len(making) > 1 else ""),
          flush=True)

    def typed(line, package):
        """LINE, a README's msiexec command, as a user types it in a folder of
        the check's own that holds a copy of PACKAGE, which it names in place
        of the one README.md names (its log goes there, not in the release)."""
        folder = os.path.join(scratch, "typed")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(package, folder)
        return run(*wine, platform.emulator, *line.replace(named, os.path.basename(package)).split(), cwd=folder)

    def install(package, step):
        done = typed(commands[0], package)
        check(done.returncode == 0, f"{name}: '{commands[0]}' ({step}, of {os.path.basename(package)}) exited {done.returncode}")

    def remove(package, status=0):
        """The removal as README.txt types it, by PACKAGE's own ProductCode,
        which must end with STATUS (its low byte, as a Unix status keeps it)."""
        line = commands[1].replace(code, product_code(dump(root, package)))
        done = typed(line, package)
        check(done.returncode == status & 0xFF, f"{name}: '{line}' (of {os.path.basename(package)}) exited {done.returncode},"
              f" not {status}")

    # Installed first where nothing was: Wine's msiexec, removing a PATH
    # entry, leaves the ; before it, and Wine's cmd looks no further than an
    # empty entry.
    before = snapshot(prefix)
    install(path, "into a fresh prefix")
    folder = os.path.join(prefix, "drive_c", ARCH_FOLDERS[arch], "byteorder")
    held = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(held == ["LICENSE.txt", "README.txt", "byteorder.exe"], f"{name}: {folder} holds {held}")
    paths = {file: path_entries(prefix, file) for file in ("system.reg", "user.reg")}
    check(paths["system.reg"][-1:] == [f"C:\\{ARCH_FOLDERS[arch]}\\byteorder\\"]
          and not any("byteorder" in entry for entry in paths["user.reg"]),
          f"{name}: the system's PATH is {paths['system.reg']}, and the user's {paths['user.reg']}:"
          f" the folder must be the system's last entry")
    if "byteorder.exe" in held:
        check_authenticode(root, f"{name}'s byteorder.exe, installed", os.path.join(folder, "byteorder.exe"), scratch)
    elsewhere = os.path.join(scratch, "elsewhere")
    os.makedirs(elsewhere)
    report_cases(platform, ["sh", "-c", 'cd "$1" && shift && exec "$@"', "sh", elsewhere, *wine, platform.emulator,
                            "cmd", "/c", get_it("msi", 1)], ["input-at-end"], f": {name}'s 'byteorder', in a new cmd")
    target = shortcut_target(prefix, SHORTCUTS[arch])
    check(target == f"C:\\{ARCH_FOLDERS[arch]}\\byteorder\\byteorder.exe",
          f"{name}: the Start-menu entry's target is {target!r}")
    if target:
        report_cases(platform, [*wine, platform.emulator, target], ["input-at-end"], f": {name}'s Start-menu entry")
    remove(path)
    after = snapshot(prefix)
    check(after == before, f"{name}: its removal left {sorted(after - before)[:10]}, and took {sorted(before - after)[:10]}")

    install(older, f"version {previous}")
    install(path, f"over version {previous}")
    listing = listed(prefix, arch)
    check(listing == [version()], f"upgrade, the MSI: over version {previous}, the list of programs holds byteorder {listing}")
    held = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(held == ["LICENSE.txt", "README.txt", "byteorder.exe"],
          f"upgrade, the MSI: over version {previous}, {folder} holds {held}")
    remove(path)
    check(snapshot(prefix) == after, f"{name}: its removal after an upgrade left what it did not after an install")

    install(newer, f"version {HIGHER}")
    done = typed(commands[0], path)
    listing = listed(prefix, arch)
    check(done.returncode == INSTALL_FAILURE and listing == [HIGHER],
          f"{name}: over version {HIGHER}, '{commands[0]}' exited {done.returncode}, and left {listing}")
    remove(newer)

    # README.txt's recipe, typed as a console takes it, then its removal by
    # ProductCode, twice: the second finds nothing to remove. (Last: Wine's
    # cmd finds no program on PATH after a removal, see above.)
    end = snapshot(prefix)
    os.makedirs(os.path.join(scratch, "recipe"))
    check_recipe(name, [*wine, platform.emulator], shutil.copy(path, os.path.join(scratch, "recipe")),
                 commands[0].replace(named, name))
    remove(path)
    check(snapshot(prefix) == end, f"{name}: README.txt's recipe, then its removal by ProductCode, left something")
    remove(path, NOT_INSTALLED)


# The folders of a user's profile, as Windows Installer names them.
PROFILE = {"AppDataFolder", "DesktopFolder", "FavoritesFolder", "LocalAppDataFolder", "MyPicturesFolder", "NetHoodFolder",
           "PersonalFolder", "PrintHoodFolder", "ProgramMenuFolder", "RecentFolder", "SendToFolder", "StartMenuFolder",
           "StartupFolder", "TemplateFolder"}
# A valid short name: 8.3, with none of the characters a short name may not hold.
SHORT = re.compile(r"[^\\?|><:/*\"+,;=\[\] .]{1,8}(\.[^\\?|><:/*\"+,;=\[\] .]{1,3})?")


def unnamed_short(tables):
    """The file, folder and Start-menu names that are no short name and give
    none beside them (short|long)."""
    names = [row.get("FileName", "") for row in table_rows(tables, "File")]
    names += [row.get("DefaultDir", "").split(":")[0] for row in table_rows(tables, "Directory")]
    names += [row.get("Name", "") for row in table_rows(tables, "Shortcut")]
    return [name for name in names if name not in (".", "SourceDir") and not SHORT.fullmatch(name.split("|")[0])]


def in_profile(tables):
    """The components that install into a user's profile folder, or one in it."""
    parents = {row.get("Directory"): row.get("Directory_Parent") for row in table_rows(tables, "Directory")}

    def profiled(folder):
        parent = parents.get(folder)
        return folder in PROFILE or (parent not in (None, "", folder) and profiled(parent))
    return [row for row in table_rows(tables, "Component") if profiled(row.get("Directory_"))]


def key_root(tables, component):
    """The registry root of COMPONENT's key path, or None where its key path is no registry value."""
    roots = {row.get("Registry"): row.get("Root") for row in table_rows(tables, "Registry")}
    registry = int(component.get("Attributes") or 0) & 4
    return roots.get(component.get("KeyPath")) if registry else None


def shortcut_components(tables):
    held = {row.get("Component_") for row in table_rows(tables, "Shortcut")}
    return [row for row in table_rows(tables, "Component") if row.get("Component") in held]


def per_machine(tables):
    return any(row.get("Property") == "ALLUSERS" and row.get("Value") == "1" for row in table_rows(tables, "Property"))


# Windows Installer's own validation rules (its ICEs) that apply to this
# package, each with what it refuses: a function of the package's tables
# that gives what breaks it. No validator ships in Debian.
ICE_RULES = [
    ("ICE03", "a file, folder or Start-menu name that is no 8.3 name gives no short name beside it", unnamed_short),
    ("ICE08", "two components share a ComponentId", lambda tables: [
        code for code, count in collections.Counter(row.get("ComponentId") for row in table_rows(tables, "Component")).items()
        if count > 1]),
    ("ICE21", "a component belongs to no feature", lambda tables: sorted(
        {row.get("Component") for row in table_rows(tables, "Component")} -
        {row.get("Component_") for row in table_rows(tables, "FeatureComponents")})),
    ("ICE38", "a component in a user's profile keys on no registry value of HKCU (1) or, in a per-machine package, HKMU (-1)",
     lambda tables: [row.get("Component") for row in in_profile(tables)
                     if key_root(tables, row) not in ({"-1"} if per_machine(tables) else {"1", "-1"})]),
    ("ICE43", "a component with a shortcut keys on no registry value of HKCU (1) or, in a per-machine package, HKMU (-1)",
     lambda tables: [row.get("Component") for row in shortcut_components(tables)
                     if key_root(tables, row) not in ({"-1"} if per_machine(tables) else {"1", "-1"})]),
    ("ICE60", "a versioned file gives no language", lambda tables: [
        row.get("File") for row in table_rows(tables, "File") if row.get("Version") and not row.get("Language")]),
]


def check_rules(name, tables):
    """The package's tables, held to ICE_RULES."""
    for ice, rule, broken in ICE_RULES:
        found = broken(tables)
        check(not found, f"{name}: {ice}: {rule}: {found}")


def resource_version(program):
    """PROGRAM's version, as its version resource gives it (VS_FIXEDFILEINFO's
    file version), and its language (VarFileInfo's Translation)."""
    data = open(program, "rb").read()
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    translation = data.find("Translation".encode("utf-16-le"))
    if fixed < 0 or translation < 0:
        return None, None
    most, least = struct.unpack_from("<II", data, fixed + 8)
    language = struct.unpack_from("<H", data, (translation + len("Translation\0") * 2 + 3) // 4 * 4)[0]
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}", str(language)


def properties(tables):
    """The properties that a package's TABLES give it, by name."""
    return {row.get("Property"): row.get("Value") for row in table_rows(tables, "Property")}


def product_code(tables):
    """The ProductCode that a package's TABLES give it."""
    return properties(tables).get("ProductCode", "")


def check_recipe(name, wine, package, install):
    """README.txt's two lines that install the package, INSTALL and the echo
    of its status, typed as a console takes them, one after the other (a
    batch file of the two): they print 0, and install.log says that the
    install succeeded."""
    folder = os.path.dirname(package)
    with open(os.path.join(folder, "recipe.bat"), "w", newline="\r\n") as batch:
        batch.write(f"@echo off\n{install}\necho %ERRORLEVEL%\n")
    done = run(*wine, "cmd", "/c", "recipe.bat", cwd=folder)
    log = os.path.join(folder, "install.log")
    said = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
    check(done.stdout.split()[-1:] == ["0"] and INSTALLED in said,
          f"{name}: README.txt's '{install}' then 'echo %ERRORLEVEL%' printed {done.stdout[-300:]!r}, and install.log"
          f" {'says ' + repr(said[-300:]) if said else 'is not there'}; cmd ended with {done.returncode},"
          f" saying {done.stderr[-300:]!r}")


def table_rows(tables, name):
    """The rows of the table NAME, as msidump writes it, each a dict by
    column: its first line names the columns, and its rows start at the fourth."""
    lines = tables.get(name, "").splitlines()
    columns = lines[0].split("\t") if lines else []
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def long_name(name):
    """A file or folder's long name, from a name that may give a short one first."""
    return name.split("|")[-1]


def check_words(name, tables, readme):
    """What the package's README.txt says of it, against its TABLES: the
    folder that holds the program and the folder of programs that holds
    that, the Start-menu entry, the name in the list of programs, and the
    PATH entry's scope and place. Its support link is CONTACT's homepage."""
    said = " ".join(readme.split())
    folders = {row.get("Directory"): row for row in table_rows(tables, "Directory")}
    installed = folders.get("INSTALLDIR", {})
    expected = (long_name(installed.get("DefaultDir", "")), PROGRAM_FOLDERS.get(installed.get("Directory_Parent")))
    folder = re.search(r"in the folder (\S+), for every user, in (.+?)\. ", said)
    check(folder and folder.groups() == expected,
          f"{name}: its README.txt says {folder and folder.group(0)!r}, where its tables put the folder {expected}")
    shortcuts = [long_name(row.get("Name", "")) for row in table_rows(tables, "Shortcut")]
    chosen = re.search(r"From the Start menu: choose (.+?)\. ", said)
    check(chosen and shortcuts == [chosen.group(1)],
          f"{name}: its README.txt says {chosen and chosen.group(0)!r}, where its Start-menu entries are {shortcuts}")
    given = properties(tables)
    removed = re.search(r"To remove it, choose (.+?) in Settings, Apps", said)
    check(removed and removed.group(1) == given.get("ProductName"),
          f"{name}: its README.txt says {removed and removed.group(0)!r}, where the list of programs names it"
          f" {given.get('ProductName')!r}")
    links = {key: value for key, value in given.items() if key in ("ARPURLINFOABOUT", "ARPHELPLINK")}
    check(links.get("ARPURLINFOABOUT") == HOMEPAGE and set(links.values()) == {HOMEPAGE},
          f"{name}: its links in the list of programs are {links}, not CONTACT's homepage {HOMEPAGE}")
    entries = [row for row in table_rows(tables, "Environment") if row.get("Name", "").lstrip(ENVIRONMENT_MARKS) == "PATH"]
    marks = entries[0]["Name"][: -len("PATH")] if len(entries) == 1 else ""
    check(len(entries) == 1 and "*" in marks and "-" in marks and entries[0].get("Value") == "[~];[INSTALLDIR]"
          and "It put that folder last on the system PATH." in said,
          f"{name}: its PATH entries are {entries}: it must be one, the system's (*), taken out at removal (-), that puts"
          f" INSTALLDIR last ([~];[INSTALLDIR]), as its README.txt says")
    codes = {key: given.get(key) for key in ("ProductCode", "UpgradeCode")}
    check(all(value and f"{key}, {value}" in said for key, value in codes.items()),
          f"{name}: its README.txt does not give its ProductCode and UpgradeCode, {codes}")


def path_entries(prefix, file):
    """The entries of PATH in the registry FILE of the Wine prefix: the
    system's in system.reg, the user's in user.reg."""
    key = {"system.reg": r"[System\\CurrentControlSet\\Control\\Session Manager\\Environment]",
           "user.reg": "[Environment]"}[file]
    within = False
    for line in open(os.path.join(prefix, file), encoding="utf-8", errors="replace").read().replace("\\\n  ", "").splitlines():
        if line.startswith("["):
            within = line.startswith(key)
        elif within:
            match = re.fullmatch(r'"PATH"=(?:str\(2\))?:?"(.*)"', line)
            if match:
                return [entry.replace("\\\\", "\\") for entry in match.group(1).split(";") if entry]
    return []


def extract(root, path, scratch):
    """PATH's files, as msiextract gives them, in a folder of SCRATCH."""
    with root_folder(root) as (here, there):
        shutil.copy(path, os.path.join(here, "package.msi"))
        done = in_root(root, "sh", "-c", f"cd {there} && msiextract -C files package.msi")
        check(done.returncode == 0, f"{os.path.basename(path)}: msiextract said {done.stderr[-500:]}")
        contents = os.path.join(scratch, "contents")
        os.makedirs(contents)
        for folder, _, names in os.walk(os.path.join(here, "files")):
            for name in names:
                shutil.copy(os.path.join(folder, name), contents)
    check(sorted(os.listdir(contents)) == ["LICENSE.txt", "README.txt", "byteorder.exe"],
          f"{os.path.basename(path)} holds {sorted(os.listdir(contents))}")
    return contents


@functools.cache
def dump(root, path):
    """PATH's tables, as msidump writes them, by name: read once for each
    package, which nothing changes once it is made."""
    with root_folder(root) as (here, there):
        shutil.copy(path, os.path.join(here, "package.msi"))
        in_root(root, "sh", "-c", f"cd {there} && mkdir tables && msidump -d tables package.msi")
        folder = os.path.join(here, "tables")
        return {f[: -len(".idt")]: open(os.path.join(folder, f), encoding="latin-1").read()
                for f in os.listdir(folder) if f.endswith(".idt")}


def registry(prefix):
    """The values of the prefix's registry, as (file, key, value) lines: its
    keys' times, and keys without values, left out. Wine's drivers write
    the machine's devices, and the time they start (DriverDateData), and its
    msiexec leaves the ; that went before a PATH entry it removes: PATH is
    its entries."""
    values = set()
    for name in ("system.reg", "user.reg", "userdef.reg"):
        key = None
        with open(os.path.join(prefix, name), encoding="utf-8", errors="replace") as lines:
            text = lines.read().replace("\\\n  ", "")
        for line in text.splitlines():
            if line.startswith("["):
                key = line.rsplit("]", 1)[0] + "]"
                key = None if any(device in key for device in DEVICES) else key
            elif key and line and not line.startswith(("#", ";", "WINE REGISTRY")) and '"DriverDateData"' not in line:
                match = re.fullmatch(r'"PATH"=str\(2\):"(.*)"', line)
                if match:
                    line = "PATH " + ";".join(entry for entry in match.group(1).split(";") if entry)
                values.add((name, key, line))
    return values


def snapshot(prefix):
    """What the prefix holds: its drive_c's files and folders, less the
    Windows Installer's own cache of packages and the INF cache that Wine's
    drivers write as they start, and its registry's values."""
    run("env", f"WINEPREFIX={prefix}", "wineserver", "--wait")
    drive = os.path.join(prefix, "drive_c")
    paths = {("file", os.path.relpath(os.path.join(folder, name), drive))
             for folder, folders, files in os.walk(drive) for name in folders + files}
    paths = {p for p in paths if not p[1].startswith(os.path.join("windows", "Installer"))
             and not (p[1].startswith(os.path.join("windows", "inf", "")) and p[1].endswith(".pnf"))}
    return paths | registry(prefix)


def listed_names(prefix, path):
    """The names of byteorder in the prefix's list of programs, under the
    key where the package PATH's arch puts them."""
    return listed(prefix, "x64" if "-x64" in os.path.basename(path) else "x86", "DisplayName")


def listed(prefix, arch, field="DisplayVersion"):
    """The versions of byteorder in the prefix's list of programs (or another FIELD of each entry)."""
    run("env", f"WINEPREFIX={prefix}", "wineserver", "--wait")
    entries, entry = [], None
    for line in open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace"):
        if line.startswith("["):
            entry = {} if line.startswith("[" + UNINSTALL[arch]) else None
            if entry is not None:
                entries.append(entry)
        elif entry is not None:
            match = re.fullmatch(r'"(DisplayName|DisplayVersion)"="(.*)"', line.strip())
            if match:
                entry[match.group(1)] = match.group(2)
    return [e.get(field) for e in entries if e.get("DisplayName", "").startswith("byteorder")]


def shortcut_target(prefix, name):
    """The Windows path of the program that the Start menu's entry NAME
    starts, as its .lnk holds it, or None where there is no entry."""
    for folder, _, files in os.walk(os.path.join(prefix, "drive_c")):
        if "Start Menu" in folder and name in files:
            data = open(os.path.join(folder, name), "rb").read()
            found = re.search(rb"[A-Z]:\\[^\x00]*\.exe", data)
            return found.group(0).decode("latin-1") if found else ""
    return None


# What a self-test's MSI says, as tools/msi makes the x86 one of version 1.0.0.
WORDS = ("x86", "1.0.0")


def msi_tables(words):
    """The x86 package's tables as msidump writes them, those that its
    checks read, with its codes from WORDS."""
    tables = {
        "Directory": ["Directory\tDirectory_Parent\tDefaultDir", "s72\tS72\tl255", "Directory\tDirectory",
                      "ProgramMenuFolder\tTARGETDIR\t.", "INSTALLDIR\tProgramFilesFolder\tBYTEORDR|byteorder",
                      "TARGETDIR\t\tSourceDir", "ProgramFilesFolder\tTARGETDIR\t."],
        "Shortcut": ["Shortcut\tDirectory_\tName\tComponent_", "s72\ts72\tl128\ts72", "Shortcut\tShortcut",
                     "byteorder\tProgramMenuFolder\tBYTEORDR|byteorder\tStartMenu"],
        "Property": ["Property\tValue", "s72\tl0", "Property\tProperty", f"UpgradeCode\t{words['UPGRADE_CODE']}",
                     "ALLUSERS\t1", f"ARPURLINFOABOUT\t{HOMEPAGE}", f"ProductCode\t{words['PRODUCT_CODE']}",
                     f"ProductName\t{words['PRODUCT']}"],
        "Environment": ["Environment\tName\tValue\tComponent_", "s72\tl64\tL255\ts72", "Environment\tEnvironment",
                        "PATH\t=-*PATH\t[~];[INSTALLDIR]\tProgram"],
        "Registry": ["Registry\tRoot\tKey\tName\tValue\tComponent_", "s72\ti2\tl255\tL255\tL0\ts72", "Registry\tRegistry",
                     "reg1\t-1\tSoftware\\byteorder\tStartMenu\t#1\tStartMenu"],
        "Component": ["Component\tComponentId\tDirectory_\tAttributes\tCondition\tKeyPath", "s72\tS38\ts72\ti2\tS255\tS72",
                      "Component\tComponent", "StartMenu\t{BD48FC2F-32AC-5216-A7AE-4527B9C5990D}\tProgramMenuFolder\t4\t\treg1",
                      "Program\t{98E8F946-1958-5850-A09B-9567B12F5B03}\tINSTALLDIR\t0\t\tbyteorder.exe"],
        "File": ["File\tComponent_\tFileName\tFileSize\tVersion\tLanguage\tAttributes\tSequence",
                 "s72\ts72\tl255\ti4\tS72\tS20\tI2\ti4", "File\tFile",
                 "byteorder.exe\tProgram\tBYTEORDR.EXE|byteorder.exe\t19952\t1.0.0.0\t1033\t512\t1",
                 "README.txt\tProgram\tREADME.txt\t6857\t\t\t512\t2"],
        "FeatureComponents": ["Feature_\tComponent_", "s38\ts72", "FeatureComponents\tFeature_\tComponent_",
                              "byteorder\tStartMenu", "byteorder\tProgram"],
    }
    return {name: "\r\n".join(lines) + "\r\n" for name, lines in tables.items()}


# Each fault in the tables or in README.txt: (table or "README.txt", its
# words, the words put in their place); the check of the words, or of
# Windows Installer's rules, must refuse each.
MSI_FAULTS = [
    ("README.txt", "Program Files (x86) on 64-bit Windows, Program Files on 32-bit Windows", "Program Files"),
    ("Directory", "\tProgramFilesFolder\tBYTEORDR|byteorder", "\tProgramFiles64Folder\tBYTEORDR|byteorder"),
    ("Directory", "\tProgramFilesFolder\tBYTEORDR|byteorder", "\tProgramFilesFolder\tBYTEORDR|byteorder-1"),
    ("Property", f"ARPURLINFOABOUT\t{HOMEPAGE}", f"ARPURLINFOABOUT\t{WRONG_HOMEPAGE}"),
    ("Property", f"ARPURLINFOABOUT\t{HOMEPAGE}", f"ARPURLINFOABOUT\t{HOMEPAGE}\r\nARPHELPLINK\t{WRONG_HOMEPAGE}"),
    ("Property", "ProductName\tbyteorder (32-bit)", "ProductName\tbyteorder"),
    ("Property", "ProductCode\t{", "ProductCode\t{0"),
    ("Property", "UpgradeCode\t{", "UpgradeCode\t{0"),
    ("Environment", "[~];[INSTALLDIR]", "[INSTALLDIR];[~]"),
    ("Environment", "=-*PATH", "=-PATH"),
    ("Environment", "=-*PATH", "=*PATH"),
    ("Environment", "PATH\t=-*PATH\t[~];[INSTALLDIR]\tProgram", "PATH\t=-*PATH\t[~];[INSTALLDIR]\tProgram\r\n"
     "PATH2\t=-PATH\t[~];[INSTALLDIR]\tProgram"),
    ("Shortcut", "ProgramMenuFolder\tBYTEORDR|byteorder", "ProgramMenuFolder\tBYTEORDR|byteorder (64-bit)"),
    ("README.txt", "folder last on", "folder on"),
    # Windows Installer's rules, one broken at a time.
    ("File", "BYTEORDR.EXE|byteorder.exe", "byteorder.exe"),
    ("Directory", "\tBYTEORDR|byteorder", "\tbyteorder"),
    ("Shortcut", "\tBYTEORDR|byteorder\t", "\tbyteorder (64-bit)\t"),
    ("Component", "{98E8F946-1958-5850-A09B-9567B12F5B03}", "{BD48FC2F-32AC-5216-A7AE-4527B9C5990D}"),
    ("FeatureComponents", "byteorder\tStartMenu\r\n", ""),
    ("Registry", "reg1\t-1\t", "reg1\t2\t"),
    ("Registry", "reg1\t-1\t", "reg1\t1\t"),
    ("Component", "\tProgramMenuFolder\t4\t\treg1", "\tProgramMenuFolder\t0\t\treg1"),
    ("File", "\t1.0.0.0\t1033\t", "\t1.0.0.0\t\t"),
]


def msi_readme(words):
    """The x86 package's README.txt, in the words that matter here: the
    template's lines for an MSI, filled with tools/msi's WORDS."""
    lines = [line.split("] ", 1)[1] if line.startswith("[KIND=") else line for line in
             open(os.path.join(ROOT, "doc", "README.windows.txt")).read().splitlines() if not line.startswith("[KIND=zip]")]
    return re.sub(r"@([A-Z_]+)@", lambda m: words.get(m.group(1), m.group(0)), "\n".join(lines))


def self_test(_):
    """The MSI's checks of its README.txt's words, its links and Windows
    Installer's rules, against its tables, pass the package as tools/msi
    makes it, and refuse each fault."""
    said = run(os.path.join(ROOT, "tools", "msi"), "words", *WORDS).stdout.splitlines()
    words = dict(line.split("=", 1) for line in said)
    readme, tables = msi_readme(words), msi_tables(words)

    def checked(tables, readme):
        check_words("a self-test's MSI", tables, readme)
        check_rules("a self-test's MSI", tables)
    with expecting(False, "the MSI's words and rules, as its tables give them"):
        checked(tables, readme)
    for where, said, fault in MSI_FAULTS:
        text = readme if where == "README.txt" else tables[where]
        if check(said in text, f"self-test: the MSI's {where} does not say {said!r}, so the fault cannot be put in"):
            faulty = dict(tables, **({} if where == "README.txt" else {where: text.replace(said, fault, 1)}))
            with expecting(True, f"the MSI's words and rules, with {said!r} made {fault!r} in its {where}"):
                checked(faulty, readme.replace(said, fault, 1) if where == "README.txt" else readme)
