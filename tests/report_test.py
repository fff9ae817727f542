#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Runs the real byteorder program against the streams it may meet.

    report_test.py --list
    report_test.py --order little|big --digits 8|16 --newline lf|crlf [--no-sigpipe]
                   CASE -- [EMULATOR...] PROGRAM

The expectations come from the build (the platform's row in
cmake/platforms.txt, or else the compiler's byte order and pointer size and
the platform's line ending), not from the program. A case that the host
cannot set up exits with status 77, which CTest counts as skipped.
"""

import argparse
import errno
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

from checking import check, finish, skip

SKIP = 77
TIMEOUT = 120  # seconds; an emulator's first start can take a while

VERDICTS = {
    "little": ("This system is 'Little Endian'.", [0x78, 0x56, 0x34, 0x12]),
    "big": ("This system is 'Big Endian'.", [0x12, 0x34, 0x56, 0x78]),
}


class Skip(Exception):
    pass


def fail(message):
    raise AssertionError(message)


def check_report(text, config, newline=None):
    """Checks the seven lines of the report, each ending in newline (by default
    the platform's line ending)."""
    newline = newline or config.line_ending
    if not text.endswith(newline):
        fail(f"the report does not end with a line ending: {text!r}")
    lines = text[: -len(newline)].split(newline)
    if any("\n" in line or "\r" in line for line in lines):
        fail(f"a line does not end in {newline!r}: {text!r}")
    if len(lines) != 7:
        fail(f"expected 7 lines, got {len(lines)}: {text!r}")

    verdict, byte_values = VERDICTS[config.order]
    expected = [verdict, "for a long variable value is 0x12345678", "and its storage order in memory :"]
    if lines[:3] != expected:
        fail(f"expected {expected!r}, got {lines[:3]!r}")

    digits = config.digits
    pattern = re.compile(rf"([0-9A-F]{{{digits}}}) : 0x([0-9A-F]{{2}})")
    addresses = []
    for line, value in zip(lines[3:], byte_values):
        match = pattern.fullmatch(line)
        if not match:
            fail(f"byte line {line!r} is not {digits} uppercase digits, ' : 0x' and two more")
        if int(match.group(2), 16) != value:
            fail(f"byte line {line!r}: expected the byte 0x{value:02X}")
        addresses.append(int(match.group(1), 16))
    if addresses != list(range(addresses[0], addresses[0] + 4)):
        fail(f"addresses do not rise by one: {lines[3:]!r}")


def check_exit(process, stderr, status=0, error=""):
    if process.returncode != status:
        fail(f"exit status {process.returncode}, expected {status}; stderr: {stderr!r}")
    if stderr != error:
        fail(f"standard error {stderr!r}, expected {error!r}")


def check_ended(process, out, err, config):
    """The report, then exit status 0 with nothing on standard error; a
    wrong report says too how the program, or what ran it, ended."""
    try:
        check_report(out, config)
    except AssertionError as error:
        fail(f"{error}; exit status {process.returncode}, standard error: {err[-2000:]!r}")
    check_exit(process, err)


def run(command, stdin, stdout=subprocess.PIPE, preexec_fn=None, args=(), waits_for=""):
    """Runs the program to its end; returns it with its output and error as
    text. One that does not end in time fails, said WAITS_FOR what."""
    process = subprocess.Popen(
        command + list(args), stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, preexec_fn=preexec_fn
    )
    try:
        out, err = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        if waits_for:
            fail(f"the program did not end within {TIMEOUT} s {waits_for}: it waits for more input than one character")
        fail(f"the program did not end within {TIMEOUT} s")
    return process, (out or b"").decode("ascii"), err.decode()


def read_until(fd, done, process, may_end=False):
    """Reads from fd until done(data) holds; fails if the program ends first,
    unless it MAY_END, as what it wrote is still in the pipe."""
    data = b""
    deadline = time.monotonic() + TIMEOUT
    while not done(data):
        if not may_end and process.poll() is not None:
            fail(f"the program ended (status {process.returncode}) before it had written {data!r}")
        if time.monotonic() > deadline:
            fail(f"timed out waiting for the report; got {data!r}")
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:  # a pseudo-terminal whose other side has closed
                chunk = b""
            if not chunk:
                fail(f"output ended before the report was complete: {data!r}")
            data += chunk
    return data


CSI = re.compile(r"\x1b\[([0-9;?]*)([@-~])")


def screen(data):
    """What a terminal shows for data: text, CR, LF, cursor-forward and erase-line,
    which is all a console's rendering of plain lines needs."""
    rows, row, col = [[]], 0, 0
    text = data.decode("ascii", "replace")
    i = 0
    while i < len(text):
        match = CSI.match(text, i)
        if match:
            i = match.end()
            params, final = match.groups()
            if final == "C":
                col += int(params or 1)
            elif final == "K":
                del rows[row][col:]
            continue
        char = text[i]
        i += 1
        if char == "\r":
            col = 0
        elif char == "\n":
            row += 1
            if row == len(rows):
                rows.append([])
        elif char >= " ":
            line = rows[row]
            line.extend(" " * (col + 1 - len(line)))
            line[col] = char
            col += 1
    return "".join("".join(line).rstrip() + "\n" for line in rows if line)


def posix_only(case):
    """A case that sets up its streams in ways only a POSIX host offers."""

    def run_case(command, config):
        if os.name != "posix":
            raise Skip("needs a POSIX host")
        case(command, config)

    return run_case


# The cases. Each runs the program once and checks what it wrote and how it ended.

def input_at_end(command, config):
    process, out, err = run(command, stdin=subprocess.DEVNULL)
    check_ended(process, out, err, config)


@posix_only
def input_closed(command, config):
    process, out, err = run(command, stdin=subprocess.DEVNULL, preexec_fn=lambda: os.close(0))
    check_ended(process, out, err, config)


@posix_only
def input_error(command, config):
    # Reading a directory fails with an error rather than the end of input.
    directory = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
    try:
        process, out, err = run(command, stdin=directory)
    finally:
        os.close(directory)
    check_ended(process, out, err, config)


def waiting(text):
    """A case whose input holds TEXT down a pipe that stays open: the
    program must end on its first character alone, not wait for more."""

    def case(command, config):
        reader, writer = os.pipe()
        os.write(writer, text)
        try:
            process, out, err = run(command, stdin=reader, waits_for=f"after the character of {text!r}")
        finally:
            os.close(reader)
            os.close(writer)
        check_ended(process, out, err, config)

    return case


def arguments_given(command, config):
    process, out, err = run(command, stdin=subprocess.DEVNULL, args=["--help", "-v", "x y"])
    check_ended(process, out, err, config)


@posix_only
def output_pipe(command, config):
    # The whole report must come through the pipe while the program still waits.
    reader, writer = os.pipe()
    process = subprocess.Popen(command, stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(reader)
    try:
        out = read_until(process.stdout.fileno(), lambda data: data.count(b"\n") >= 7, process)
    finally:
        os.close(writer)
    rest, err = process.communicate(timeout=TIMEOUT)
    check_report((out + rest).decode("ascii"), config)
    check_exit(process, err.decode())


def broken_pipe(process, err, config):
    """How the program must end when the reader of its output has gone: on
    Unix as cat does, by SIGPIPE and quietly (a shell in between says 141);
    on Windows and under WASI, which have no SIGPIPE, with the failed
    write's message."""
    if config.newline == "crlf" or config.no_sigpipe:
        if process.returncode != 1 or not err.startswith("byteorder: write error: "):
            fail(f"exit status {process.returncode}, standard error {err!r}: not a write error")
    elif process.returncode not in (-signal.SIGPIPE, 128 + signal.SIGPIPE) or err:
        fail(f"exit status {process.returncode}, standard error {err!r}: not a quiet end by SIGPIPE")


@posix_only
def reader_gone(command, config):
    reader, writer = os.pipe()
    os.close(reader)
    try:
        process, _, err = run(command, subprocess.DEVNULL, stdout=writer)
    finally:
        os.close(writer)
    broken_pipe(process, err, config)


@posix_only
def terminal(command, config):
    # Seven lines on the screen while the program waits; one key (Enter) ends it.
    try:
        master, slave = os.openpty()
    except OSError:
        raise Skip("no pseudo-terminals here")
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    try:
        shown = read_until(master, lambda data: data.count(b"\n") >= 7, process)
        time.sleep(0.2)
        if process.poll() is not None:
            fail(f"the program ended (status {process.returncode}) without waiting for a key")
        os.write(master, b"\r")
        try:
            process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            fail(f"the program did not end within {TIMEOUT} s of one key: it waits for more than one character")
    finally:
        if process.poll() is None:
            process.kill()
        os.close(master)
    check_report(screen(shown), config, newline="\n")
    check_exit(process, "")


def failing_output(open_output, reason):
    """A case whose standard output refuses the report."""

    @posix_only
    def case(command, config):
        with tempfile.TemporaryDirectory() as folder:
            stdout, preexec_fn = open_output(folder)
            try:
                process, _, err = run(command, stdin=subprocess.DEVNULL, stdout=stdout, preexec_fn=preexec_fn)
            finally:
                if stdout is not subprocess.DEVNULL:
                    stdout.close()
        message = f"byteorder: write error: {os.strerror(reason)}{config.line_ending}"
        check_exit(process, err, status=1, error=message)

    return case


def full_disk(folder):
    if not os.path.exists("/dev/full"):
        raise Skip("no /dev/full here")
    return open("/dev/full", "wb"), None


def closed(folder):
    return subprocess.DEVNULL, lambda: os.close(1)


def read_only(folder):
    path = os.path.join(folder, "report")
    open(path, "wb").close()
    return open(path, "rb"), None


CASES = {
    "input-at-end": input_at_end,
    "input-closed": input_closed,
    "input-error": input_error,
    "characters-waiting": waiting(b"yes\nmore\n"),
    "one-character": waiting(b"y"),
    "arguments-given": arguments_given,
    "output-pipe": output_pipe,
    "reader-gone": reader_gone,
    "terminal": terminal,
    "output-full": failing_output(full_disk, errno.ENOSPC),
    "output-closed": failing_output(closed, errno.EBADF),
    "output-read-only": failing_output(read_only, errno.EBADF),
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--order", choices=sorted(VERDICTS), required=True)
    parser.add_argument("--digits", type=int, choices=[8, 16], required=True)
    parser.add_argument("--newline", choices=["lf", "crlf"], required=True)
    parser.add_argument("--no-sigpipe", action="store_true", help="the platform has no SIGPIPE (WASI)")
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("command", nargs="+", help="the program, after its emulator if any")
    config = parser.parse_args()
    config.line_ending = {"lf": "\n", "crlf": "\r\n"}[config.newline]
    try:
        CASES[config.case](config.command, config)
        check(True, config.case)
    except Skip as reason:
        skip(f"{config.case}: {reason}")
    except AssertionError as error:
        check(False, f"{config.case}: {error}")
    finish("report", SKIP)


if __name__ == "__main__":
    sys.exit(main())
