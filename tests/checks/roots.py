# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The Debian roots that tools/debian-root made: a command run in one, as a user types it there,
with stand-ins for the tools it lacks, in a folder of its own; and a user's tools outside one."""

import contextlib
import os
import shutil
import tempfile

import tooling  # noqa: F401 (it puts tools/ on the search path)
from tables import ROOT
from checks.runs import run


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


@contextlib.contextmanager
def root_folder(root):
    """A folder of the Debian ROOT's /tmp, for one use, removed after: its
    path here, and as the root sees it."""
    inside = tempfile.mkdtemp(dir=os.path.join(root, "tmp"))
    try:
        yield inside, "/tmp/" + os.path.basename(inside)
    finally:
        shutil.rmtree(inside)
