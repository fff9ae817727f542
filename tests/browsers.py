#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Opens byteorder's web page from disk in headless Chromium and headless
Firefox ESR, and checks what a learner sees there.

    browsers.py --order little|big --digits 8|16 PAGE.html SCREENSHOTS

Each browser must show the exact report, wait, end on a key press and on
the button, then say exit status 0, from disk and from a web server on
loopback. Without JavaScript Promise Integration the program must end at
once with status 0. The page may request nothing but itself (data: URLs
aside), and log no error in its console. A screen reader must find the
report by its name, and the program's end in the page's one status. At a
phone's width the report must fit, and the text must stand out from its
background: Chromium shows the light theme, Firefox the dark. Each browser's screenshot of the
ended page goes in SCREENSHOTS. It prints each failure and exits 1 on any.
Run it where there is no network but loopback (`unshare --net`): the
browsers talk to their drivers over loopback.

Chromium is found in BYTEORDER_CHROMIUM or on PATH (chromium,
chromium-browser), its driver in BYTEORDER_CHROMEDRIVER or as chromedriver,
Firefox in BYTEORDER_FIREFOX or as firefox-esr or firefox. Firefox serves
WebDriver BiDi itself.
"""

import argparse
import base64
import functools
import http.server
import json
import os
import pathlib
import re
import shutil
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
# A browser without Promise Integration, as the page finds it.
NO_PAUSING = "delete WebAssembly.Suspending; delete WebAssembly.promising;"
# What the page shows, read at once: its report, its state, its note, and the cells.
SHOWN = """((page) => ({report: page("report").textContent, state: page("state").textContent,
    note: !page("note").hidden, button: !page("answer").hidden,
    cells: [...page("cells").children].map((cell) => [...cell.children].map((part) => part.textContent))}))
    ((id) => document.getElementById(id))"""
# How the page looks: whether the report and the page fit the window's width, and the page's colours.
LOOKS = """({fits: report.scrollWidth <= report.clientWidth && document.documentElement.scrollWidth <= innerWidth,
    ink: getComputedStyle(document.body).color, paper: getComputedStyle(document.body).backgroundColor})"""
PHONE = (360, 740)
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


class Chromium:
    """Headless Chromium, driven by its chromedriver through Selenium."""

    name = "Chromium"
    dark = False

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

    def open(self, url):
        self.driver.get(url)

    def value(self, expression):
        return self.driver.execute_script(f"return {expression}")

    def phone(self):
        width, height = PHONE
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})

    def key(self, text):
        ActionChains(self.driver).send_keys(text).perform()

    def click(self, id):
        self.driver.find_element(By.ID, id).click()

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

    def without_pausing(self):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": NO_PAUSING})

    def screenshot(self, path):
        self.driver.save_screenshot(path)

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

    def quit(self):
        self.driver.quit()


class Firefox:
    """Headless Firefox, driven through the WebDriver BiDi that it serves itself."""

    name = "Firefox"
    dark = True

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

    def evaluate(self, expression):
        return self.command("script.evaluate", expression=expression, target={"context": self.context},
                            awaitPromise=False, serializationOptions={"maxObjectDepth": 4})["result"]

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


PLACES = ["most significant", "second most significant", "second least significant", "least significant"]


def check_shown(shown, config):
    """The report is exact, and the cells show its bytes' lines, each marked
    with its byte's place in 0x12345678."""
    check_report(shown["report"], config)
    lines = [line.split(" : 0x") for line in shown["report"].splitlines()[3:]]
    expected = [[address, "0x" + byte, PLACES["12345678".index(byte) // 2]] for address, byte in lines]
    if shown["cells"] != expected:
        raise AssertionError(f"the cells show {shown['cells']}, not {expected}")


def showing(browser, test, what):
    """What BROWSER shows, once TEST finds it so."""
    return until(what, lambda: (lambda now: test(now) and now)(browser.value(SHOWN)))


def luminance(colour):
    """The relative luminance of a CSS rgb() colour."""
    channels = [int(c) / 255 for c in re.findall(r"\d+", colour)[:3]]
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def check_looks(browser):
    """On a phone's width, the report fits, and the page's text stands out
    from its background in the browser's theme, as WCAG's contrast ratio."""
    browser.phone()
    looks = browser.value(LOOKS)
    ink, paper = luminance(looks["ink"]), luminance(looks["paper"])
    contrast = (max(ink, paper) + 0.05) / (min(ink, paper) + 0.05)
    problems = []
    if not looks["fits"]:
        problems.append(f"{browser.name}: at {PHONE[0]} pixels wide, the report or the page is wider than the window")
    if (ink > paper) != browser.dark or contrast < 7:
        problems.append(f"{browser.name}: in its {'dark' if browser.dark else 'light'} theme, the page's text is"
                        f" {looks['ink']} on {looks['paper']}")
    return problems


def check_browser(kind, url, served, config, scratch, screenshots):
    """The page in one browser, from disk at URL, and from a web server at
    SERVED; the problems found."""
    try:
        browser = kind(scratch)
    except AssertionError as error:
        return [f"{kind.name} did not start: {error}"]
    problems = []
    try:
        for answer, at in (("a key", served), ("the button", url), ("a key", url)):
            browser.open(at)
            shown = showing(browser, lambda now: WAITING in now["state"], "the program did not wait for a character")
            check_shown(shown, config)
            browser.key("x") if answer == "a key" else browser.click("answer")
            showing(browser, lambda now: now["state"] == ENDED, f"after {answer}, the page did not say {ENDED!r}")
        # A screen reader finds the report by its name, and hears the program's end from the status.
        found = browser.accessible(name="The program's report"), browser.accessible(role="status")
        if "report" not in found[0] or found[1] != ["state"]:
            problems.append(f"{browser.name}: a screen reader finds the report's name on {found[0]}, a status on {found[1]}")
        problems += check_looks(browser)
        browser.screenshot(os.path.join(screenshots, f"{browser.name.lower()}.png"))
        browser.without_pausing()
        browser.open(url)
        shown = showing(browser, lambda now: now["state"] == ENDED,
                        f"without Promise Integration, the page did not say {ENDED!r}")
        check_shown(shown, config)
        if not shown["note"] or shown["button"]:
            problems.append(f"{browser.name}: without Promise Integration, the page does not say why it did not wait")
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
    parser.add_argument("page")
    parser.add_argument("screenshots")
    args = parser.parse_args()
    config = type("Config", (), {"order": args.order, "digits": args.digits, "line_ending": "\n"})
    url = pathlib.Path(args.page).resolve().as_uri()
    os.makedirs(args.screenshots, exist_ok=True)
    problems = []
    folder, name = os.path.split(os.path.abspath(args.page))
    handler = functools.partial(Quiet, directory=folder)
    with tempfile.TemporaryDirectory() as scratch, http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        served = f"http://127.0.0.1:{server.server_address[1]}/{urllib.parse.quote(name)}"
        for kind in (Chromium, Firefox):
            os.makedirs(os.path.join(scratch, kind.name))
            problems += check_browser(kind, url, served, config, os.path.join(scratch, kind.name), args.screenshots)
        server.shutdown()
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
