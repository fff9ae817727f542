# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The drivers of three browser engines, alike to their callers: headless
Chromium through its chromedriver and WebKitGTK's MiniBrowser through
WebKitWebDriver, both by Selenium, and headless Firefox ESR through the
WebDriver BiDi that it serves itself, by a client of its own. Each opens a
page, evaluates an expression there, types, clicks, runs axe-core, narrows
its window to a phone's or widens it to a projector's, and reads what a
screen reader would find. Each starts with its pages' scripts off, where
asked (scripts=False): the driver's own still run. Chromium prints a page
to PDF.
tests/browsers.py checks the web page with them; bench/web times it.

Chromium is found in BYTEORDER_CHROMIUM or on PATH (chromium,
chromium-browser), its driver in BYTEORDER_CHROMEDRIVER or as chromedriver,
Firefox in BYTEORDER_FIREFOX or as firefox-esr or firefox, WebKit's driver
in BYTEORDER_WEBKITDRIVER or as WebKitWebDriver, and its browser in
BYTEORDER_MINIBROWSER or as libwebkit2gtk's MiniBrowser.
"""

import base64
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

try:
    import websocket
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
except ImportError as missing:
    raise SystemExit(f"browsers: needs Python's {missing.name} module: run it with Debian's /usr/bin/python3, after"
                     " tools/install-deps release, which installs python3-selenium and python3-websocket")

# A browser without Promise Integration, as the page finds it.
NO_PAUSING = "delete WebAssembly.Suspending; delete WebAssembly.promising;"
# The page's layout shifts, as Chromium's Layout Instability API counts them.
SHIFTS = """const done = arguments[arguments.length - 1];
    let total = 0;
    new PerformanceObserver((list) => list.getEntries().forEach((shift) => { total += shift.value; }))
        .observe({type: "layout-shift", buffered: true});
    setTimeout(() => done(total), 500);"""
AXE_RUN = """axe.run(document, {runOnly: {type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]}})
    .then((found) => found.violations.map((rule) =>
        `${rule.id}: ${rule.help}: ${rule.nodes.map((node) => node.target).join(", ")}`))"""
PHONE = (320, 740)
PROJECTOR = (1366, 768)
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

    def projector(self):
        self.driver.set_window_rect(width=PROJECTOR[0], height=PROJECTOR[1])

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

    def __init__(self, scratch, scripts=True):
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
        if not scripts:
            self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})

    def pdf(self, width, height):
        """The page, printed as the browser prints it, on paper WIDTH by HEIGHT inches."""
        printed = self.driver.execute_cdp_cmd("Page.printToPDF", {"paperWidth": width, "paperHeight": height})
        return base64.b64decode(printed["data"])

    def phone(self):
        width, height = PHONE
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})

    def projector(self):
        width, height = PROJECTOR
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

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
    shifted = requests = errors = without_pausing = pdf = None

    def __init__(self, scratch, scripts=True):
        options = webdriver.WebKitGTKOptions()
        options.binary_location = os.environ.get("BYTEORDER_MINIBROWSER") or \
            next(iter(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")), "MiniBrowser")
        options.add_argument("--automation")
        if not scripts:
            options.add_argument("--enable-javascript=false")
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
    shifted = names = pdf = None

    def __init__(self, scratch, scripts=True):
        profile = os.path.join(scratch, "firefox")
        os.makedirs(profile)
        prefs = {"browser.shell.checkDefaultBrowser": False, "browser.startup.page": 0, "app.update.disabledForTesting": True,
                 "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.reportingpolicy.firstRun": False,
                 "browser.newtabpage.enabled": False, "network.connectivity-service.enabled": False,
                 "layout.css.prefers-color-scheme.content-override": 0,  # pages in their dark theme
                 "javascript.enabled": scripts}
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

    def projector(self):
        self.command("browsingContext.setViewport", context=self.context,
                     viewport={"width": PROJECTOR[0], "height": PROJECTOR[1]}, devicePixelRatio=1)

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
