#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Opens byteorder's web page from disk in three engines, headless Chromium,
headless Firefox ESR and WebKitGTK (Safari's engine, in its MiniBrowser),
and checks what a learner sees there.

    browsers.py --order little|big --digits 8|16 [--record ORDER:DIGITS]...
                PAGE.html SCREENSHOTS

In each engine, from disk and from a web server on loopback, the page must
show the program's exact report, with its four cells in the report's order,
and each record (one --record each, in the page's order) exact by its
machine's order and digits, with its cells. The try-it section must give
the right bytes for the values below, in both orders, and refuse the bad
ones with its sentence, showing no value then and moving nothing on the
page; under each value, and under the report, it must say what a machine
of the other order reads from the same bytes. The line on the visitor's
processor must give the engine's own order, as a Uint32Array over the same
buffer finds it.

An engine with JavaScript Promise Integration must wait, and take only the
keys meant for the program: typing in the try-it section, and Enter on the
licence's summary, must not end the wait, and the page must leave Enter to
the summary, which opens it (but in Firefox, whose WebDriver's Enter opens
no summary on any page); a key, Space,
and the button must, and the status must say which character the program
read. The button then hands the focus to the status. Without Promise
Integration (WebKit's own, and Chromium's and Firefox's with it taken away)
the program must end at once with status 0, and the page must say why.

axe-core must find no violation of WCAG 2.2 AA, in the waiting page and in
the ended one. A screen reader must find the report by its name, and the
program's end in the page's one status. At a phone's width, 320 pixels, the
reports must fit and each row of cells stay one row; every text, the
coloured bytes too, must stand out from the page at a contrast of 7 or more
(Chromium and WebKit show the light theme, Firefox the dark). Chromium must
see no layout shift. Chromium and Firefox must see no request beyond the
page (data: URLs aside) and no error in the console; WebKit's driver tells
neither, and has no screen reader's tree, so there the report's name and
the status's role are read from the elements. In Chromium's accessibility
tree and by WebKit's computed labels (Firefox's WebDriver BiDi computes
none), each figure must be named by its caption, each row of cells by the
bytes it shows, and each cell heard as its address, its byte and the byte's
significance, in those words. At 320 pixels, the report's text must be 12
pixels or more. Each engine's screenshot of
the ended page goes in SCREENSHOTS. It prints each failure and exits 1 on
any. Run it where there is no network but loopback (`unshare --net`), and
with a display for WebKit (`xvfb-run`).

Chromium is found in BYTEORDER_CHROMIUM or on PATH (chromium,
chromium-browser), its driver in BYTEORDER_CHROMEDRIVER or as chromedriver,
Firefox in BYTEORDER_FIREFOX or as firefox-esr or firefox (it serves
WebDriver BiDi itself), WebKit's driver in BYTEORDER_WEBKITDRIVER or as
WebKitWebDriver, its browser in BYTEORDER_MINIBROWSER or as libwebkit2gtk's
MiniBrowser, and axe-core in BYTEORDER_AXE or in the prefix where
tools/install-deps puts it.
"""

import argparse
import base64
import functools
import glob
import http.server
import json
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import websocket
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from report_test import check_report

WAITING = "The program waits for one character"
ENDED = "The program ended with exit status 0."
ENTER = "\ue007"  # WebDriver's Enter key
# A browser without Promise Integration, as the page finds it.
NO_PAUSING = "delete WebAssembly.Suspending; delete WebAssembly.promising;"
PAUSING = "typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function'"
# What the page shows, read at once: its report, its state, its note, the button, the focus, the
# licence, and the cells of the report, of each record and of the try-it section.
SHOWN = """((page) => {
    const cells = (list) => [...list.children].map((cell) => [...cell.children].map((part) => part.textContent));
    return {report: page("report").textContent, state: page("state").textContent, note: !page("note").hidden,
        button: getComputedStyle(page("answer")).visibility === "visible", focus: document.activeElement.id,
        licence: page("licence").parentElement.open, taken: window.taken ?? null, cells: cells(page("cells")),
        records: [...document.querySelectorAll(".record")].map((record) => ({title: record.querySelector("figcaption").textContent,
            report: record.querySelector("pre").textContent, cells: cells(record.querySelector("ol"))})),
        tried: {little: cells(page("little")), big: cells(page("big")), refusal: page("refusal").textContent,
            invalid: page("value").getAttribute("aria-invalid"), misread: page("tried-misread").textContent},
        misread: page("misread").textContent, host: page("host").textContent,
        height: document.documentElement.scrollHeight};
    })((id) => document.getElementById(id))"""
# The licence's summary focused, and whether the page takes the next key from it (prevents its default).
TAKEN = """(addEventListener("keydown", (event) => { window.taken = event.defaultPrevented; }),
    document.querySelector("summary").focus(), 1)"""
# How the page looks: whether the reports and the page fit the window's width, whether each row of
# cells is one row, and the page's colours, with each coloured text's.
LOOKS = """({fits: [...document.querySelectorAll("pre")].every((pre) => pre.scrollWidth <= pre.clientWidth)
        && document.documentElement.scrollWidth <= innerWidth,
    rows: [...document.querySelectorAll(".cells")].every((list) =>
        new Set([...list.children].map((cell) => cell.offsetTop)).size === 1),
    ink: getComputedStyle(document.body).color, paper: getComputedStyle(document.body).backgroundColor,
    font: parseFloat(getComputedStyle(document.getElementById("report")).fontSize),
    coloured: [...document.querySelectorAll(".byte, #legend span")].map((text) => getComputedStyle(text).color)})"""
# The page's layout shifts, as Chromium's Layout Instability API counts them.
SHIFTS = """const done = arguments[arguments.length - 1];
    let total = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((shift) => { total += shift.value; }))
        .observe({type: "layout-shift", buffered: true});
    setTimeout(() => done(total), 500);"""
AXE_RUN = """axe.run(document, {runOnly: {type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]}})
    .then((found) => found.violations.map((rule) => `${rule.id}: ${rule.help}: ${rule.nodes.map((node) => node.target).join(", ")}`))"""
AXE = os.path.join("/usr/local/lib/byteorder-web/lib/node_modules/axe-core", "axe.min.js")
PLACES = ["most significant", "second most significant", "second least significant", "least significant"]
BLANK = "\u00a0"  # what an empty cell's parts show
# The engine's own byte order, from a typed array over the same buffer as the page's.
ENGINE_ORDER = "new Uint8Array(new Uint32Array([0x12345678]).buffer)[0] === 0x78 ? 'little' : 'big'"
# Values typed in the try-it section, and what it must refuse, after the last of them.
TRIES = ["0xDEADBEEF", "1", "a0b0c0d", "0x80000000", "0xCAFEBABE"]
REFUSED = ["0x123456789", "12 34", "-1", "0xG1"]
REFUSAL = "That is not a 32-bit hexadecimal value: type 1 to 8 digits, 0-9 or A-F, with or without 0x."
PHONE = (320, 740)
# The least font size of the report, in CSS pixels, at a phone's width.
LEAST_FONT = 12
AS_ROOT = hasattr(os, "geteuid") and os.geteuid() == 0
TIMEOUT = 60


def find(setting, *names):
    found = os.environ.get(setting) or next(filter(None, map(shutil.which, names)), None)
    if not found:
        sys.exit(f"browsers: none of {', '.join(names)} is on PATH, and {setting} is not set")
    return found


def until(what, test, timeout=TIMEOUT):
    """TEST's value, once it is true; fails with WHAT after TIMEOUT seconds."""
    end = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"{what}, after {timeout} s")
        time.sleep(0.05)


class Selenium:
    """What Chromium's and WebKit's drivers do alike, through Selenium."""

    def open(self, url):
        self.driver.get(url)

    def value(self, expression):
        return self.driver.execute_script(f"return {expression}")

    def key(self, text):
        ActionChains(self.driver).send_keys(text).perform()

    def click(self, id):
        self.driver.find_element(By.ID, id).click()

    def axe(self, source):
        self.driver.execute_script(source)
        return self.driver.execute_async_script(f"{AXE_RUN}.then(arguments[arguments.length - 1])")

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def quit(self):
        self.driver.quit()

    def names(self, selector):
        """The accessible name of each element that SELECTOR finds, as the
        engine computes it for a screen reader."""
        return [element.accessible_name for element in self.driver.find_elements(By.CSS_SELECTOR, selector)]


class Chromium(Selenium):
    """Headless Chromium, driven by its chromedriver."""

    name = "Chromium"
    dark = False
    pauses = True
    opens_summary = True

    def __init__(self, scratch):
        options = webdriver.ChromeOptions()
        options.binary_location = find("BYTEORDER_CHROMIUM", "chromium", "chromium-browser")
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=900,1300",
                 f"--user-data-dir={os.path.join(scratch, 'chromium')}"]
        for flag in flags + (["--no-sandbox"] if AS_ROOT else []):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        service = Service(find("BYTEORDER_CHROMEDRIVER", "chromedriver"), log_path=os.path.join(scratch, "chromedriver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)

    def phone(self):
        width, height = PHONE
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})

    def accessible(self, name=None, role=None):
        """The ids of the elements that a screen reader finds by NAME or ROLE."""
        cdp = self.driver.execute_cdp_cmd
        root = cdp("DOM.getDocument", {})["root"]["backendNodeId"]
        query = {"accessibleName": name} if name else {"role": role}
        ids = []
        for node in cdp("Accessibility.queryAXTree", {"backendNodeId": root, **query})["nodes"]:
            if "backendDOMNodeId" in node:
                attributes = cdp("DOM.describeNode", {"backendNodeId": node["backendDOMNodeId"]})["node"].get("attributes", [])
                ids += [value for key, value in zip(attributes[::2], attributes[1::2]) if key == "id"]
        return ids

    def names(self, selector):
        """The name of each element that SELECTOR finds, in Chromium's
        accessibility tree."""
        cdp = self.driver.execute_cdp_cmd
        document = cdp("DOM.getDocument", {})["root"]["nodeId"]
        found = []
        for node in cdp("DOM.querySelectorAll", {"nodeId": document, "selector": selector})["nodeIds"]:
            tree = cdp("Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})["nodes"]
            found.append(tree[0].get("name", {}).get("value", "") if tree else "")
        return found

    def without_pausing(self):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": NO_PAUSING})

    def shifted(self):
        return self.driver.execute_async_script(SHIFTS)

    def requests(self):
        """The URL of each request that a page made, but the browser's own pages."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent" and \
                    not message["params"].get("documentURL", "").startswith("chrome:"):
                urls.append(message["params"]["request"]["url"])
        return urls

    def errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]


class WebKit(Selenium):
    """WebKitGTK's MiniBrowser, driven by WebKitWebDriver. It has no headless
    mode, so it needs a display."""

    name = "WebKit"
    dark = False
    pauses = False
    opens_summary = True
    shifted = requests = errors = without_pausing = None

    def __init__(self, scratch):
        options = webdriver.WebKitGTKOptions()
        options.binary_location = os.environ.get("BYTEORDER_MINIBROWSER") or \
            next(iter(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")), "MiniBrowser")
        options.add_argument("--automation")
        self.driver = webdriver.WebKitGTK(executable_path=find("BYTEORDER_WEBKITDRIVER", "WebKitWebDriver"), options=options,
                                          service_log_path=os.path.join(scratch, "webkitwebdriver.log"))

    def phone(self):
        """As narrow as MiniBrowser's window goes, which is wider than a phone."""
        self.driver.set_window_rect(width=PHONE[0], height=PHONE[1])

    def accessible(self, name=None, role=None):
        """Which of the page's parts that a screen reader must find have NAME or ROLE."""
        parts = [self.driver.find_element(By.ID, id) for id in ("live", "report", "state", "refusal")]
        return [part.get_attribute("id") for part in parts if (part.accessible_name == name if name else part.aria_role == role)]


class Firefox:
    """Headless Firefox, driven through the WebDriver BiDi that it serves itself."""

    name = "Firefox"
    dark = True
    pauses = True
    # The Enter key that its WebDriver sends to a summary opens no details, on any page.
    opens_summary = False
    # Its WebDriver BiDi computes no accessible names.
    shifted = names = None

    def __init__(self, scratch):
        profile = os.path.join(scratch, "firefox")
        os.makedirs(profile)
        prefs = {"browser.shell.checkDefaultBrowser": False, "browser.startup.page": 0, "app.update.disabledForTesting": True,
                 "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.reportingpolicy.firstRun": False,
                 "browser.newtabpage.enabled": False, "network.connectivity-service.enabled": False,
                 "layout.css.prefers-color-scheme.content-override": 0}  # pages in their dark theme
        with open(os.path.join(profile, "user.js"), "w") as user:
            user.writelines(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n" for k, v in prefs.items())
        self.log_path = os.path.join(scratch, "firefox.log")
        with open(self.log_path, "w") as log:
            # A home of its own: as root in a user namespace, Firefox will not start in another user's.
            self.process = subprocess.Popen([find("BYTEORDER_FIREFOX", "firefox-esr", "firefox"), "--headless", "--no-remote",
                                             "--profile", profile, "--remote-debugging-port=0"],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            env=dict(os.environ, HOME=scratch))
        try:
            address = until("Firefox said no WebDriver BiDi address", self.listening)
            # Firefox refuses a connection that names an Origin.
            self.socket = websocket.create_connection(address.group(1) + "/session", suppress_origin=True, timeout=TIMEOUT)
            self.sent, self.events = 0, []
            self.command("session.new", capabilities={})
            self.context = self.command("browsingContext.getTree")["contexts"][0]["context"]
            self.command("session.subscribe", events=["log.entryAdded", "network.beforeRequestSent"])
        except BaseException:
            self.process.kill()
            raise

    def listening(self):
        """Where Firefox serves WebDriver BiDi, once it says so."""
        with open(self.log_path) as log:
            said = log.read()
        if self.process.poll() is not None:
            raise AssertionError(f"Firefox ended with status {self.process.returncode}: {said[-1000:]!r}")
        return re.search(r"WebDriver BiDi listening on (ws://\S+)", said)

    def command(self, method, **params):
        self.sent += 1
        self.socket.send(json.dumps({"id": self.sent, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.sent:
                if "error" in message:
                    raise AssertionError(f"Firefox: {method}: {message['error']}: {message.get('message')}")
                return message["result"]
            self.events.append(message)

    def evaluate(self, expression, wait=False):
        result = self.command("script.evaluate", expression=expression, target={"context": self.context},
                              awaitPromise=wait, serializationOptions={"maxObjectDepth": 6})
        if result["type"] == "exception":
            raise AssertionError(f"Firefox: {result['exceptionDetails']['text']}")
        return result["result"]

    def open(self, url):
        self.command("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def value(self, expression):
        return plain(self.evaluate(expression))

    def phone(self):
        width, height = PHONE
        self.command("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height},
                     devicePixelRatio=2)

    def key(self, text):
        keys = [{"type": kind, "value": c} for c in text for kind in ("keyDown", "keyUp")]
        self.command("input.performActions", context=self.context, actions=[{"type": "key", "id": "keys", "actions": keys}])

    def click(self, id):
        self.evaluate(f"document.getElementById({json.dumps(id)}).scrollIntoView({{block: 'center'}})")
        button = self.evaluate(f"document.getElementById({json.dumps(id)})")
        origin = {"type": "element", "element": {"sharedId": button["sharedId"]}}
        pointer = [{"type": "pointerMove", "x": 0, "y": 0, "origin": origin},
                   {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.command("input.performActions", context=self.context,
                     actions=[{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": pointer}])

    def accessible(self, name=None, role=None):
        """The ids of the elements that a screen reader finds by NAME or ROLE."""
        query = {"name": name} if name else {"role": role}
        nodes = self.command("browsingContext.locateNodes", context=self.context,
                             locator={"type": "accessibility", "value": query})["nodes"]
        return [node["value"]["attributes"]["id"] for node in nodes if "id" in node["value"].get("attributes", {})]

    def axe(self, source):
        self.evaluate(source)
        return plain(self.evaluate(AXE_RUN, wait=True))

    def without_pausing(self):
        self.command("script.addPreloadScript", functionDeclaration=f"() => {{ {NO_PAUSING} }}")

    def screenshot(self, path):
        shot = self.command("browsingContext.captureScreenshot", context=self.context, origin="document")
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def ours(self, method):
        return [e["params"] for e in self.events if e.get("method") == method and
                e["params"].get("context", e["params"].get("source", {}).get("context")) == self.context]

    def requests(self):
        return [params["request"]["url"] for params in self.ours("network.beforeRequestSent")]

    def errors(self):
        return [params.get("text") for params in self.ours("log.entryAdded") if params.get("level") == "error"]

    def quit(self):
        try:
            self.command("session.end")
        finally:
            self.process.terminate()
            self.process.wait(TIMEOUT)


def plain(value):
    """A BiDi remote value as Python's."""
    kind, inner = value["type"], value.get("value")
    if kind == "object":
        return {key: plain(item) for key, item in inner}
    if kind == "array":
        return [plain(item) for item in inner]
    return inner


def config_of(order, digits):
    return type("Config", (), {"order": order, "digits": digits, "line_ending": "\n"})


def check_cells(what, report, cells, config):
    """REPORT is exact for CONFIG, and its CELLS show its byte lines in order,
    each marked with the place that its order gives the byte at that address."""
    check_report(report, config)
    places = PLACES if config.order == "big" else PLACES[::-1]
    expected = [[address, "0x" + byte, place] for (address, byte), place in
                zip((line.split(" : 0x") for line in report.splitlines()[3:]), places)]
    if cells != expected:
        raise AssertionError(f"{what}: the cells show {cells}, not {expected}")


def check_shown(shown, config, records):
    """The live report and each record, and their cells, and what the other
    order reads from the report's bytes."""
    check_cells("the program's report", shown["report"], shown["cells"], config)
    reading = misread(0x12345678, config.order, "these four bytes from the lowest address up")
    if shown["misread"] != reading:
        raise AssertionError(f"under the program's report, the page says {shown['misread']!r}, not {reading!r}")
    if len(shown["records"]) != len(records):
        raise AssertionError(f"the page shows {len(shown['records'])} records, not {len(records)}")
    for record, expected in zip(shown["records"], records):
        check_cells(record["title"], record["report"], record["cells"], expected)


def showing(browser, test, what):
    """What BROWSER shows, once TEST finds it so."""
    return until(what, lambda: (lambda now: test(now) and now)(browser.value(SHOWN)))


def tried_cells(value):
    """The try-it section's cells for VALUE, in both orders."""
    cells = lambda packed, places: [[f"+{i}", f"0x{byte:02X}", place] for i, (byte, place) in enumerate(zip(packed, places))]
    return {"little": cells(struct.pack("<I", value), PLACES[::-1]), "big": cells(struct.pack(">I", value), PLACES)}


def type_value(browser, text):
    """TEXT typed in the try-it section's field, then Enter."""
    browser.value("(document.getElementById('value').focus(), document.getElementById('value').value = '', 1)")
    browser.key(text + ENTER)


def misread(value, order, what):
    """What the page says a machine of the other order reads from the bytes,
    WHAT, that one of ORDER wrote for VALUE."""
    written = struct.pack("<I" if order == "little" else ">I", value)
    read = struct.unpack(">I" if order == "little" else "<I", written)[0]
    other = "big" if order == "little" else "little"
    return f"If a {other}-endian machine read {what}, it would get 0x{read:08X}, which is {read}, not 0x{value:08X}, which is {value}."


def check_try(browser):
    """The try-it section's bytes for each value of TRIES, with what the other
    order reads from them, and its refusal of each of REFUSED, which shows
    no value and moves nothing."""
    height = None
    for text in TRIES + REFUSED:
        refused = text in REFUSED
        expected = {order: [[BLANK] * 3] * 4 for order in ("little", "big")} if refused else tried_cells(int(text, 16))
        reading = "" if refused else misread(int(text, 16), "little", "the little-endian bytes above") + \
            " The same happens the other way round."
        type_value(browser, text)
        said = REFUSAL if refused else ""
        shown = showing(browser, lambda now: now["tried"]["refusal"] == said, f"after {text!r}, the try-it section did not say {said!r}")
        tried = shown["tried"]
        if {order: tried[order] for order in expected} != expected or tried["invalid"] != str(refused).lower() \
                or tried["misread"] != reading:
            raise AssertionError(f"after {text!r} in the try-it section, it shows {tried}, not {expected} and {reading!r}")
        if refused and shown["height"] != height:
            raise AssertionError(f"the refusal of {text!r} made the page {shown['height']} pixels high, from {height}")
        height = shown["height"]


def luminance(colour):
    """The relative luminance of a CSS rgb() colour."""
    channels = [int(c) / 255 for c in re.findall(r"\d+", colour)[:3]]
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(ink, paper):
    return (max(luminance(ink), luminance(paper)) + 0.05) / (min(luminance(ink), luminance(paper)) + 0.05)


def check_looks(browser):
    """On a phone's width, the reports fit and each row of cells stays a row,
    and every text stands out from the page in the browser's theme."""
    browser.phone()
    looks = browser.value(LOOKS)
    problems = []
    if not looks["fits"] or not looks["rows"]:
        problems.append(f"{browser.name}: at {PHONE[0]} pixels wide, a report or the page is wider than the window,"
                        f" or a row of cells is not one row: {looks}")
    if looks["font"] < LEAST_FONT:
        problems.append(f"{browser.name}: at {PHONE[0]} pixels wide, the report's text is {looks['font']} px, under {LEAST_FONT}")
    theme = "dark" if browser.dark else "light"
    if (luminance(looks["ink"]) > luminance(looks["paper"])) != browser.dark:
        problems.append(f"{browser.name}: the page is not in its {theme} theme: {looks['ink']} on {looks['paper']}")
    for ink in dict.fromkeys([looks["ink"]] + looks["coloured"]):
        if contrast(ink, looks["paper"]) < 7:
            problems.append(f"{browser.name}: in its {theme} theme, the text in {ink} on {looks['paper']}"
                            f" has a contrast of {contrast(ink, looks['paper']):.2f}, under 7")
    return problems


def check_host(browser):
    """The line on the visitor's processor gives the engine's own order, as a
    typed array over the same buffer finds it, and its bytes."""
    order = browser.value(ENGINE_ORDER)
    expected = ("0x78 0x56 0x34 0x12" if order == "little" else "0x12 0x34 0x56 0x78") + f" ({order}-endian)"
    host = browser.value("document.getElementById('host').textContent")
    return [] if host == expected else [f"{browser.name}: the line on your processor says {host!r}, not {expected!r}"]


def check_names(browser, config):
    """What a screen reader hears: each figure by its caption, each row of
    cells by the bytes it shows, and each of the report's cells as its
    address, its byte and the byte's significance, in those words."""
    if not browser.names:
        return []
    problems = []
    captions = browser.value("[...document.querySelectorAll('figure:not([hidden])')].map((figure) => "
                             "figure.querySelector('figcaption').textContent)")
    named = browser.names("figure:not([hidden])")
    if named != captions:
        problems.append(f"{browser.name}: the figures are named {named}, not by their captions {captions}")
    unnamed = [name for name in browser.names("ol.cells") if not name.startswith("Bytes ")]
    if unnamed:
        problems.append(f"{browser.name}: rows of cells are named {unnamed}, which say nothing of bytes")
    report = browser.value("document.getElementById('report').textContent")
    places = PLACES if config.order == "big" else PLACES[::-1]
    heard = [f"address {address}, byte 0x{byte}, {place} byte" for (address, byte), place in
             zip((line.split(" : 0x") for line in report.splitlines()[3:]), places)]
    if browser.names("#cells li") != heard:
        problems.append(f"{browser.name}: the report's cells are heard as {browser.names('#cells li')}, not {heard}")
    tried = [name for name in browser.names("#little li, #big li") if not re.fullmatch(
        r"offset \+[0-3] from the first byte's address, byte 0x[0-9A-F]{2}, (\w+ )*significant byte", name)]
    if tried:
        problems.append(f"{browser.name}: the try-it section's cells are heard as {tried}")
    return problems


def check_waits(browser, url, config, records, axe):
    """The program waits at URL, for the keys meant for it alone; the problems found."""
    problems = []
    for answer, at in (('"x"', url[1]), ("a newline", url[0]), ("a space", url[0])):
        browser.open(at)
        shown = showing(browser, lambda now: WAITING in now["state"], "the program did not wait for a character")
        check_shown(shown, config, records)
        if answer == '"x"':
            check_try(browser)
            problems += [f"{browser.name}, waiting: {found}" for found in browser.axe(axe)]
            browser.value(TAKEN)
            browser.key(ENTER)
            if browser.opens_summary:
                showing(browser, lambda now: now["licence"], "Enter on the licence's summary did not open it")
            shown = showing(browser, lambda now: now["taken"] is not None, "Enter on the licence's summary came to no keydown")
            if WAITING not in shown["state"] or shown["taken"]:
                raise AssertionError(f"typing in the try-it section or Enter on the licence's summary ended the wait,"
                                     f" or the page took the key: {shown['state']!r}, {shown['taken']}")
            browser.key("x")
        elif answer == "a newline":
            browser.click("answer")
        else:
            browser.value("(document.activeElement.blur(), 1)")
            browser.key(" ")
        said = f"The program read {answer}. It ended with exit status 0."
        shown = showing(browser, lambda now: now["state"] == said, f"after {answer}, the page did not say {said!r}")
        if answer == "a newline" and (shown["focus"] != "state" or shown["button"]):
            problems.append(f"{browser.name}: after the button, it shows {shown['button']}, the focus is on {shown['focus']!r}")
        if answer == '"x"':
            problems += [f"{browser.name}, ended: {found}" for found in browser.axe(axe)]
    return problems


def check_browser(kind, url, served, config, records, scratch, screenshots):
    """The page in one browser, from disk at URL, and from a web server at
    SERVED; the problems found."""
    try:
        browser = kind(scratch)
    except Exception as error:
        return [f"{kind.name} did not start: {error}"]
    with open(os.environ.get("BYTEORDER_AXE", AXE)) as source:
        axe = source.read()
    problems = []
    try:
        browser.open(url)
        pausing = browser.value(PAUSING)
        if kind.pauses and not pausing:
            problems.append(f"{browser.name} has no JavaScript Promise Integration, with which the program waits")
        if pausing:
            problems += check_waits(browser, (url, served), config, records, axe)
        if browser.shifted and browser.shifted() > 0:
            problems.append(f"{browser.name}: the page's layout shifted by {browser.shifted()}")
        # A screen reader finds the report by its name, and hears the program's end from the status.
        found = browser.accessible(name="The program's report"), browser.accessible(role="status")
        if found != (["live"], ["state"]):
            problems.append(f"{browser.name}: a screen reader finds the report's name on {found[0]}, a status on {found[1]}")
        problems += check_host(browser) + check_names(browser, config)
        problems += check_looks(browser)
        browser.screenshot(os.path.join(screenshots, f"{browser.name.lower()}.png"))
        if pausing and browser.without_pausing:
            browser.without_pausing()
        for at in (url, served) if not pausing or browser.without_pausing else ():
            browser.open(at)
            shown = showing(browser, lambda now: now["state"] == ENDED, f"without Promise Integration, the page did not say {ENDED!r}")
            check_shown(shown, config, records)
            if not shown["note"] or shown["button"]:
                problems.append(f"{browser.name}: without Promise Integration, the page does not say why it did not wait")
            if not pausing and at == url:
                check_try(browser)
                problems += [f"{browser.name}: {found}" for found in browser.axe(axe)]
        if browser.requests:
            beyond = sorted({u for u in browser.requests() if u not in (url, served) and not u.startswith("data:")})
            if beyond:
                problems.append(f"{browser.name}: the page requested {beyond}")
            errors = browser.errors()
            if errors:
                problems.append(f"{browser.name}: the console shows errors: {errors}")
    except AssertionError as error:
        problems.append(f"{browser.name}: {error}")
    finally:
        browser.quit()
    return problems


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--order", choices=("little", "big"), required=True)
    parser.add_argument("--digits", type=int, required=True)
    parser.add_argument("--record", action="append", default=[], help="ORDER:DIGITS of each record, in the page's order")
    parser.add_argument("page")
    parser.add_argument("screenshots")
    args = parser.parse_args()
    config = config_of(args.order, args.digits)
    records = [config_of(order, int(digits)) for order, digits in (record.split(":") for record in args.record)]
    url = pathlib.Path(args.page).resolve().as_uri()
    os.makedirs(args.screenshots, exist_ok=True)
    problems = []
    folder, name = os.path.split(os.path.abspath(args.page))
    handler = functools.partial(Quiet, directory=folder)
    with tempfile.TemporaryDirectory() as scratch, http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        served = f"http://127.0.0.1:{server.server_address[1]}/{urllib.parse.quote(name)}"
        for kind in (Chromium, Firefox, WebKit):
            os.makedirs(os.path.join(scratch, kind.name))
            problems += check_browser(kind, url, served, config, records, os.path.join(scratch, kind.name), args.screenshots)
        server.shutdown()
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
