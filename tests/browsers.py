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

The engines are tests/browser_drivers.py's, which says where it finds them;
axe-core is found in BYTEORDER_AXE or in the prefix where tools/install-deps
puts it.
"""

import argparse
import functools
import http.server
import os
import pathlib
import re
import struct
import tempfile
import threading
import urllib.parse

from browser_drivers import PHONE, Chromium, Firefox, WebKit, until
from checking import check, finish
from report_test import check_report

WAITING = "The program waits for one character"
ENDED = "The program ended with exit status 0."
ENTER = "\ue007"  # WebDriver's Enter key
PAUSING = "typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function'"
# What the page shows, read at once: its report, its state, its note, the button, the focus, the
# licence, and the cells of the report, of each record and of the try-it section.
SHOWN = """((page) => {
    const cells = (list) => [...list.children].map((cell) => [...cell.children].map((part) => part.textContent));
    return {report: page("report").textContent, state: page("state").textContent, note: !page("note").hidden,
        button: getComputedStyle(page("answer")).visibility === "visible", focus: document.activeElement.id,
        licence: page("licence").parentElement.open, taken: window.taken ?? null, cells: cells(page("cells")),
        records: [...document.querySelectorAll(".record")].map((record) => ({
            title: record.querySelector("figcaption").textContent,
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
AXE = os.path.join("/usr/local/lib/byteorder-web/lib/node_modules/axe-core", "axe.min.js")
PLACES = ["most significant", "second most significant", "second least significant", "least significant"]
BLANK = "\u00a0"  # what an empty cell's parts show
# The engine's own byte order, from a typed array over the same buffer as the page's.
ENGINE_ORDER = "new Uint8Array(new Uint32Array([0x12345678]).buffer)[0] === 0x78 ? 'little' : 'big'"
# Values typed in the try-it section, and what it must refuse, after the last of them.
TRIES = ["0xDEADBEEF", "1", "a0b0c0d", "0x80000000", "0xCAFEBABE"]
REFUSED = ["0x123456789", "12 34", "-1", "0xG1"]
# The value whose try-it cells a screen reader must hear: no byte twice.
NAMED = "0x0A1B2C3D"
REFUSAL = "That is not a 32-bit hexadecimal value: type 1 to 8 digits, 0-9 or A-F, with or without 0x."
# The least font size of the report, in CSS pixels, at a phone's width.
LEAST_FONT = 12


def config_of(order, digits):
    return type("Config", (), {"order": order, "digits": digits, "line_ending": "\n"})


def check_cells(what, report, cells, config):
    """REPORT is exact for CONFIG, and its CELLS show its byte lines in order,
    each marked with the place that its order gives the byte at that address."""
    check_report(report, config)
    expected = report_cells(report, config.order)
    check(cells == expected, f"{what}: the cells show {cells}, not {expected}")


def check_shown(name, shown, config, records):
    """The live report and each record, and their cells, and what the other
    order reads from the report's bytes."""
    check_cells(f"{name}: the program's report", shown["report"], shown["cells"], config)
    reading = misread(0x12345678, config.order, "these four bytes from the lowest address up")
    check(shown["misread"] == reading, f"{name}: under the program's report, the page says {shown['misread']!r}, not {reading!r}")
    check(len(shown["records"]) == len(records), f"{name}: the page shows {len(shown['records'])} records, not {len(records)}")
    for record, expected in zip(shown["records"], records):
        check_cells(f"{name}: {record['title']}", record["report"], record["cells"], expected)


def showing(browser, test, what):
    """What BROWSER shows, once TEST finds it so."""
    return until(what, lambda: (lambda now: test(now) and now)(browser.value(SHOWN)))


def tried_cells(value):
    """The try-it section's cells for VALUE, in both orders."""
    def cells(packed, places):
        return [[f"+{i}", f"0x{byte:02X}", place] for i, (byte, place) in enumerate(zip(packed, places))]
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
    return (f"If a {other}-endian machine read {what}, it would get 0x{read:08X}, which is {read},"
            f" not 0x{value:08X}, which is {value}.")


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
        shown = showing(browser, lambda now: now["tried"]["refusal"] == said,
                        f"after {text!r}, the try-it section did not say {said!r}")
        tried = shown["tried"]
        check({order: tried[order] for order in expected} == expected and tried["invalid"] == str(refused).lower()
              and tried["misread"] == reading,
              f"{browser.name}: after {text!r} in the try-it section, it shows {tried}, not {expected} and {reading!r}")
        check(not refused or shown["height"] == height,
              f"{browser.name}: the refusal of {text!r} made the page {shown['height']} pixels high, from {height}")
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
    check(looks["fits"] and looks["rows"], f"{browser.name}: at {PHONE[0]} pixels wide, a report or the page is wider"
          f" than the window, or a row of cells is not one row: {looks}")
    check(looks["font"] >= LEAST_FONT,
          f"{browser.name}: at {PHONE[0]} pixels wide, the report's text is {looks['font']} px, under {LEAST_FONT}")
    theme = "dark" if browser.dark else "light"
    check((luminance(looks["ink"]) > luminance(looks["paper"])) == browser.dark,
          f"{browser.name}: the page is not in its {theme} theme: {looks['ink']} on {looks['paper']}")
    for ink in dict.fromkeys([looks["ink"]] + looks["coloured"]):
        check(contrast(ink, looks["paper"]) >= 7, f"{browser.name}: in its {theme} theme, the text in {ink} on"
              f" {looks['paper']} has a contrast of {contrast(ink, looks['paper']):.2f}, under 7")


def check_host(browser):
    """The line on the visitor's processor gives the engine's own order, as a
    typed array over the same buffer finds it, and its bytes."""
    order = browser.value(ENGINE_ORDER)
    expected = ("0x78 0x56 0x34 0x12" if order == "little" else "0x12 0x34 0x56 0x78") + f" ({order}-endian)"
    host = browser.value("document.getElementById('host').textContent")
    check(host == expected, f"{browser.name}: the line on your processor says {host!r}, not {expected!r}")


def heard(cells):
    """What a screen reader must hear of each cell, [address, byte, place]:
    its address (an offset, from the first byte's), its byte, its place."""
    names = []
    for address, byte, place in cells:
        at = f"offset {address} from the first byte's address" if address.startswith("+") else f"address {address}"
        names.append(f"{at}, byte {byte}, {place} byte")
    return names


def report_cells(report, order):
    """The cells of REPORT's byte lines, each with the place that ORDER gives it."""
    places = PLACES if order == "big" else PLACES[::-1]
    return [[address, "0x" + byte, place] for (address, byte), place in
            zip((line.split(" : 0x") for line in report.splitlines()[3:]), places)]


def check_names(browser, config, records):
    """What a screen reader hears: each figure by its caption, each row of
    cells by the bytes it shows, and each cell as its address, its byte and
    the byte's significance, in those words, whole: the live report's, each
    record's, and the try-it section's for a value typed there."""
    if not browser.names:
        return
    captions = browser.value("[...document.querySelectorAll('figure:not([hidden])')].map((figure) => "
                             "figure.querySelector('figcaption').textContent)")
    named = browser.names("figure:not([hidden])")
    check(named == captions, f"{browser.name}: the figures are named {named}, not by their captions {captions}")
    unnamed = [name for name in browser.names("ol.cells") if not name.startswith("Bytes ")]
    check(not unnamed, f"{browser.name}: rows of cells are named {unnamed}, which say nothing of bytes")
    report = browser.value("document.getElementById('report').textContent")
    expected = heard(report_cells(report, config.order))
    cells = browser.names("#cells li")
    check(cells == expected, f"{browser.name}: the report's cells are heard as {cells}, not {expected}")
    shown = browser.value("[...document.querySelectorAll('.record pre')].map((report) => report.textContent)")
    expected = [name for report, record in zip(shown, records) for name in heard(report_cells(report, record.order))]
    cells = browser.names(".record li")
    check(len(shown) == len(records) and cells == expected,
          f"{browser.name}: the records' cells are heard as {cells}, not {expected}")
    type_value(browser, NAMED)
    tried = tried_cells(int(NAMED, 16))
    showing(browser, lambda now: now["tried"]["little"] == tried["little"], f"the try-it section did not show {NAMED}")
    for order in ("little", "big"):
        cells = browser.names(f"#{order} li")
        check(cells == heard(tried[order]),
              f"{browser.name}: after {NAMED}, the try-it section's {order}-endian cells are heard as {cells},"
              f" not {heard(tried[order])}")


def check_waits(browser, url, config, records, axe):
    """The program waits at URL, for the keys meant for it alone."""
    for answer, at in (('"x"', url[1]), ("a newline", url[0]), ("a space", url[0])):
        browser.open(at)
        shown = showing(browser, lambda now: WAITING in now["state"], "the program did not wait for a character")
        check_shown(browser.name, shown, config, records)
        if answer == '"x"':
            check_try(browser)
            check_axe(browser, axe, "waiting")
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
        check(answer != "a newline" or (shown["focus"] == "state" and not shown["button"]),
              f"{browser.name}: after the button, it shows {shown['button']}, the focus is on {shown['focus']!r}")
        if answer == '"x"':
            check_axe(browser, axe, "ended")


def check_axe(browser, axe, when):
    """axe-core finds no violation of WCAG 2.2 AA in the page as it is WHEN."""
    found = browser.axe(axe)
    check(not found, f"{browser.name}, {when}: axe-core finds {found}")


def check_browser(kind, url, served, config, records, scratch, screenshots):
    """The page in one browser, from disk at URL, and from a web server at
    SERVED."""
    try:
        browser = kind(scratch)
    except Exception as error:
        check(False, f"{kind.name} did not start: {error}")
        return
    with open(os.environ.get("BYTEORDER_AXE", AXE)) as source:
        axe = source.read()
    try:
        browser.open(url)
        pausing = browser.value(PAUSING)
        check(pausing or not kind.pauses, f"{browser.name} has no JavaScript Promise Integration, with which the program waits")
        if pausing:
            check_waits(browser, (url, served), config, records, axe)
        if browser.shifted:
            shifted = browser.shifted()
            check(shifted == 0, f"{browser.name}: the page's layout shifted by {shifted}")
        # A screen reader finds the report by its name, and hears the program's end from the status.
        found = browser.accessible(name="The program's report"), browser.accessible(role="status")
        check(found == (["live"], ["state"]),
              f"{browser.name}: a screen reader finds the report's name on {found[0]}, a status on {found[1]}")
        check_host(browser)
        check_names(browser, config, records)
        check_looks(browser)
        browser.screenshot(os.path.join(screenshots, f"{browser.name.lower()}.png"))
        if pausing and browser.without_pausing:
            browser.without_pausing()
        for at in (url, served) if not pausing or browser.without_pausing else ():
            browser.open(at)
            shown = showing(browser, lambda now: now["state"] == ENDED,
                            f"without Promise Integration, the page did not say {ENDED!r}")
            check_shown(browser.name, shown, config, records)
            check(shown["note"] and not shown["button"],
                  f"{browser.name}: without Promise Integration, the page does not say why it did not wait")
            if not pausing and at == url:
                check_try(browser)
                check_axe(browser, axe, "ended at once")
        if browser.requests:
            beyond = sorted({u for u in browser.requests() if u not in (url, served) and not u.startswith("data:")})
            check(not beyond, f"{browser.name}: the page requested {beyond}")
            errors = browser.errors()
            check(not errors, f"{browser.name}: the console shows errors: {errors}")
    except AssertionError as error:  # a step that did not come about: the rest of this browser's checks cannot follow
        check(False, f"{browser.name}: {error}")
    finally:
        browser.quit()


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
    folder, name = os.path.split(os.path.abspath(args.page))
    handler = functools.partial(Quiet, directory=folder)
    with tempfile.TemporaryDirectory() as scratch, http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        served = f"http://127.0.0.1:{server.server_address[1]}/{urllib.parse.quote(name)}"
        for kind in (Chromium, Firefox, WebKit):
            os.makedirs(os.path.join(scratch, kind.name))
            check_browser(kind, url, served, config, records, os.path.join(scratch, kind.name), args.screenshots)
        server.shutdown()
    finish("browsers")


if __name__ == "__main__":
    main()
