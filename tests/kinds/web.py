# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The checker of the web kind: the program's web page, one file that runs
the row's WebAssembly module in a browser (tools/kinds/web.sh).

What it proves:
- The module inside the page is, byte for byte, the release's WebAssembly
  module, and it imports exactly what the page's WASI shim serves.
- The page's Content-Security-Policy lets nothing load but the page's own
  script and style, by their SHA-256, and data: images.
- The page is no larger than its module in base64 plus 16 KiB.
- It carries the module's licence file, word for word, and its SBOM names
  the module's and the page's checksums.
- Opened from disk in headless Chromium and headless Firefox ESR, with no
  network but loopback, and from a web server there, it shows the exact
  report and the four memory cells, each with its byte's place in the
  value, and waits.
- There, a key press ends the wait, and so does the button. The page then
  says that the program ended with exit status 0.
- A screen reader finds the report by its name, and the program's end in
  the page's one status.
- At a phone's width, 360 pixels, the report fits the window. The text
  stands out from its background at a contrast of 7 or more, in Chromium's
  light theme and in Firefox's dark one.
- Without JavaScript Promise Integration, the program ends at once with
  status 0, and the page says why it did not wait.
- The browsers request nothing beyond the page itself and log no error in
  its console.
- Each browser's screenshot is kept in build/release-check.
"""

import base64
import hashlib
import html
import os
import re
import sys

from platforms import ROOT
from release_checks import check, check_licence, run

SCREENSHOTS = os.path.join(ROOT, "build", "release-check")
BROWSERS = os.path.join(ROOT, "tests", "browsers.py")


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
    size, bound = os.path.getsize(path), (os.path.getsize(module) + 2) // 3 * 4 + 16384
    check(size <= bound, f"{name}: {size} bytes, over its module in base64 plus 16 KiB ({bound})")
    licence = re.search(r'<pre id="licence">(.*?)</pre>', page, re.S)
    with open(module + ".LICENSE.txt") as text:
        lines = [line.rstrip() for line in text.read().rstrip("\n").split("\n")]
        check(licence and html.unescape(licence.group(1)).split("\n") == lines,
              f"{name}: it does not carry {os.path.basename(module)}.LICENSE.txt")
    check_licence(name, html.unescape(licence.group(1)) if licence else "", path, module)
    check_in_browsers(name, path, platform)


def check_policy(name, page):
    """The page's policy: its own script and style by their SHA-256, and
    WebAssembly's compiling, data: images, and nothing else."""
    policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
    found = {d.split()[0]: d.split()[1:] for d in policy.group(1).split(";")} if policy else {}
    own = lambda tag: ["'sha256-%s'" % base64.b64encode(hashlib.sha256(body.encode()).digest()).decode()
                       for body in re.findall(rf"<{tag}>(.*?)</{tag}>", page, re.S)]
    expected = {"default-src": ["'none'"], "script-src": own("script") + ["'wasm-unsafe-eval'"], "style-src": own("style"),
                "img-src": ["data:"], "base-uri": ["'none'"], "form-action": ["'none'"]}
    check(found == expected, f"{name}: its Content-Security-Policy is {found}, not {expected}")


def check_in_browsers(name, path, platform):
    """tests/browsers.py on the page, in a network namespace of loopback alone
    (a user namespace too, where this is not root)."""
    private = ["--net"] if os.geteuid() == 0 else ["--map-root-user", "--net"]
    result = run("unshare", *private, "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh", sys.executable, BROWSERS,
                 "--order", platform.order, "--digits", platform.digits, path, SCREENSHOTS)
    check(result.returncode == 0, f"{name} in the browsers: {result.stdout.strip()} {result.stderr.strip()[-2000:]}")
