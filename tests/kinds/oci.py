# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the oci kind: the archive of the musl programs' container
images (tools/kinds/oci.sh), read with skopeo, and loaded and run by podman
and by Docker as a user would.

What it proves:
- The archive is an OCI layout owned by root and dated by the release, each
  blob named by its digest, with Docker's own manifest beside the index.
- skopeo reads its index as an image for each OCI platform of the table, in
  its order, named byteorder:VERSION; the archive's index also names each
  platform's image byteorder:VERSION-PLATFORM, as Docker's manifest does.
- Each image says its platform, the program as its entrypoint, and the
  release's version, licences, commit, description and time in its labels,
  with CONTACT's homepage and maintainer.
- Each holds one layer, owned by root, of the tarball's program, manual
  page and licence alone; its entrypoint gives the report under qemu.
- The README's Docker commands work as written, and with podman for
  docker, each run of this machine's image in a terminal; so does the
  first table's Docker command, in both of Docker's stores.
- podman and Debian's Docker, with its classic store, load each image as
  byteorder:VERSION-PLATFORM; the native image and another platform's run.
- Its containerd imports the index whole as byteorder:VERSION, and each
  platform's image as byteorder:VERSION-PLATFORM.
- Debian 13's Docker 26, with containerd's image store, loads the same
  names; the README's run of the native image and another platform's run.
- Each daemon runs in a network namespace of loopback alone.
- Another platform's image runs under this machine's qemu, bound into the
  container, as nothing is registered with binfmt_misc.
"""

import contextlib
import datetime
import functools
import hashlib
import json
import os
import re
import shutil
import subprocess
import tarfile
import time

from tables import ROOT, foreign_image, version
from checking import check, skip
from checks.licensing import check_contact, check_contact_cases, HOMEPAGE, MAINTAINER
from checks.prompts import check_get_it_typed
from checks.readmes import get_it, readme_blocks
from checks.repositories import removal
from checks.roots import typed_in_root
from checks.runs import released, report_cases, run, sha256
from upgrade import check_later, sides

# What each image's one layer holds: each path, with its mode and, for a
# file, the member of the row's tarball that it is.
LAYER = {"usr": (0o755, None), "usr/bin": (0o755, None), "usr/bin/byteorder": (0o755, "byteorder"),
         "usr/share": (0o755, None), "usr/share/licenses": (0o755, None), "usr/share/licenses/byteorder": (0o755, None),
         "usr/share/licenses/byteorder/LICENSE": (0o644, "LICENSE"), "usr/share/man": (0o755, None),
         "usr/share/man/man1": (0o755, None), "usr/share/man/man1/byteorder.1": (0o644, "byteorder.1")}
ENTRYPOINT = ["/usr/bin/byteorder"]
# A container as a build machine allows it: no network, and limits that the
# machine lets runc set (it refuses podman's default nproc here), far above
# the program's three streams and one process. podman and dockerd run it
# with runc, on storage that needs no kernel module, with cgroups of their own.
RUN = ["run", "--rm", "--network", "none", "--ulimit", "nofile=1024:1024", "--ulimit", "nproc=1024:1024"]


def check_image_contact(label, labels):
    """The image's labels name CONTACT's homepage as its url, and its
    maintainer as its authors."""
    check_contact(label, {"url label": labels.get("org.opencontainers.image.url")},
                  {"authors label": labels.get("org.opencontainers.image.authors")})


def checks(release, files):
    """The checks of the archive, given in FILES as (the rows it holds, its
    path), as (name, task): its index, each platform's image, and podman's
    and docker's runs of the one native and one foreign image."""
    (rows, archive), = files
    name = os.path.basename(archive)
    images = [(platform, oci) for platform in rows for oci in platform.oci.split(",")]
    tasks = [(name, lambda: check_archive(archive, images))]
    tasks += [(f"{name}: linux/{oci}", lambda p=platform, o=oci: check_image(release, archive, p, o))
              for platform, oci in images]
    native = [p for p in rows if p.family == "native"]
    if native:
        row, _ = foreign_image()
        foreign = row if row in rows else None
        if not foreign:
            skip(f"{name}: the README's image of another platform, {row.name}'s, is not in this release")
        tasks.append((f"{name} in podman", lambda: check_podman(release, archive, images, native[0], foreign)))
        tasks.append((f"{name} in docker", lambda: check_docker(release, archive, images, native[0], foreign)))
        tasks.append((f"{name} in Docker 26's containerd store",
                      lambda: check_docker_containerd(release, archive, images, native[0], foreign)))
    return tasks


def archive_index(archive):
    with tarfile.open(archive) as tar:
        return json.load(tar.extractfile("index.json"))


def check_archive(archive, images):
    """The archive is an OCI layout, owned by root and dated by the release,
    each blob named by its digest, with Docker's manifest beside the index;
    its index names the image index by the name and tag that docker and
    podman load it as, and skopeo reads that index as naming an image for
    each platform, in the table's order; the SBOM beside it names those
    images, each with its program."""
    name = os.path.basename(archive)
    with tarfile.open(archive) as tar:
        members = tar.getmembers()
        names = [m.name for m in members]
        check(names[:5] == ["oci-layout", "index.json", "manifest.json", "blobs", "blobs/sha256"] and
              all(n.startswith("blobs/sha256/") for n in names[5:]), f"{name} holds {names}")
        check({(m.uid, m.gid, m.uname, m.gname) for m in members} == {(0, 0, "", "")},
              f"{name}: its entries are not owned by 0:0 alone")
        check({m.mtime for m in members} == {released()}, f"{name}: its entries are not dated by the release's time")
        misnamed = [m.name for m in members[5:]
                    if hashlib.sha256(tar.extractfile(m).read()).hexdigest() != m.name.rsplit("/", 1)[1]]
        check(not misnamed, f"{name}: blobs not named by their digest: {misnamed}")
    index = archive_index(archive)

    def naming(name):
        return {"org.opencontainers.image.ref.name": name.split(":")[1],
                "io.containerd.image.name": f"docker.io/library/{name}"}
    annotations = [m.get("annotations", {}) for m in index["manifests"]]
    check(annotations == [naming(f"byteorder:{version()}")] + [naming(tag(oci)) for _, oci in images],
          f"{name}: its index's manifests are named {annotations}")
    listed = run("skopeo", "inspect", "--raw", f"oci-archive:{archive}:{version()}")
    if not check(listed.returncode == 0, f"{name}: skopeo inspect said {listed.stderr}"):
        return
    held = json.loads(listed.stdout)["manifests"]
    platforms = [m["platform"] for m in held]
    expected = [{"architecture": oci.split("/")[0], "os": "linux", **({"variant": oci.split("/")[1]} if "/" in oci else {})}
                for _, oci in images]
    check(platforms == expected, f"{name}: skopeo reads its index as {platforms}, not {expected}")
    own = [{k: v for k, v in m.items() if k != "annotations"} for m in index["manifests"][1:]]
    check(own == held, f"{name}: the images its index names by platform are not those of its image index")
    bom = json.load(open(archive + ".cdx.json"))
    named = [(c["bom-ref"], [i["name"] for i in c["components"]][:1]) for c in bom["components"]]
    check(named == [(f"linux/{oci}", ["byteorder"]) for _, oci in images], f"{name}.cdx.json names the images {named}")


def check_image(release, archive, platform, oci):
    """The image that skopeo takes out of the archive for the platform OCI:
    its config names that platform, the program as its entrypoint, and the
    release and CONTACT's homepage and maintainer in its labels; its one
    layer, owned by root, holds LAYER alone, the files those of the row's
    musl tarball; the SBOM names its program by its digest; and the
    entrypoint gives the report under qemu on the row's oldest core."""
    label = f"{os.path.basename(archive)}: linux/{oci}"
    scratch = release.scratch(f"oci-{oci.replace('/', '-')}")
    arch, _, variant = oci.partition("/")
    os.makedirs(scratch)
    taken = run("skopeo", "copy", "--quiet", "--override-os", "linux", "--override-arch", arch,
                *(["--override-variant", variant] if variant else []), f"oci-archive:{archive}:{version()}",
                f"dir:{scratch}/image")
    if not check(taken.returncode == 0, f"{label}: skopeo copy said {taken.stderr}"):
        return

    def blob(digest):
        return os.path.join(scratch, "image", digest.split(":", 1)[1])
    manifest = json.load(open(os.path.join(scratch, "image", "manifest.json")))
    config = json.load(open(blob(manifest["config"]["digest"])))
    said = {key: config.get(key) for key in ("os", "architecture", "variant")}
    check(said == {"os": "linux", "architecture": arch, "variant": variant or None}, f"{label}: its config says {said}")
    dated = datetime.datetime.fromtimestamp(released(), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    tarball = release.files[platform.name, "musl"]
    sbom = json.load(open(os.path.join(release.folder, tarball + ".cdx.json")))
    licences = [entry["license"]["id"] for entry in sbom["metadata"]["component"]["licenses"]]
    licences += [c["licenses"][0]["expression"] for c in sbom["components"] if "linked into the program" in c["description"]]
    labels = {"version": version(), "licenses": " AND ".join(licences),
              "revision": run("git", "-C", ROOT, "rev-parse", "HEAD").stdout.strip(), "title": "byteorder",
              "description": release.project()["CMAKE_PROJECT_DESCRIPTION"], "created": dated,
              "url": HOMEPAGE, "authors": MAINTAINER}
    expected = {f"org.opencontainers.image.{key}": value for key, value in labels.items()}
    check(config["config"].get("Labels") == expected, f"{label}: its labels are {config['config'].get('Labels')}")
    check_image_contact(label, config["config"].get("Labels") or {})
    check(config["config"].get("Entrypoint") == ENTRYPOINT and not config["config"].get("Cmd"),
          f"{label}: its entrypoint is {config['config'].get('Entrypoint')}, its command {config['config'].get('Cmd')}")
    check(config.get("created") == dated, f"{label}: it was created at {config.get('created')}, not {dated}")

    if not check(len(manifest["layers"]) == 1, f"{label}: {len(manifest['layers'])} layers"):
        return
    folder = tarball[: -len(".tar.gz")]
    with tarfile.open(blob(manifest["layers"][0]["digest"])) as layer, \
            tarfile.open(os.path.join(release.folder, tarball)) as source:
        members = {m.name.strip("/").removeprefix("./"): m for m in layer.getmembers()}
        check({(m.uid, m.gid) for m in members.values()} == {(0, 0)}, f"{label}: its layer's files are not root's")
        held = {path: (m.mode & 0o7777, m.isdir()) for path, m in members.items()}
        check(held == {path: (mode, member is None) for path, (mode, member) in LAYER.items()},
              f"{label}: its layer holds {held}")
        for path, (_, member) in LAYER.items():
            if member and path in members:
                check(layer.extractfile(members[path]).read() == source.extractfile(f"{folder}/{member}").read(),
                      f"{label}: its /{path} is not the {member} of {tarball}")
        layer.extractall(os.path.join(scratch, "layer"))
    program = os.path.join(scratch, "layer", ENTRYPOINT[0].lstrip("/"))
    bom = json.load(open(archive + ".cdx.json"))
    digests = [h["content"] for c in bom["components"] if c["bom-ref"] == f"linux/{oci}"
               for i in c["components"] if i["bom-ref"] == f"linux/{oci}:byteorder" for h in i["hashes"]]
    check(digests == [sha256(program)], f"{label}: the SBOM gives its program's digest as {digests}")
    report_cases(platform, [platform.emulator, "-cpu", platform.cores.split(",")[0], program], ["input-at-end"],
                 f" in {label}")


def commands(engine):
    """The README's commands, each as ENGINE (docker or podman) takes it:
    loading the archive, running this machine's image, and another
    platform's."""
    block, = readme_blocks("tests/kinds/oci.py runs")
    return [re.sub(r"^docker ", f"{engine} ", line) for line in block]


def podman_env(scratch):
    """podman's settings, as configuration files of the check's own, so that
    the README's commands run as written: its storage in SCRATCH, on vfs,
    and a container as a build machine allows it (RUN's limits, no network,
    runc, cgroups of its own, events to a file)."""
    with open(os.path.join(scratch, "containers.conf"), "w") as conf:
        conf.write('[containers]\nnetns = "none"\ndefault_ulimits = ["nofile=1024:1024", "nproc=1024:1024"]\n'
                   '[engine]\ncgroup_manager = "cgroupfs"\nevents_logger = "file"\nruntime = "runc"\n')
    with open(os.path.join(scratch, "storage.conf"), "w") as conf:
        conf.write(f'[storage]\ndriver = "vfs"\ngraphroot = "{scratch}/storage"\nrunroot = "{scratch}/run"\n')
    return {"CONTAINERS_CONF": f"{scratch}/containers.conf", "CONTAINERS_STORAGE_CONF": f"{scratch}/storage.conf",
            "TMPDIR": f"{scratch}/tmp"}


def typed(settings, command):
    """COMMAND, as a user types it into a shell, with the engine's SETTINGS."""
    return ["env", *[f"{k}={v}" for k, v in settings.items()], "sh", "-c", command]


def check_podman(release, archive, images, native, foreign):
    """The README's commands with podman for docker, as written: podman,
    with no network, loads each image of the archive as
    byteorder:VERSION-PLATFORM (by Docker's manifest, as its index names
    more than one image); this machine's gives the report in a terminal,
    with its input at an end and, through -i, after one key; the README's
    FOREIGN one has its platform's architecture, and gives it too, under
    the host's qemu bound into the container."""
    scratch = release.scratch("oci-podman")
    os.makedirs(os.path.join(scratch, "tmp"))
    settings = podman_env(scratch)

    def podman(*arguments):
        return run("podman", *arguments, env=dict(os.environ, **settings))
    load, run_native, run_foreign = commands("podman")
    loaded = run(*typed(settings, load), cwd=release.folder)
    wanted = [f"Loaded image: localhost/{tag(oci)}" for _, oci in images]
    check(loaded.returncode == 0 and sorted(loaded.stdout.splitlines()) == sorted(wanted),
          f"README.md: '{load}' said {loaded.stdout + loaded.stderr!r}, not {wanted}")
    check(run_native.split()[-1] == tag(native.oci), f"README.md: '{run_native}' does not run {tag(native.oci)}")
    arch = podman("image", "inspect", "--format", "{{.Architecture}}", tag(native.oci)).stdout.strip()
    check(arch == native.oci, f"podman load gave {tag(native.oci)} the architecture {arch!r}")
    report_cases(native, typed(settings, run_native), ["terminal"], f" in podman: '{run_native}'")
    report_cases(native, typed(settings, f"podman run --rm {tag(native.oci)}"), ["input-at-end"], " in podman")
    report_cases(native, typed(settings, f"podman run --rm -i {tag(native.oci)}"), ["characters-waiting"],
                 " in podman -i")
    if not foreign:
        return
    oci = foreign.oci.split(",")[0]
    foreign_name = run_foreign.split()[-1]
    if not check(foreign_name == tag(oci) and f"--platform linux/{oci} " in run_foreign,
                 f"README.md: '{run_foreign}' does not run {tag(oci)} as linux/{oci}"):
        return
    arch = podman("image", "inspect", "--format", "{{.Architecture}}", foreign_name).stdout.strip()
    check(arch == oci.split("/")[0], f"podman load gave {foreign_name} the architecture {arch!r}")
    entrypoint = json.dumps(["/qemu", "-cpu", foreign.cores.split(",")[0], *ENTRYPOINT])
    report_cases(foreign, typed(settings, " ".join(["podman", *RUN, "--platform", f"linux/{oci}", *qemu_bound(foreign),
                                                    "--entrypoint", f"'{entrypoint}'", foreign_name])),
                 ["input-at-end"], f" in podman, as linux/{oci} under qemu")


def qemu_bound(platform, host=""):
    """The options that bind the host's qemu for PLATFORM into a container as
    /qemu, with the libraries it loads at the paths it loads them by, for a
    daemon that sees the host's root at HOST."""
    qemu = shutil.which(platform.emulator)
    loads = [line.split()[-2] if "=>" in line else line.split()[0] for line in run("ldd", qemu).stdout.splitlines()]
    folders = sorted({os.path.dirname(path) for path in loads if path.startswith("/")})
    return [f"--volume={host}{qemu}:/qemu:ro"] + [f"--volume={host}{os.path.realpath(f)}:{f}:ro" for f in folders]


def tag(oci):
    """The name of the image of the platform OCI where one name holds one platform."""
    return f"byteorder:{version()}-{oci.replace('/', '-')}"


def check_docker(release, archive, images, native, foreign):
    """The README's Docker commands, as written, for the kind of Docker at
    hand: Debian's docker.io, whose classic image store keeps one platform
    a name, started here with no network of its own and RUN's limits as its
    defaults. It loads the archive by its Docker manifest, each image by
    its tag(); the README's run of this machine's image gives the report in
    a terminal, with its input at an end, and, through -i, after one key;
    the foreign image it names gives it under the host's qemu bound in.
    containerd, beneath it, imports the whole index as byteorder:VERSION
    and each platform's image by its tag(), the names that the README runs,
    as a Docker with containerd's image store loads them. Whatever the
    daemon leaves mounted in its scratch folder is unmounted once it has
    ended."""
    scratch = release.scratch("oci-docker")
    os.makedirs(scratch)
    load, run_native, run_foreign = commands("docker")
    settings, daemon = classic_docker(scratch)
    if not daemon:
        return
    try:
        loaded = run(*typed(settings, load), cwd=release.folder)
        wanted = [f"Loaded image: {tag(oci)}" for _, oci in images]
        check(loaded.returncode == 0 and loaded.stdout.splitlines() == wanted,
              f"README.md: '{load}' said {loaded.stdout + loaded.stderr!r}, not {wanted}")
        check(run_native.split()[-1] == tag(native.oci), f"README.md: '{run_native}' does not run {tag(native.oci)}")
        report_cases(native, typed(settings, run_native), ["terminal"], f" in docker: '{run_native}'")
        check_get_it_typed(get_it("oci"), lambda step: typed(settings, f'cd "{release.folder}" && {step}'), native,
                           "terminal", " in docker")
        report_cases(native, typed(settings, f"docker run --rm {tag(native.oci)}"), ["input-at-end"], " in docker")
        report_cases(native, typed(settings, f"docker run --rm -i {tag(native.oci)}"), ["characters-waiting"],
                     " in docker -i")
        if foreign:
            oci = foreign.oci.split(",")[0]
            check(run_foreign.split()[-1] == tag(oci), f"README.md: '{run_foreign}' does not run {tag(oci)}")
            report_cases(foreign, typed(settings, " ".join(["docker", *RUN, "--platform", f"linux/{oci}", *qemu_bound(foreign),
                                                            "--entrypoint", "/qemu",
                                                            tag(oci), "-cpu", foreign.cores.split(",")[0], *ENTRYPOINT])),
                         ["input-at-end"], f" in docker, as linux/{oci} under qemu")
        ctr = ["ctr", "--address", f"{scratch}/exec/containerd/containerd.sock", "--namespace", "byteorder"]
        imported = run(*ctr, "images", "import", "--all-platforms", archive)
        listed = [line.split()[:3] for line in run(*ctr, "images", "list").stdout.splitlines()[1:]]
        index = archive_index(archive)["manifests"]
        # The index whole, and each platform's image by the name that the README runs.
        names = [f"byteorder:{version()}"] + [tag(oci) for _, oci in images]
        wanted = sorted([f"docker.io/library/{n}", m["mediaType"], m["digest"]] for n, m in zip(names, index))
        check(imported.returncode == 0 and sorted(listed) == wanted and len(index) == len(names),
              f"containerd imports {listed} ({imported.stderr.strip()!r}), not {wanted}")
    finally:
        daemon.terminate()
        daemon.wait(60)
        unmount_under(scratch)


def classic_docker(scratch):
    """Debian's dockerd, with its classic store and its state in SCRATCH,
    no network of its own and RUN's limits as its defaults: the settings
    that reach it, and the daemon, once it answers (or None)."""
    settings = {"DOCKER_HOST": f"unix://{scratch}/docker.sock"}
    daemon = start_daemon(LOOPBACK_ONLY + ["dockerd", "--host", settings["DOCKER_HOST"], "--data-root", f"{scratch}/data",
                                           "--exec-root", f"{scratch}/exec", "--pidfile", f"{scratch}/dockerd.pid",
                                           "--storage-driver", "vfs", *DOCKERD],
                          ["docker", "version"], settings, os.path.join(scratch, "dockerd.log"))
    return settings, daemon


def containerd_docker(root, folder, archives, log):
    """Debian 13's Docker 26 in its ROOT, with containerd's image store,
    emptied of whatever an earlier check loaded, and ARCHIVES in the root's
    /tmp/FOLDER: how a line is typed in that folder, and the daemon, once
    it answers (or None), its output in LOG. The caller holds the root."""
    with open(os.path.join(root, "etc", "docker", "daemon.json"), "w") as settings:
        settings.write('{"features": {"containerd-snapshotter": true}}\n')
    for left in (f"tmp/{folder}", "var/lib/docker", "var/lib/containerd"):
        shutil.rmtree(os.path.join(root, left), ignore_errors=True)
    os.makedirs(os.path.join(root, "tmp", folder))
    for archive in archives:
        os.link(archive, os.path.join(root, "tmp", folder, os.path.basename(archive)))
    docker_typed = typed_in_root(root, f"/tmp/{folder}", "DOCKER_HOST=unix:///tmp/docker.sock")
    daemon = start_daemon(LOOPBACK_ONLY + ["sh", "-c", ROOTED, "sh", root, "dockerd", "--host", "unix:///tmp/docker.sock",
                                           "--storage-driver", "native", *DOCKERD],
                          docker_typed("docker version"), {}, log)
    return docker_typed, daemon


# A daemon's command, before it: in a network namespace of loopback alone,
# so that a name that the store lacks is asked of no registry, where
# forwarding is on, as on a machine with Docker, so that docker run does
# not warn; and in a mount namespace of its own, whose mounts end with it.
LOOPBACK_ONLY = ["unshare", "--net", "--mount", "--propagation", "private", "sh", "-c",
                 'ip link set lo up && echo 1 >/proc/sys/net/ipv4/ip_forward && exec "$@"', "sh"]
# dockerd's options for a build machine: cgroups of its own, no bridge nor
# firewall, and RUN's limits as its defaults.
DOCKERD = ["--exec-opt", "native.cgroupdriver=cgroupfs", "--bridge", "none", "--iptables=false", "--ip6tables=false",
           "--ip-forward=false", "--ip-masq=false", "--default-ulimit", "nofile=1024:1024", "--default-ulimit",
           "nproc=1024:1024"]
# The mounts that a daemon in the Debian root $1 needs, then the rest of the
# command, run in that root; this machine's own root, without what is
# mounted in it, is /host there, read-only.
ROOTED = ('root=$1 && shift && mount --bind "$root" "$root" && mount -t proc proc "$root/proc" && '
          'mount -t sysfs sysfs "$root/sys" && mount --rbind /sys/fs/cgroup "$root/sys/fs/cgroup" && '
          'mount --rbind /dev "$root/dev" && mount -t tmpfs tmpfs "$root/run" && mkdir -p "$root/host" && '
          'mount --bind -o ro / "$root/host" && exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"')


def start_daemon(command, client, settings, log):
    """The daemon that COMMAND starts, once CLIENT, run with SETTINGS,
    answers; or None, and a failure that gives the end of its LOG."""
    with open(log, "w") as out:
        daemon = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT)
    for _ in range(120):
        started = run(*client, env=dict(os.environ, **settings))
        if started.returncode == 0 or daemon.poll() is not None:
            break
        time.sleep(0.5)
    if check(started.returncode == 0, f"{command[-1]} did not start: {open(log).read()[-2000:]}"):
        return daemon
    daemon.terminate()
    daemon.wait(60)
    return None


def check_docker_containerd(release, archive, images, native, foreign):
    """The README's Docker commands, as written, in Debian 13's Docker 26
    with containerd's image store (the root that tools/debian-root made),
    its daemon run in that root with no network of its own and RUN's
    limits as its defaults: the load names the image index byteorder:VERSION
    and each image by its tag(); the README's run of this machine's image
    gives the report in a terminal and with its input at an end; the
    foreign image it names gives it under this machine's qemu, bound in."""
    root = os.path.join(release.roots, "docker")
    load, run_native, run_foreign = commands("docker")
    with release.held(root):
        docker_typed, daemon = containerd_docker(root, "oci", [archive], release.scratch("docker-containerd.log"))
        if not daemon:
            return
        try:
            loaded = run(*docker_typed(load))
            wanted = [f"Loaded image: byteorder:{version()}"] + [f"Loaded image: {tag(oci)}" for _, oci in images]
            check(loaded.returncode == 0 and sorted(loaded.stdout.splitlines()) == sorted(wanted),
                  f"README.md: '{load}' said {loaded.stdout + loaded.stderr!r} in Docker 26's containerd store, not {wanted}")
            report_cases(native, docker_typed(run_native), ["terminal"], f" in Docker 26's containerd store: '{run_native}'")
            check_get_it_typed(get_it("oci"), docker_typed, native, "terminal", " in Docker 26's containerd store")
            report_cases(native, docker_typed(f"docker run --rm {tag(native.oci)}"), ["input-at-end"],
                         " in Docker 26's containerd store")
            if foreign:
                oci = foreign.oci.split(",")[0]
                bounded = ["docker", *RUN, "--platform", f"linux/{oci}", *qemu_bound(foreign, "/host"), "--entrypoint", "/qemu",
                           tag(oci), "-cpu", foreign.cores.split(",")[0], *ENTRYPOINT]
                report_cases(foreign, docker_typed(" ".join(bounded)),
                             ["input-at-end"], f" in Docker 26's containerd store, as linux/{oci} under qemu")
        finally:
            daemon.terminate()
            daemon.wait(60)


def unmount_under(folder):
    """Unmounts whatever is mounted in FOLDER, the deepest first, so that it can be removed."""
    with open("/proc/self/mountinfo") as mounts:
        points = [line.split()[4].replace("\\040", " ") for line in mounts]
    for point in sorted((p for p in points if p.startswith(folder + "/")), key=len, reverse=True):
        subprocess.run(["umount", "--lazy", point], capture_output=True)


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
    release's removed, this one's run; then, by the README's removal of
    every image, the store is empty."""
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
        # The README's removal of every platform's image, both releases' once more.
        for line in removal("Docker"):
            removed = run(*type_in(engine(line)))
            left = run(*type_in(engine("docker images --all --quiet"))).stdout.split()
            check(removed.returncode == 0 and not left, f"{label}: README.md's '{engine(line)}' left {left}"
                  f" ({removed.stderr.strip()!r})")


# The upgrade proof's steps of this kind (tests/upgrade.py): each tool by which its users
# upgrade, and the step that proves it.
UPGRADES = {store: functools.partial(upgrade_images, store=store) for store in STORES}


def self_test(scratch):
    """The self-test's cases of the images' checks: their contact check, with
    each of their labels wrong."""
    def case(_, homepage, maintainer, __):
        check_image_contact("a self-test's image", {"org.opencontainers.image.url": homepage,
                                                    "org.opencontainers.image.authors": maintainer})
    check_contact_cases("oci", {"url": "homepage", "authors": "maintainer"}, case, scratch)
