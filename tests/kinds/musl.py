# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the musl kind: a tarball of a program linked statically
against musl (tools/kinds/musl.sh).

What it proves:
- The tarball holds one folder, owned by root and dated by the release,
  with the program, its manual page, a README, the licence and NEWS, the
  tree's.
- The README's lines are under 80 columns, its example is what the program
  prints, and its checksum and minisign commands work as written.
- The program is stripped and static, with no loader and no RELRO, a static
  PIE where the row's flags ask for one, and a stack that cannot execute.
- It gives its report in every end-to-end case under qemu on each oldest
  core its row claims, and stops at once on the cores it is not for.
- For this machine's own row, the README's install and removal commands
  work as written, as root, in a fresh Debian root: the program then runs
  by its name, its manual page shows, and the removal leaves neither.
"""

import os
import re
import shutil
import tarfile

from tables import ROOT, version
from checking import check
from checks.prompts import check_get_it_typed
from checks.readmes import get_it
from checks.roots import in_root
from checks.runs import check_runs, report_cases
from checks.tarballs import check_linux_tarball


def checks(release, files):
    """The checks of the musl tarballs FILES, (row, path) each, as (name, task)."""
    tasks = [(os.path.basename(path), lambda p=platform, f=path: check_tarball(release, f, p)) for platform, path in files]
    native = [(p, f) for p, f in files if p.family == "native"]
    if native:
        platform, path = native[0]
        root = release.root(platform.debians.split(",")[0] if platform.debians != "-" else "12")

        def by_hand():
            with release.held(root):
                check_by_hand(path, platform, root)
        tasks.append((f"{os.path.basename(path)} installed by hand", by_hand))
        tasks.append((f"{os.path.basename(path)} as the README's first table runs it",
                      lambda: check_get_it(release, path, platform)))
    return tasks


def check_get_it(release, archive, platform):
    """The README's command for any other Linux, as written, in a folder
    that holds the tarball it names: it unpacks the tarball and runs the
    program, which gives its report."""
    command = get_it("musl")
    folder = release.scratch("get-it")
    os.makedirs(folder)
    named = re.search(r"tar -xzf (\S+)", command or "")
    if not check(named and named.group(1) == os.path.basename(archive),
                 f"README.md: its command for any other Linux, {command!r}, does not unpack {os.path.basename(archive)}"):
        return
    os.link(archive, os.path.join(folder, named.group(1)))
    check_get_it_typed(command, lambda step: ["sh", "-c", f'cd "$1" && {step}', "sh", folder], platform)


def check_tarball(release, archive, platform):
    """A tarball whose program is static against musl, and hardened as far
    as musl allows: no loader, no RELRO, a static PIE where the row's flags
    ask for one, and what its README says of that."""
    program, headers, words = check_linux_tarball(archive, platform, release.scratch(platform.name), release.names)
    pie = "-static-pie" in platform.flags.split(",")
    check("INTERP" not in headers, f"{platform.name}: the program asks for a dynamic loader")
    check("GNU_RELRO" not in headers, f"{platform.name}: a RELRO segment, which nothing in a static musl program protects")
    check(("DYN (Position-Independent Executable file)" in headers) == pie,
          f"{platform.name}: {'not ' if pie else ''}a static PIE")
    check(("It is a static position-independent executable" in words) == pie,
          f"{platform.name}: its README {'does not say' if pie else 'says'} that it is a static PIE")
    if pie:
        check(re.search(r"\(FLAGS\)\s+BIND_NOW", headers) is not None, f"{platform.name}: no BIND_NOW")
    check_runs(platform, [platform.emulator], program)


def check_by_hand(archive, platform, root):
    """The tarball README's install and removal commands, as written, as root
    in a fresh Debian root: the program then runs by its name and its manual
    page shows, and after the removal neither is left, nor the folder that
    the install made for the page."""
    folder = os.path.basename(archive)[: -len(".tar.gz")]
    with tarfile.open(archive) as tar:
        tar.extractall(os.path.join(root, "tmp"))
    readme = open(os.path.join(root, "tmp", folder, "README")).read()
    install = [line.strip() for line in readme.splitlines() if line.startswith("    install ")]
    remove = [line.strip() for line in readme.splitlines() if line.startswith(("    rm ", "    rmdir "))]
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
