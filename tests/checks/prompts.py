# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""A command that asks, answered as its user answers it, in a terminal; and the README's commands
typed so, step by step, with the report that they end with."""

import os
import re
import select
import subprocess
import time

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check
from checks.readmes import typed_step
from checks.runs import report_cases


# A package manager's question, which ends with its choices and, in
# zypper's way, its default: "[y/n/...] (y): ", pacman's "[Y/n] ", or
# dnf's "[y/N]: ".
QUESTION = re.compile(rb"\[[^]\n]*\]:? (\([a-z]+\): )?$")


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
