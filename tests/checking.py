# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""How every Python test reports: check() counts a check and keeps its
failure's message, skip() keeps a reason a check was not made, and
summary() gives the closing lines, each failure, each skip, then "release:
N passed, N failed, N skipped" (or the test's own name for "release").
The checks of different threads count alike."""

import threading

failures = []
skipped = []
counting = threading.Lock()
count = 0


def check(condition, message):
    """CONDITION, counted; where it is false, MESSAGE is a failure."""
    global count
    with counting:
        count += 1
        if not condition:
            failures.append(message)
    return condition


def skip(reason):
    """A check not made, for REASON, which the check names: counted and
    shown. Any other way past a check is a failure."""
    with counting:
        skipped.append(reason)


def summary(name="release"):
    """The closing lines: each failure, each skip with its reason, and the counts."""
    return ([f"FAIL {failure}" for failure in failures] + [f"SKIP {reason}" for reason in skipped] +
            [f"{name}: {count - len(failures)} passed, {len(failures)} failed, {len(skipped)} skipped"])


def finish(name):
    """Prints the closing lines, and returns the test's exit status."""
    for line in summary(name):
        print(line)
    return 1 if failures else 0
