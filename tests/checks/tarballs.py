# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What a Linux tarball holds, and a package of its static program: the program, README and licence,
each held to the tarball's."""

import os
import re
import tarfile

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check
from tables import ROOT
from checks.licensing import check_licence
from checks.readmes import check_readme
from checks.runs import check_code, released, report_cases, run
from checks.signatures import check_checksum_command


def check_linux_tarball(archive, platform, scratch, names):
    """What a Linux tarball holds, whatever its program is linked with: its
    folder, owned by root and dated by the release; its README, whose
    checksum and minisign commands work as written; its licence; and the
    program, stripped, with a stack that cannot execute, no CET marks, and the
    code its README describes. Returns the program, its headers (readelf
    -hlSdW) and the README's words, whatever its lines."""
    folder = os.path.basename(archive)[: -len(".tar.gz")]
    expected = [folder] + [f"{folder}/{n}" for n in ("LICENSE", "NEWS", "README", "byteorder", "byteorder.1")]
    with tarfile.open(archive) as tar:
        members = tar.getmembers()
        check([m.name for m in members] == expected, f"{archive} holds {[m.name for m in members]}")
        check({(m.uid, m.gid, m.uname, m.gname) for m in members} == {(0, 0, "", "")},
              f"{archive}: its entries are not owned by 0:0 alone")
        check({m.mtime for m in members} == {released()}, f"{archive}: its entries are not dated by the release's time")
        modes = {m.name.rsplit("/", 1)[-1]: m.mode for m in members}
        check(modes.get("byteorder") == 0o755 and modes.get("README") == 0o644, f"{archive}: modes {modes}")
        tar.extractall(scratch)
    with open(os.path.join(scratch, folder, "README"), "rb") as readme:
        text = readme.read()
    check_readme(f"{folder}/README", text, "\n", names | {"byteorder", "byteorder.1", "README", "LICENSE", "NEWS"}, platform,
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
    check(open(os.path.join(scratch, folder, "NEWS"), "rb").read() == open(os.path.join(ROOT, "NEWS"), "rb").read(),
          f"{folder}/NEWS is not the tree's NEWS")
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


def check_static_package(release, package, platform, root, by):
    """What a package of the static musl program installed into ROOT (by the
    package manager BY): its program, licence and NEWS are those of the row's
    musl tarball, the licence names what the package's SBOM says is linked, and
    the program gives its report under qemu on the row's oldest core."""
    name = os.path.basename(package)
    tarball = release.files[platform.name, "musl"]
    folder = tarball[: -len(".tar.gz")]
    with tarfile.open(os.path.join(release.folder, tarball)) as tar:
        for member, path in (("byteorder", "usr/bin/byteorder"), ("LICENSE", "usr/share/licenses/byteorder/LICENSE"),
                             ("NEWS", "usr/share/doc/byteorder/NEWS")):
            check(tar.extractfile(f"{folder}/{member}").read() == open(os.path.join(root, path), "rb").read(),
                  f"{name}: its /{path} is not the {member} of {tarball}")
    program = os.path.join(root, "usr/bin/byteorder")
    check_licence(f"{name}: its licence", open(os.path.join(root, "usr/share/licenses/byteorder/LICENSE")).read(),
                  package, program)
    report_cases(platform, [platform.emulator, "-cpu", platform.cores.split(",")[0], program], ["input-at-end"],
                 f" installed by {by}")
