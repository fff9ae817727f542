# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the web kind: the program's web page, one file that runs
the row's WebAssembly module in a browser (tools/kinds/web.sh).

What it proves:
- The module inside the page is, byte for byte, the release's WebAssembly
  module, and it imports exactly what the page's WASI shim serves.
- The page's Content-Security-Policy lets nothing load but the page's own
  script and style, by their SHA-256, and data: images.
- The page is no larger than its module in base64 and its records, plus
  40 KiB.
- It records the report of each row that the table's web column names,
  three big-endian machines and a little-endian one at the least: each
  record is what that row's tarball's program prints under its emulator,
  on its oldest core, with nothing in its environment, and its title names
  the machine, its Debian architecture and the core.
- Each number that its sentences give, a value, its decimal or its bytes,
  is what the arithmetic gives (tests/page_test.py).
- Its lines of the program are src/main.cpp's own, from the probe's
  declaration to the end of the loop that reads its bytes.
- html-validate finds nothing in it under its recommended rules.
- It carries the module's licence file, word for word, and its SBOM names
  the module's and the page's checksums.
- Opened in Chromium, Firefox ESR and WebKitGTK, with no network but
  loopback, from disk and from a web server there, it passes
  tests/browsers.py, which says what that proves. In short: the exact
  report and each record, by its machine's order and digits, with their
  cells; and what a machine of the other order reads from the report's
  bytes and from each try-it value's. The try-it section's bytes at 16, 32
  and 64 bits, its readings of hexadecimal, decimal and negative values,
  and each refusal's words, which show no value and move nothing. The
  links to a value, a bad one too, and the address after each try. Each
  exercise's verdicts, and the network's steps on both kinds of host. Also
  the line on the visitor's processor, against the engine's own order; the
  wait, for the keys typed in the program's report alone; each figure, row
  of cells and cell by its accessible name; and axe-core's WCAG 2.2 AA
  rules. Then the labels' size and the places' lines at a projector's
  width; the layout and the report's 12 px at a phone's width; the
  contrast of every text; the print, on A4 and Letter; and the page with
  its scripts off.
- Each browser's screenshot is kept in build/release-check.
"""

import base64
import hashlib
import html
import os
import re
import shutil
import subprocess
import sys
import tarfile

from page_test import check_sentences
from tables import ROOT, platforms
from checking import check
from checks.licensing import check_licence
from checks.runs import run

SCREENSHOTS = os.path.join(ROOT, "build", "release-check")
BROWSERS = os.path.join(ROOT, "tests", "browsers.py")
HTML_VALIDATE = os.environ.get("BYTEORDER_HTML_VALIDATE", "/usr/local/lib/byteorder-web/bin/html-validate")
RECORD = re.compile(r'^<figure class="record"[^>]*><figcaption[^>]*>(.*?)</figcaption>\n<pre>(.*?)</pre>\n.*?</figure>\n',
                    re.M | re.S)


def checks(release, files):
    """The checks of the page, FILES' one (rows, path): its one row's page."""
    return [(os.path.basename(path), lambda p=rows[0], f=path: check_page(release, f, p)) for rows, path in files]


def check_page(release, path, platform):
    name = os.path.basename(path)
    module = os.path.join(release.folder, release.files[(platform.name, "wasi")])
    with open(path, encoding="utf-8") as page_file:
        page = page_file.read()
    encoded = re.search(r'<script id="module" type="application/octet-stream">([A-Za-z0-9+/=\s]*)</script>', page)
    inside = base64.b64decode(encoded.group(1)) if encoded else b""
    with open(module, "rb") as wasm:
        check(inside == wasm.read(), f"{name}: the module inside it is not {os.path.basename(module)}")
    section = run("wasm-objdump", "-x", "-j", "Import", module).stdout
    imported = set(re.findall(r"<- wasi_snapshot_preview1\.(\w+)$", section, re.M))
    shim = re.search(r"^const wasi = \{\n(.*?)^\};", page, re.M | re.S)
    served = set(re.findall(r"^(\w+)(?:: |\([^)]*\) \{)", shim.group(1), re.M)) if shim else set()
    check(imported and imported == served, f"{name}: the module imports {sorted(imported)}, the page serves {sorted(served)}")
    check_policy(name, page)
    check_sentences(name, page)
    check_source(name, page)
    recorded = [row for row in platforms() if row.web != "-"]
    check_records(release, name, page, recorded)
    records = sum(len(record.group(0).encode()) for record in RECORD.finditer(page))
    size, bound = os.path.getsize(path), (os.path.getsize(module) + 2) // 3 * 4 + records + 40960
    check(size <= bound, f"{name}: {size} bytes, over its module in base64 and its records plus 40 KiB ({bound})")
    said = run(HTML_VALIDATE, "--preset", "recommended", path)
    check(said.returncode == 0, f"{name}: html-validate: {said.stdout.strip()} {said.stderr.strip()}")
    licence = re.search(r'<pre id="licence">(.*?)</pre>', page, re.S)
    with open(module + ".LICENSE.txt") as text:
        lines = [line.rstrip() for line in text.read().rstrip("\n").split("\n")]
        check(licence and html.unescape(licence.group(1)).split("\n") == lines,
              f"{name}: it does not carry {os.path.basename(module)}.LICENSE.txt")
    check_licence(name, html.unescape(licence.group(1)) if licence else "", path, module)
    check_in_browsers(name, path, platform, recorded)


def check_source(name, page):
    """The page's lines of the program are src/main.cpp's own, whole and in
    order, one level less indented: from the probe's declaration to the end
    of the loop that reads its bytes through an unsigned char pointer."""
    shown = re.search(r'<figure id="source"[^>]*>.*?<pre><code>(.*?)</code></pre>', page, re.S)
    lines = html.unescape(shown.group(1)).split("\n") if shown else []
    source = open(os.path.join(ROOT, "src", "main.cpp"), encoding="utf-8").read().split("\n")
    indented = ["\t" + line if line else line for line in lines]
    held = bool(lines) and any(source[i:i + len(lines)] == indented for i in range(len(source)))
    check(held and " probe = " in lines[0] and "unsigned char *" in lines[1] and any("bytes[i]" in line for line in lines)
          and lines[-1] == "}", f"{name}: its program's lines are not src/main.cpp's, from the probe to its loop's end: {lines}")


def check_records(release, name, page, recorded):
    """Each record is what its row's tarball prints as the release ran it,
    under a title that names the machine; three of them big-endian at the
    least, and one little-endian."""
    orders = [row.order for row in recorded]
    check(orders.count("big") >= 3 and orders.count("little") >= 1,
          f"the table's web column names {len(recorded)} rows, of orders {orders}: it needs three big-endian and a little-endian")
    records = RECORD.findall(page)
    check(len(records) == len(recorded), f"{name}: {len(records)} records, not the {len(recorded)} that the web column names")
    for row, (title, report) in zip(recorded, records):
        title, report = html.unescape(title), html.unescape(report)
        for named in (row.web.replace("_", " "), f"({row.debian})", row.cores.split(",")[0]):
            check(named in title, f"{name}: the record {title!r} does not name {named!r}")
        check(report == printed(release, row), f"{name}: the record of {row.name} is not what its tarball prints: {report!r}")


def printed(release, row):
    """What ROW's tarball's program prints under its emulator, on its oldest
    core, with nothing in its environment and its input at an end."""
    kind = "musl" if (row.name, "musl") in release.files else "glibc"
    tarball = os.path.join(release.folder, release.files[(row.name, kind)])
    folder = release.scratch(f"web-{row.name}")
    with tarfile.open(tarball) as tar:
        tar.extractall(folder)
    libraries = ["-L", f"/usr/{row.triple}"] if kind == "glibc" else []
    emulator = [shutil.which(row.emulator), *libraries, "-cpu", row.cores.split(",")[0]]
    return run("env", "-i", *emulator, "./byteorder", cwd=os.path.join(folder, os.path.basename(tarball)[:-len(".tar.gz")]),
               stdin=subprocess.DEVNULL).stdout


def check_policy(name, page):
    """The page's policy: its own script and style by their SHA-256, and
    WebAssembly's compiling, data: images, and nothing else."""
    policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
    found = {d.split()[0]: d.split()[1:] for d in policy.group(1).split(";")} if policy else {}

    def own(tag):
        return ["'sha256-%s'" % base64.b64encode(hashlib.sha256(body.encode()).digest()).decode()
                for body in re.findall(rf"<{tag}>(.*?)</{tag}>", page, re.S)]
    expected = {"default-src": ["'none'"], "script-src": own("script") + ["'wasm-unsafe-eval'"], "style-src": own("style"),
                "img-src": ["data:"], "base-uri": ["'none'"], "form-action": ["'none'"]}
    check(found == expected, f"{name}: its Content-Security-Policy is {found}, not {expected}")


def check_in_browsers(name, path, platform, recorded):
    """tests/browsers.py on the page, in a network namespace of loopback alone
    (a user namespace too, where this is not root), on a display of its own."""
    private = ["--net"] if os.geteuid() == 0 else ["--map-root-user", "--net"]
    records = [argument for row in recorded for argument in ("--record", f"{row.order}:{row.digits}")]
    result = run("unshare", *private, "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh", "xvfb-run", "-a",
                 sys.executable, BROWSERS, "--order", platform.order, "--digits", platform.digits, *records, path, SCREENSHOTS)
    check(result.returncode == 0, f"{name} in the browsers: {result.stdout.strip()} {result.stderr.strip()[-2000:]}")
