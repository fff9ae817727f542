# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""How every Python test reports: check() counts a check and keeps its
failure's message, skip() keeps a reason a check was not made, and
finish() prints the closing lines, each failure, each skip, then "release:
N passed, N failed, N skipped" (or the test's own name for "release"), and
ends the process, with status 1 where a check failed. expecting() holds the
checks made inside it to a verdict of its own: a case that must be refused.
The checks of different threads count alike. tests/checking_test.py tests
all of it."""

import contextlib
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


@contextlib.contextmanager
def expecting(refused, case):
    """The checks made inside must fail, where REFUSED, or all pass: their
    failures are CASE's, not the run's, and CASE is one check. A case that
    makes no check, and skips none, fails. For the checks of one thread."""
    global count
    with counting:
        start, made, skips = len(failures), count, len(skipped)
    yield
    with counting:
        found = failures[start:]
        del failures[start:]
        inside, count = count - made + len(skipped) - skips, made
    check(inside > 0 and bool(found) == refused,
          f"self-test: {case}: " + ("made no check" if not inside else f"failed: {found}" if found
                                    else "passed, where it must fail"))


def summary(name="release"):
    """The closing lines: each failure, each skip with its reason, and the counts."""
    return ([f"FAIL {failure}" for failure in failures] + [f"SKIP {reason}" for reason in skipped] +
            [f"{name}: {count - len(failures)} passed, {len(failures)} failed, {len(skipped)} skipped"])


def finish(name, skip_status=0):
    """Prints the closing lines, and ends the process: with status 1 where a
    check failed, else SKIP_STATUS where one was skipped, else 0."""
    for line in summary(name):
        print(line, flush=True)
    raise SystemExit(1 if failures else skip_status if skipped else 0)
