# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The upgrade from the previous release, as each user makes it with their
own tool. The previous release is the last version in VERSION's history
before this one, made from its commit by its own tools, for this machine's
row, and for windows-x86 where it has an MSI (which tests/kinds/msi.py
installs this release's over).

What it proves:
- This version is later than the previous release's.
- The .deb by apt, the .rpm by dnf and by zypper, and the Arch package by
  pacman, each in the root that stands for its users' system: the previous
  release's package, installed as its README typed it then, gives the
  report.
- This release's, installed over it as the README types it now, gives it
  too, and the tool says that it upgrades.
- The manual page's footer then names this version; the tool lists this
  version alone, and verifies each file as this version's; no file of the
  previous version is left; and the removal leaves nothing.
- piuparts, Debian's own test, installs the previous .deb from a local
  repository, upgrades it to this one and purges it.
- In Debian's Docker, with its classic store, in Docker 26, with
  containerd's, and in podman: the previous release's archive is loaded and
  its image run as its README typed it, then this release's as the README
  types it now. Every store names each platform's image
  byteorder:VERSION-PLATFORM, of both releases, and containerd's also
  each whole index as byteorder:VERSION. With the previous release's
  images removed, this release's still runs; with its own removed, the
  store is empty.
"""

import collections
import contextlib
import os
import re
import shutil
import subprocess
import threading
import types

from tables import ROOT, platforms, version
from checking import check, skip
from checks.prompts import answered, check_get_it_typed
from checks.readmes import get_it, readme_blocks, typed_step
from checks.roots import in_root, root_folder, root_stubs, SUDO, typed_in_root
from checks.runs import report_cases, run
from kinds.deb import apt_view, deb_files
from kinds.pacman import arch_root, stop_agent
from kinds.oci import archive_index, classic_docker, containerd_docker, podman_env, typed, unmount_under

NATIVE = "linux-x86-64"


def previous_release(tree=ROOT):
    """The commit that set VERSION to the previous release's version, and that
    version: the last in VERSION's history before the TREE's own."""
    own = open(os.path.join(tree, "VERSION")).read().strip()
    for commit in run("git", "log", "--format=%H", "--", "VERSION", cwd=tree).stdout.split():
        said = run("git", "show", f"{commit}:VERSION", cwd=tree).stdout.strip()
        if said != own:
            return commit, said
    return None, None


def later(new, old):
    """Whether version NEW comes after OLD, as numbers, part by part."""
    return [int(p) for p in new.split(".")] > [int(p) for p in old.split(".")]


class Previous:
    """The previous release's files for this machine's row, made from its
    commit with its own tools; its README; and its file of each kind."""

    def __init__(self, release):
        self.commit, self.version = previous_release()
        self.folder = release.scratch("previous")
        self.files, self.readme, self._made, self._guard = {}, "", None, threading.Lock()
        self._roots = release.roots

    def made(self):
        """Whether the previous release is made, making it at the first call."""
        with self._guard:
            if self._made is None:
                self._made = self._make()
            return self._made

    def _make(self):
        if not check(self.commit, "upgrade: VERSION's history holds no earlier version"):
            return False
        clone = os.path.join(self.folder, "byteorder")
        subprocess.run(["git", "clone", "--quiet", "--no-checkout", ROOT, clone], check=True)
        subprocess.run(["git", "-C", clone, "checkout", "--quiet", self.commit], check=True)
        table = platforms(os.path.join(clone, "cmake", "platforms.txt"))
        rows = [NATIVE] + [p.name for p in table if p.name == "windows-x86" and "msi" in p.release.split(",")]
        env = dict(os.environ, BYTEORDER_TRIAL="yes", BYTEORDER_DEBIAN_ROOT=self._roots)
        made = run(os.path.join(clone, "tools", "release"), os.path.join(self.folder, "dist"), *rows, env=env)
        if not check(made.returncode == 0, f"upgrade: release {self.version}, made from {self.commit} by its own tools,"
                     f" failed: {made.stdout[-1500:]}{made.stderr[-1500:]}"):
            return False
        listing = run(os.path.join(clone, "tools", "platforms"), "downloads").stdout.splitlines()
        self.files = {(row, kind): os.path.join(self.folder, "dist", file)
                      for row, kind, file in map(str.split, listing) if row in rows + ["-"]}
        self.readme = open(os.path.join(clone, "README.md")).read()
        print(f"release: the previous release, {self.version}, made from {self.commit} for {' and '.join(rows)}", flush=True)
        return True

    def file(self, kind, row=NATIVE):
        """The previous release's file of KIND for ROW, or None, said as a skip."""
        path = self.files.get((row, kind), self.files.get(("-", kind)))
        if path and os.path.exists(path):
            return path
        skip(f"upgrade: the previous release, {self.version}, has no {kind} for {row}: nothing to upgrade from")
        return None


def checks(release, made):
    """The upgrade's checks, as (name, task), for the kinds of this
    machine's row that MADE, (row, kind, file) each, holds."""
    native = next(p for p in platforms() if p.name == NATIVE)
    files = {kind: os.path.join(release.folder, file) for row, kind, file in made if row in (NATIVE, "-")}

    def task(kind, function, *arguments):
        def upgrade():
            if release.previous.made():
                old = release.previous.file(kind)
                if old:
                    function(release, old, files[kind], native, *arguments)
        tool = arguments[0] if arguments else {"deb": "apt"}.get(kind, kind)
        return (f"the upgrade of the {kind} from {release.previous.version}, by {tool}", upgrade)
    tasks = [task("deb", upgrade_deb)] if "deb" in files else []
    tasks += [task("rpm", upgrade_rpm, tool) for tool in ("dnf", "zypper") if "rpm" in files]
    tasks += [task("pacman", upgrade_pacman)] if "pacman" in files else []
    if "oci" in files and NATIVE not in {row for row, _, _ in made}:
        skip(f"upgrade: the images: this release's archive holds no image of {NATIVE}, which the README's command runs")
    elif "oci" in files:
        tasks += [task("oci", upgrade_images, store) for store in STORES]
    return tasks


# Each side of an upgrade: the release's version, its package's, its file, and
# the README that types its command (None for this tree's own).
Side = collections.namedtuple("Side", "version package file readme")


def sides(release, old, new):
    """The previous release's file OLD and this one's NEW, as two Sides."""
    previous = release.previous
    return (Side(previous.version, f"{previous.version}-1", old, previous.readme), Side(version(), f"{version()}-1", new, None))


def check_later(label, old, new):
    check(later(new.version, old.version),
          f"{label}: this version, {new.version}, is not later than the previous release's {old.version}")


def recording(step_by, said):
    """STEP_BY, which also keeps what each step said in SAID."""
    def step(command):
        status, text = step_by(command)
        said.append(text)
        return status, text
    return step


def footer(page):
    """The last line of the manual page PAGE, as man shows it."""
    shown = run("man", "-l", page, env=dict(os.environ, MANWIDTH="80")).stdout.strip().splitlines()
    return shown[-1].strip() if shown else ""


def check_upgrade(label, platform, root, old, new, tool):
    """The upgrade from the Side OLD to NEW by the TOOL of LABEL, in ROOT:
    tool.command(readme) is the README's command, typed by tool.typed and
    run step by step by tool.step_by; what NEW's install says matches
    tool.upgrading; tool.listed() gives the versions the tool lists,
    tool.verify() whether each installed file is NEW's, by the tool, and
    tool.remove() removes it; tool.files(file) the paths a package installs."""
    label = f"upgrade, {label}"
    check_later(label, old, new)

    def install(side):
        command = tool.command(side.readme) or ""
        check(os.path.basename(side.file) in command, f"{label}: README.md's command {command!r} names no {side.file}")
        said = []
        check_get_it_typed(command, tool.typed, platform, where=f" ({label}, {side.version})",
                           step_by=recording(tool.step_by, said))
        return "".join(said)
    install(old)
    if not check(tool.listed() == [old.package], f"{label}: {old.package}, as README.md typed it then, left {tool.listed()}"):
        return
    said = install(new)
    check(re.search(tool.upgrading, said), f"{label}: the install of {new.package} over {old.package} did not say it"
          f" upgrades ({tool.upgrading}): {said[-1200:]!r}")
    check(tool.listed() == [new.package], f"{label}: over {old.package}, the tool lists {tool.listed()}, not {new.package} alone")
    page = os.path.join(root, "usr/share/man/man1/byteorder.1.gz")
    check(os.path.exists(page) and footer(page).startswith(f"byteorder {new.version}"),
          f"{label}: the manual page's footer is {footer(page) if os.path.exists(page) else 'not there'!r}")
    olds, news = tool.files(old.file), tool.files(new.file)
    stale = [f for f in olds if f not in news and os.path.lexists(root + f)]
    check(tool.verify() and not stale, f"{label}: a file is not this version's, or the previous version's {stale} is left")
    tool.remove()
    left = [f for f in olds + news if os.path.lexists(root + f)]
    check(not tool.listed() and not left, f"{label}: the removal left {tool.listed() or left}")


def contents(package):
    """The files a package holds, by bsdtar, which reads each kind."""
    entries = run("bsdtar", "-tf", package).stdout.split()
    return sorted("/" + e.lstrip("./") for e in entries if e.startswith(("usr/", "./usr/")) and not e.endswith("/"))


def upgrade_deb(release, old, new, platform):
    """apt, in the Debian 13 root, over the previous release's .deb; then
    piuparts, its install, upgrade and purge test."""
    root = release.root("13")
    old_side, new_side = sides(release, old, new)
    with release.held(root), root_folder(root) as (folder, inside):
        for package in (old, new):
            shutil.copy(package, folder)
        root_stubs(root, sudo=SUDO)
        view = apt_view(root, platform.debian)

        def listed():
            shown = in_root(root, "dpkg-query", "-W", "-f=${Version} ${db:Status-Abbrev}\n", "byteorder").stdout
            return [line.split()[0] for line in shown.splitlines() if line.split()[1:] == ["ii"]]

        def verify():
            checked = in_root(root, "dpkg", "--verify", "byteorder")
            files = [f for f in in_root(root, "dpkg", "-L", "byteorder").stdout.split() if os.path.isfile(root + f)]
            return checked.returncode == 0 and not checked.stdout and sorted(files) == deb_files(new)

        def remove():
            in_root(root, view, "apt-get", "purge", "-y", "-q", "byteorder")
        apt = types.SimpleNamespace(
            command=lambda readme: get_it("deb", text=readme), typed=typed_in_root(root, inside, view), step_by=typed_step,
            upgrading=rf"Unpacking byteorder \({re.escape(new_side.package)}\) over \({re.escape(old_side.package)}\)",
            listed=listed, verify=verify, remove=remove, files=lambda file: deb_files(file) + ["/usr/share/doc/byteorder"])
        try:
            check_upgrade(".deb by apt", platform, root, old_side, new_side, apt)
        finally:
            remove()
            os.remove(os.path.join(root, "usr", "local", "bin", "sudo"))
        check_piuparts(release, root, view, old, new)


def check_piuparts(release, root, view, old, new):
    """piuparts, in a copy of the Debian ROOT whose apt sees its own
    architecture alone (VIEW), as a user's does, with OLD in a local
    repository: it installs OLD from the repository, upgrades it to NEW and
    purges it. (Its install and purge test of NEW alone is the deb kind's.)"""
    repository = release.scratch("piuparts-repository")
    os.makedirs(repository)
    shutil.copy(old, repository)
    with open(os.path.join(repository, "Packages"), "w") as index:
        subprocess.run(["dpkg-scanpackages", ".", "/dev/null"], cwd=repository, stdout=index,
                       stderr=subprocess.DEVNULL, check=True)
    codename = re.search(r"^VERSION_CODENAME=(\w+)$", open(os.path.join(root, "etc", "os-release")).read(), re.M).group(1)
    tested = run("env", view, "piuparts", "--existing-chroot", root, "--distribution", codename, "--bindmount", repository,
                 "--extra-repo", f"deb [trusted=yes] file://{repository} ./", "--no-eatmydata", "--no-install-purge-test", new)
    passed = "PASS: Installation, upgrade and purging tests." in tested.stdout + tested.stderr
    check(tested.returncode == 0 and passed, f"upgrade, .deb: piuparts said {(tested.stdout + tested.stderr)[-2000:]}")


# Where each root's rpm database lies: dnf's where Debian's rpm library keeps
# it, zypper's where openSUSE's does.
DATABASES = {"dnf": "/root/.rpmdb", "zypper": "/var/lib/rpm"}


def upgrade_rpm(release, old, new, platform, tool):
    """dnf or zypper, in the root that stands for Fedora or openSUSE, over
    the previous release's .rpm; zypper's root takes KEYS first, by the
    README's command then."""
    root = os.path.join(release.roots, tool)
    old_side, new_side = sides(release, old, new)
    with release.held(root), root_folder(root) as (folder, inside):
        stubs = {"sudo": SUDO}
        if tool == "zypper":
            stubs["rpm"] = 'exec /usr/bin/rpm --dbpath /var/lib/rpm "$@"'
        root_stubs(root, **stubs)
        for package in (old, new, os.path.join(release.folder, "KEYS")):
            shutil.copy(package, folder)
        type_in = typed_in_root(root, inside)
        if tool == "zypper":
            imported = run(*type_in(readme_blocks("tests/kinds/rpm.py runs", old_side.readme)[0][0]))
            check(imported.returncode == 0, f"upgrade, .rpm by zypper: the import of KEYS said {imported.stderr!r}")
        rpm = ["rpm", "--root", root, "--dbpath", DATABASES[tool]]

        def listed():
            shown = run(*rpm, "-q", "--queryformat", "%{VERSION}-%{RELEASE}\n", "byteorder")
            return shown.stdout.split() if shown.returncode == 0 else []

        def verify():
            checked = run(*rpm, "-V", "byteorder")
            files = run(*rpm, "-ql", "byteorder").stdout.split()
            return checked.returncode == 0 and sorted(files) == contents(new)

        def remove():
            in_root(root, tool, *(["--assumeyes", "remove"] if tool == "dnf" else ["--non-interactive", "remove"]),
                    "byteorder")
        manager = types.SimpleNamespace(
            command=lambda readme: get_it("rpm", {"dnf": 0, "zypper": 1}[tool], readme), typed=type_in,
            step_by=lambda typed: answered(typed, answer=b"y" if tool == "dnf" else b""),
            upgrading={"dnf": r"Upgrading:", "zypper": r"The following package is going to be upgraded:"}[tool],
            listed=listed, verify=verify, remove=remove, files=contents)
        try:
            remove()
            check_upgrade(f".rpm by {tool}", platform, root, old_side, new_side, manager)
        finally:
            remove()


def upgrade_pacman(release, old, new, platform):
    """pacman, in the root that stands for Arch Linux, its keyring made as
    Arch makes it and the README's pacman-key commands then run, over the
    previous release's package."""
    root = os.path.join(release.roots, "pacman")
    old_side, new_side = sides(release, old, new)
    with release.held(root), root_folder(root) as (folder, inside):
        for package in (old, old + ".sig", new, new + ".sig", os.path.join(release.folder, "KEYS")):
            shutil.copy(package, folder)
        type_in = arch_root(root, inside, old_side.readme)
        if not type_in:
            stop_agent(root)
            return

        def listed():
            shown = in_root(root, "pacman", "-Q", "byteorder")
            return [line.split()[1] for line in shown.stdout.splitlines()] if shown.returncode == 0 else []

        def verify():
            checked = in_root(root, "pacman", "-Qkk", "byteorder")
            files = [f for f in in_root(root, "pacman", "-Qlq", "byteorder").stdout.split() if not f.endswith("/")]
            return checked.returncode == 0 and re.search(r"\b0 altered files", checked.stdout) and \
                sorted(files) == contents(new)

        def remove():
            in_root(root, "pacman", "-R", "--noconfirm", "byteorder")
        pacman = types.SimpleNamespace(
            command=lambda readme: get_it("pacman", text=readme), typed=type_in, step_by=answered,
            upgrading=r"upgrading byteorder", listed=listed, verify=verify, remove=remove, files=contents)
        try:
            remove()
            check_upgrade("pacman", platform, root, old_side, new_side, pacman)
        finally:
            remove()
            stop_agent(root)


def image_names(archive, store):
    """The names that STORE gives the images of ARCHIVE: each platform's,
    as the index names it, and the index's, where the store holds one."""
    index = archive_index(archive)["manifests"]
    names = [m["annotations"]["io.containerd.image.name"].split("/")[-1] for m in index]
    return sorted(names if store == "containerd" else [n for n in names if "-" in n.split(":")[1]])


STORES = ("docker", "containerd", "podman")


@contextlib.contextmanager
def image_store(release, store, archives):
    """An image STORE as its users have it, with ARCHIVES in the folder
    where its commands are typed: Debian's Docker, whose classic store keeps
    one platform a name; Debian 13's Docker 26, with containerd's store; or
    podman. It yields how a line is typed there, or None where its daemon
    did not start. Each daemon runs in a network namespace of loopback alone."""
    scratch = release.scratch(f"upgrade-{store}")
    os.makedirs(os.path.join(scratch, "tmp"))
    daemon = None
    with contextlib.ExitStack() as stack:
        if store == "containerd":
            root = os.path.join(release.roots, "docker")
            stack.enter_context(release.held(root))
            stack.callback(shutil.rmtree, os.path.join(root, "tmp", "upgrade"), ignore_errors=True)
            type_in, daemon = containerd_docker(root, "upgrade", archives, os.path.join(scratch, "dockerd.log"))
        else:
            folder = os.path.join(scratch, "files")
            os.makedirs(folder)
            for archive in archives:
                os.link(archive, os.path.join(folder, os.path.basename(archive)))
            settings, daemon = (podman_env(scratch), None) if store == "podman" else classic_docker(scratch)
            stack.callback(unmount_under, scratch)

            def type_in(line):
                return typed(settings, f'cd "{folder}" && {line}')
        if daemon:
            stack.callback(daemon.wait, 60)
            stack.callback(daemon.terminate)
        yield type_in if daemon or store == "podman" else None


def upgrade_images(release, old, new, platform, store):
    """The previous release's archive loaded and its image run as README.md
    typed it then, then this release's as it types it now, in STORE: the
    store names both releases' images as their indexes do, each platform's,
    and the whole index's where the store holds one; the previous
    release's removed, this one's run; then removed, the store is empty."""
    label = f"upgrade, the images in {store}"
    old_side, new_side = sides(release, old, new)
    check_later(label, old_side, new_side)

    def engine(line):
        """LINE, a README's docker command, as the store's users type it."""
        return line.replace("docker ", "podman ") if store == "podman" else line
    with image_store(release, store, [old, new]) as type_in:
        if not type_in:
            return

        def names():
            """The names of the images the store holds, less its registry's."""
            shown = run(*type_in(engine("docker images --format '{{.Repository}}:{{.Tag}}'"))).stdout.split()
            return sorted(re.sub(r"^(localhost|docker\.io/library)/", "", name) for name in shown)
        for side in (old_side, new_side):
            command = engine(get_it("oci", text=side.readme) or "")
            check(os.path.basename(side.file) in command, f"{label}: README.md's command {command!r} names no {side.file}")
            check_get_it_typed(command, type_in, platform, "terminal", f" in {store} ({side.version})")
        olds, news = image_names(old, store), image_names(new, store)
        check(names() == sorted(olds + news), f"{label}: the store names {names()}, not {olds + news}")
        removed = run(*type_in(engine("docker rmi " + " ".join(olds))))
        check(removed.returncode == 0 and names() == news,
              f"{label}: with {olds} removed, the store names {names()} ({removed.stderr.strip()!r})")
        native = next(n for n in news if n.endswith(f"-{platform.oci}"))
        report_cases(platform, type_in(engine(f"docker run --rm {native}")), ["input-at-end"],
                     f" in {store}, the previous release's images removed")
        removed = run(*type_in(engine("docker rmi " + " ".join(news))))
        left = run(*type_in(engine("docker images --all --quiet"))).stdout.split()
        check(removed.returncode == 0 and not left, f"{label}: the removal left {left} ({removed.stderr.strip()!r})")
