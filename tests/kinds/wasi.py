# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the wasi kind: the program as a WebAssembly module for
WASI preview 1, with its licence file beside it (tools/kinds/wasi.sh).

What it proves:
- wasm-validate finds the module valid.
- It imports from wasi_snapshot_preview1 alone, and exports its memory and
  its start.
- Under node's WASI it gives the report in the end-to-end cases that WASI
  can set up, and ends with status 0.
- With a character that comes two seconds after the report, it waits for
  it, and then ends with status 0.
- The README's Node.js command, run as written beside the module, gives
  the report with its input at an end, and ends with status 0.
- Its licence file is LICENSE, then what its SBOM says is linked, with each
  text its licences ask for.
"""

import os
import re
import select
import shutil
import subprocess
import time

from tables import ROOT
from checking import check
from checks.licensing import check_licence
from checks.readmes import readme_blocks, wrong_report
from checks.runs import report_cases, run

RUNNER = os.path.join(ROOT, "tools", "wasi-run")
# The cases whose streams node's WASI passes to the module as they are.
CASES = ["input-at-end", "input-closed", "characters-waiting", "one-character", "arguments-given", "output-pipe", "terminal"]


def checks(release, files):
    """The checks of the modules FILES, (row, path) each, as (name, task)."""
    return [(os.path.basename(path), lambda p=platform, f=path: check_module(release, f, p)) for platform, path in files]


def check_module(release, module, platform):
    name = os.path.basename(module)
    valid = run("wasm-validate", module)
    check(valid.returncode == 0, f"{name}: wasm-validate said {valid.stderr.strip()!r}")

    def section(which):
        return run("wasm-objdump", "-x", "-j", which, module).stdout
    imported = set(re.findall(r"<- (\w+)\.\w+$", section("Import"), re.M))
    exported = set(re.findall(r'-> "(\w+)"$', section("Export"), re.M))
    check(imported == {"wasi_snapshot_preview1"} and {"memory", "_start"} <= exported,
          f"{name}: imports from {sorted(imported)}, exports {sorted(exported)}")
    report_cases(platform, [RUNNER, module], CASES, " under node's WASI")
    check_late_character(module, platform, name)
    check_readme_command(release, module, platform)
    with open(module + ".LICENSE.txt") as licence:
        check_licence(f"{name}.LICENSE.txt", licence.read(), module, module)


def check_readme_command(release, module, platform):
    """The README's command, in a folder that holds the module alone."""
    folder = release.scratch("wasi")
    os.makedirs(folder)
    shutil.copy(module, folder)
    command = readme_blocks("tests/kinds/wasi.py runs")[0][0]
    report_cases(platform, ["sh", "-c", f'cd "$1" && {command}', "sh", folder], ["input-at-end"], f": '{command}'")


def check_late_character(module, platform, name):
    """The module writes its whole report, then waits: two seconds later it
    is still running, and it ends on a character that comes then."""
    process = subprocess.Popen([RUNNER, module], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    before, deadline = b"", time.monotonic() + 60
    try:
        while before.count(b"\n") < 7 and time.monotonic() < deadline and process.poll() is None:
            if select.select([process.stdout], [], [], 0.5)[0]:
                before += os.read(process.stdout.fileno(), 4096)
        time.sleep(2)
        waiting = process.poll() is None
        out, err = process.communicate(b"x\n", timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        waiting = False
    problem = wrong_report(before.decode(), platform)
    check(waiting and problem is None and not out and process.returncode == 0 and not err,
          f"{name}: before the character it wrote {problem or 'the report'}, then it {'waited' if waiting else 'did not wait'},"
          f" wrote {out!r} after the character, ended with status {process.returncode} and wrote {err!r} on standard error")
