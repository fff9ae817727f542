#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of every check, tests/checking.py, tested from outside: small
programs that make checks which fail, pass and skip must end with the
status, the FAIL and SKIP lines and the closing counts that their checks
give; expecting() must hold a case to its own verdict.

    checking_test.py
    checking_test.py --planted COMMAND...

With --planted, COMMAND, a Python test and its arguments, runs with one
failed check planted before its own: it must print that failure, count it
in its closing line, and exit 1. CTest runs each quick Python test so.
"""

import os
import re
import subprocess
import sys

TESTS = os.path.dirname(os.path.abspath(__file__))
PLANTED = "a failure planted by checking_test.py"
# What a program of checks does, in order: "pass", "fail", "skip" or
# "threads" (a check from each of 8 threads, 200 times, none failing).
CASES = [
    ["pass", "pass"],
    ["pass", "fail", "pass"],
    ["fail"],
    ["skip", "pass"],
    ["skip", "fail"],
    [],
    ["threads", "fail", "threads"],
]
PROGRAM = """
import sys, threading
sys.path.insert(0, {tests!r})
import checking
for step in {steps!r}:
    if step == "threads":
        def checks():
            for _ in range(200):
                checking.check(True, "a thread's check")
        threads = [threading.Thread(target=checks) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    elif step == "skip":
        checking.skip("a reason")
    else:
        checking.check(step == "pass", "a check that fails")
checking.finish("case", {skip_status})
"""


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)


def expected(steps, skip_status):
    """The status and closing lines that the checks of STEPS give."""
    made = [s for s in steps if s in ("pass", "fail")] + ["pass"] * (1600 * steps.count("threads"))
    failed, skips = steps.count("fail"), steps.count("skip")
    lines = ["FAIL a check that fails"] * failed + ["SKIP a reason"] * skips
    lines.append(f"case: {len(made) - failed} passed, {failed} failed, {skips} skipped")
    return 1 if failed else skip_status if skips else 0, lines


def check_programs(results):
    for steps in CASES:
        for skip_status in (0, 77):
            done = run(sys.executable, "-c", PROGRAM.format(tests=TESTS, steps=steps, skip_status=skip_status))
            got = done.returncode, done.stdout.splitlines()
            results.append((got == expected(steps, skip_status), f"checks {steps}, skips ending {skip_status}: {got},"
                            f" not {expected(steps, skip_status)} {done.stderr[-500:]}"))


def check_expecting(results):
    """A case that must be refused passes only where a check inside fails; one
    that must pass, only where none does (a skip alone passes); and one that
    makes no check fails. Each case is one check of the run, whatever was
    made inside."""
    sys.path.insert(0, TESTS)
    import checking
    for refused, inside, right in ((True, [False], True), (True, [True], False), (False, [True, True], True),
                                   (False, [True, False], False), (True, [], False), (False, [], False),
                                   (False, ["skip"], True), (True, ["skip"], False)):
        before = checking.count, len(checking.failures)
        with checking.expecting(refused, "a case"):
            for condition in inside:
                checking.skip("inside") if condition == "skip" else checking.check(condition, "inside")
        after = checking.count, len(checking.failures)
        del checking.failures[before[1]:], checking.skipped[:]
        results.append((after == (before[0] + 1, before[1] + (0 if right else 1)),
                        f"expecting({refused}) around checks {inside}: the run's checks went from {before} to"
                        f" {after}, where the case {'passes' if right else 'fails'} as one check"))


def planted(command):
    """COMMAND, a Python test, run with a failed check planted first."""
    launcher = ("import runpy, sys; script = sys.argv[1]; sys.argv = sys.argv[1:];"
                "sys.path.insert(0, __import__('os').path.dirname(script)); import checking;"
                f"checking.check(False, {PLANTED!r}); runpy.run_path(script, run_name='__main__')")
    interpreter, script, *arguments = command
    done = run(interpreter, "-c", launcher, script, *arguments)
    closing = done.stdout.strip().splitlines()[-1:] or [""]
    counts = re.fullmatch(r"[\w .-]+: (\d+) passed, (\d+) failed, (\d+) skipped", closing[0])
    if done.returncode == 1 and f"FAIL {PLANTED}" in done.stdout.splitlines() and counts and counts.group(2) == "1":
        print(f"{os.path.basename(script)} counts the planted failure, and exits 1: {closing[0]}")
        return 0
    print(f"{os.path.basename(script)}, with a failure planted, exited {done.returncode} and closed with {closing[0]!r}"
          f" (it must count one failure, and exit 1):\n{done.stdout[-2000:]}{done.stderr[-2000:]}")
    return 1


def main():
    if sys.argv[1:2] == ["--planted"] and len(sys.argv) > 3:
        return planted(sys.argv[2:])
    if sys.argv[1:]:
        return __doc__
    results = []
    check_programs(results)
    check_expecting(results)
    failures = [message for passed, message in results if not passed]
    for failure in failures:
        print(f"FAIL {failure}")
    # The checker under test does not report its own test.
    print(f"checking: {len(results) - len(failures)} passed, {len(failures)} failed, 0 skipped")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
