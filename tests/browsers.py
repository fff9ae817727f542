#!/usr/bin/python3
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
the right bytes for the values of TRIES, at each width, in both orders, and
refuse the bad ones with each one's own sentence, showing no value then
and moving nothing on the page; under each value, and under the report,
it must say what a machine of the other order reads from the same bytes,
or that both orders give the same. It must announce its reading or its
refusal, and no cell. The page's address must keep the value tried, adding
nothing to the history, and each link of LINKS must show its value, or its
refusal, as if typed. The line on the visitor's
processor must give the engine's own order, as a Uint32Array over the same
buffer finds it.

Each exercise must say, in its words, that nothing is chosen, why a wrong
choice is wrong, and that the right one is right, chosen by the keyboard.
Each network example's table must give the host's value, its conversion,
the bytes on the wire and the conversion back, on both kinds of host, as
the arithmetic here does.

An engine with JavaScript Promise Integration must wait, and take only the
keys typed in the program's report: typing in the try-it section and in
the exercises, Enter on the licence's summary, and Space and x elsewhere
must not end the wait, and the page must leave Enter to the summary, which
opens it (but in Firefox, whose WebDriver's Enter opens no summary on any
page); a key and Space in the report, and the button, must, and the status
must say which character the program read. The button then hands the focus to the status. Without Promise
Integration (WebKit's own, and Chromium's and Firefox's with it taken away)
the program must end at once with status 0, and the page must say why.

axe-core must find no violation of WCAG 2.2 AA, in the waiting page and in
the ended one. A screen reader must find the report by its name, and the
program's end in the page's one status. At a projector's width, 1366
pixels, no label of the cells may be smaller than the body's text, and
each byte's place must have a line of its own, in the cells and under the
legend's bytes alike, so that greyscale tells them apart. At a phone's
width, 320 pixels, the reports must fit, each row of cells must be rows of
one length, and no word or address may leave its cell; every text, the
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
pixels or more. Printed to PDF by Chromium, on A4 and on Letter, no row of
cells may be cut across pages, no control may print, and the last page may
not hold the licence's summary alone. With its scripts off, in each engine,
the page must say so where its report would be. Each engine's screenshot of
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
import subprocess
import tempfile
import threading
import time
import urllib.parse

from browser_drivers import PHONE, PROJECTOR, Chromium, Firefox, WebKit, until
from checking import check, finish
from report_test import check_report

WAITING = "The program waits for one character"
ENDED = "The program ended with exit status 0."
ENTER = "\ue007"  # WebDriver's Enter key
ARROW_KEY = "\ue014"  # and its right arrow
# The focus in the program's report, the page's console, which alone takes keys for the program.
IN_REPORT = "(document.getElementById('report').focus(), 1)"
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
            invalid: page("value").getAttribute("aria-invalid"), reading: page("tried-reading").textContent,
            typed: page("value").value, width: page("width").value, link: location.hash, history: history.length},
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
    rows: [...document.querySelectorAll(".cells")].every((list) => {
        const tops = [...list.children].map((cell) => cell.offsetTop), rows = [...new Set(tops)];
        const size = tops.length / rows.length;
        return Number.isInteger(size) && tops.every((top, i) => top === rows[Math.floor(i / size)]);
    }),
    ink: getComputedStyle(document.body).color, paper: getComputedStyle(document.body).backgroundColor,
    font: parseFloat(getComputedStyle(document.getElementById("report")).fontSize),
    overflowing: [...document.querySelectorAll(".cell > span")].filter((part) => part.scrollWidth > part.clientWidth + 1)
        .map((part) => part.textContent),
    coloured: [...document.querySelectorAll(".byte, #legend span")].map((text) => getComputedStyle(text).color)})"""
AXE = os.path.join("/usr/local/lib/byteorder-web/lib/node_modules/axe-core", "axe.min.js")
PLACES = ["most significant", "second most significant", "second least significant", "least significant"]
BLANK = "\u00a0"  # what an empty cell's parts show
# The engine's own byte order, from a typed array over the same buffer as the page's.
ENGINE_ORDER = "new Uint8Array(new Uint32Array([0x12345678]).buffer)[0] === 0x78 ? 'little' : 'big'"
# Values typed in the try-it section, each with the width chosen and the
# value that it must read, then what it must refuse at that width, in its
# words. 0, -1, 0xFFFFFFFF and 0x12343412 read the same both ways.
TRIES = [
    (16, [("80", 0x0050), ("-1", 0xFFFF), ("-32768", 0x8000), ("65535", 0xFFFF)], [
        ("65536", "65536 needs 17 bits, and the largest 16-bit value is 65535, or 0xFFFF: choose 32 bits, or a smaller value."),
        ("-32769", "-32769 is below -32768, the least 16-bit value in two's complement:"
                   " choose 32 bits, or a value nearer zero.")]),
    (32, [("0xDEADBEEF", 0xDEADBEEF), ("1", 1), ("255", 255), ("0255", 255), ("0x80000000", 0x80000000),
          ("0xcafebabe", 0xCAFEBABE), ("-1", 0xFFFFFFFF), ("0", 0), ("0xFFFFFFFF", 0xFFFFFFFF), ("0x12343412", 0x12343412)], [
        ("", "Nothing is typed: type a value, such as 0x12345678, 255 or -1."),
        ("0x", "There are no digits after 0x: type hexadecimal digits there, such as 0x1F."),
        ("-", "A minus sign alone is no value: type digits after it, such as -1."),
        ("12 34", "A value has no spaces: type its digits together, as in 1234, or 0x1234 in hexadecimal."),
        ("1e3", '"e" is a hexadecimal digit: start a hexadecimal value with 0x, as in 0x1e3.'),
        ("a0b0c0d", '"a" is a hexadecimal digit: start a hexadecimal value with 0x, as in 0xa0b0c0d.'),
        ("0xG1", '"G" is no hexadecimal digit: after 0x, type only 0-9 and A-F.'),
        ("1.5", '"." is no digit: type decimal digits 0-9, or 0x and hexadecimal digits 0-9 and A-F.'),
        ("1-2", "A minus sign comes only first, before the digits of a negative value."),
        ("4294967296", "4294967296 needs 33 bits, and the largest 32-bit value is 4294967295, or 0xFFFFFFFF:"
                       " choose 64 bits, or a smaller value."),
        ("0x123456789", "0x123456789 needs 33 bits, and the largest 32-bit value is 4294967295, or 0xFFFFFFFF:"
                        " choose 64 bits, or a smaller value.")]),
    (64, [("0x0123456789ABCDEF", 0x0123456789ABCDEF), ("18446744073709551615", 2**64 - 1), ("-2", 2**64 - 2)], [
        ("0x10000000000000000", "0x10000000000000000 needs 65 bits, and the largest 64-bit value is 18446744073709551615,"
                                " or 0xFFFFFFFFFFFFFFFF: type a smaller value."),
        ("-9223372036854775809", "-9223372036854775809 is below -9223372036854775808, the least 64-bit value in two's"
                                 " complement: type a value nearer zero.")]),
]
# Links to a value, each with what the page must show: the value typed and
# the width, and the value it reads or its refusal.
LINKS = [("#0xCAFEBABE", "0xCAFEBABE", 32, 0xCAFEBABE), ("#80/16", "80", 16, 0x0050), ("#-1/64", "-1", 64, 2**64 - 1),
         ("#12%2034", "12 34", 32, "A value has no spaces: type its digits together, as in 1234, or 0x1234 in hexadecimal."),
         ("#5/24", "5", 32, "A link's width is 16, 32 or 64 bits, not 24: end it with /16, /64, or nothing for 32.")]
# The value of each width whose try-it cells a screen reader must hear: no byte twice.
NAMED = {16: "0x0A1B", 32: "0x0A1B2C3D", 64: "0x0A1B2C3D4E5F6071"}
PACKED = {16: "H", 32: "I", 64: "Q"}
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
    reading = misread(0x12345678, 32, config.order, "these four bytes from the lowest address up")
    check(shown["misread"] == reading, f"{name}: under the program's report, the page says {shown['misread']!r}, not {reading!r}")
    check(len(shown["records"]) == len(records), f"{name}: the page shows {len(shown['records'])} records, not {len(records)}")
    for record, expected in zip(shown["records"], records):
        check_cells(f"{name}: {record['title']}", record["report"], record["cells"], expected)


def showing(browser, test, what):
    """What BROWSER shows, once TEST finds it so."""
    return until(what, lambda: (lambda now: test(now) and now)(browser.value(SHOWN)))


def places(count):
    """The place of each byte of a value of COUNT bytes, the most significant first."""
    ordinals = ["", "second ", "third ", "fourth "]
    return [f"{ordinals[i]}most significant" if i < count / 2 else f"{ordinals[count - 1 - i]}least significant"
            for i in range(count)]


def tried_cells(value, bits):
    """The try-it section's cells for VALUE, of BITS bits, in both orders."""
    def cells(packed, named):
        return [[f"+{i}", f"0x{byte:02X}", place] for i, (byte, place) in enumerate(zip(packed, named))]
    named = places(bits // 8)
    return {"little": cells(struct.pack("<" + PACKED[bits], value), named[::-1]),
            "big": cells(struct.pack(">" + PACKED[bits], value), named)}


def type_value(browser, text, bits=32):
    """TEXT typed in the try-it section's field, with BITS chosen, then Enter."""
    browser.value(f"(document.getElementById('width').value = '{bits}', document.getElementById('value').focus(),"
                  " document.getElementById('value').value = '', 1)")
    browser.key(text + ENTER)


def misread(value, bits, order, what):
    """What the page says a machine of the other order reads from the bytes,
    WHAT, that one of ORDER wrote for VALUE, of BITS bits."""
    written = struct.pack(("<" if order == "little" else ">") + PACKED[bits], value)
    read = struct.unpack((">" if order == "little" else "<") + PACKED[bits], written)[0]
    other, digits = "big" if order == "little" else "little", bits // 4
    return (f"If a {other}-endian machine read {what}, it would get 0x{read:0{digits}X}, which is {read},"
            f" not 0x{value:0{digits}X}, which is {value}.")


def reading(typed, bits, value):
    """What the try-it section says of TYPED, read as VALUE of BITS bits: the
    value in both bases, then what the other order reads from its bytes."""
    shown = f"0x{value:0{bits // 4}X}"
    if typed.startswith("-"):
        said = f"{typed} is {shown} as a {bits}-bit value in two's complement, which is {value} read as unsigned."
    elif typed.lower().startswith("0x"):
        said = f"{typed} is {value} in decimal."
    else:
        said = f"{typed} in decimal is {shown} as a {bits}-bit value."
    if value.to_bytes(bits // 8, "little") == value.to_bytes(bits // 8, "big"):
        return f"{said} Both orders give the same bytes, so a machine of either order reads {shown}, which is {value}."
    return f"{said} {misread(value, bits, 'little', 'the little-endian bytes above')} The same happens the other way round."


def expected_try(typed, bits, read):
    """What the try-it section shows once TYPED is tried at BITS: READ, the
    value, or the refusal's words, which show no cells."""
    if isinstance(read, str):
        blank = {order: [[BLANK] * 3] * (bits // 8) for order in ("little", "big")}
        return dict(blank, refusal=read, invalid="true", reading="")
    return dict(tried_cells(read, bits), refusal="", invalid="false", reading=reading(typed, bits, read))


def check_tried(browser, shown, typed, bits, read, how):
    """The try-it section SHOWN, once TYPED was tried at BITS, HOW."""
    expected = expected_try(typed, bits, read)
    tried = {key: shown["tried"][key] for key in expected}
    check(tried == expected and shown["tried"]["width"] == str(bits),
          f"{browser.name}: {how}, {typed!r} at {bits} bits, the try-it section shows {shown['tried']}, not {expected}")


def check_try(browser):
    """The try-it section's bytes and reading for each value of TRIES, and its
    refusal of each, which shows no value and moves nothing; the address
    after each, which adds nothing to the history; and the width chosen
    alone, which reads the value again. The reading and the refusal are
    announced, and no cell is."""
    history = browser.value("history.length")
    for bits, values, refusals in TRIES:
        height = None
        for typed, read in values + refusals:
            type_value(browser, typed, bits)
            said = read if isinstance(read, str) else ""
            shown = showing(browser, lambda now: now["tried"]["refusal"] == said and now["tried"]["width"] == str(bits),
                            f"after {typed!r} at {bits} bits, the try-it section did not say {said!r}")
            check_tried(browser, shown, typed, bits, read, "after")
            link = "" if typed == "" else "#" + urllib.parse.quote(typed, safe="-!*'()") + ("" if bits == 32 else f"/{bits}")
            check(shown["tried"]["link"] == link and shown["tried"]["history"] == history,
                  f"{browser.name}: after {typed!r} at {bits} bits, the address ends with {shown['tried']['link']!r}, not"
                  f" {link!r}, and the history holds {shown['tried']['history']} pages, not {history}")
            check(not isinstance(read, str) or shown["height"] == height,
                  f"{browser.name}: the refusal of {typed!r} made the page {shown['height']} pixels high, from {height}")
            height = shown["height"]
    type_value(browser, "80")
    browser.value("(document.getElementById('width').value = '16',"
                  " document.getElementById('width').dispatchEvent(new Event('change')), 1)")
    shown = showing(browser, lambda now: now["tried"]["width"] == "16" and now["tried"]["link"] == "#80/16",
                    "with 16 bits chosen after 80, the address did not end with #80/16")
    check_tried(browser, shown, "80", 16, 0x0050, "with the width chosen after")
    live = browser.value("[document.getElementById('refusal').getAttribute('aria-live'),"
                         " document.getElementById('tried-reading').getAttribute('aria-live'),"
                         " [...document.querySelectorAll('#little li, #big li')].some((cell) => cell.closest('[aria-live]'))]")
    check(live == ["polite", "polite", False],
          f"{browser.name}: the refusal, the reading and a cell's live regions are {live}: the first two alone are announced")


def check_links(browser, url):
    """A link to a value shows it, as typed, and one with a bad value its
    refusal; a new value in the address, on the page, shows that."""
    for fragment, typed, bits, read in LINKS:
        browser.open("about:blank")
        browser.open(url + fragment)
        shown = showing(browser, lambda now: now["tried"]["typed"] == typed,
                        f"the link {fragment} did not put {typed!r} in the try-it section")
        check_tried(browser, shown, typed, bits, read, f"opened by the link {fragment}")
    browser.value("(location.hash = '#0x1/16', 1)")
    shown = showing(browser, lambda now: now["tried"]["typed"] == "0x1", "a new value in the address did not show")
    check_tried(browser, shown, "0x1", 16, 1, "with the address changed to #0x1/16")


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
    check(looks["fits"] and looks["rows"] and not looks["overflowing"], f"{browser.name}: at {PHONE[0]} pixels wide, a report"
          f" or the page is wider than the window ({looks['fits']}), a row of cells is not rows of one length ({looks['rows']}),"
          f" or a word or an address leaves its cell: {looks['overflowing']}")
    check(looks["font"] >= LEAST_FONT,
          f"{browser.name}: at {PHONE[0]} pixels wide, the report's text is {looks['font']} px, under {LEAST_FONT}")
    theme = "dark" if browser.dark else "light"
    check((luminance(looks["ink"]) > luminance(looks["paper"])) == browser.dark,
          f"{browser.name}: the page is not in its {theme} theme: {looks['ink']} on {looks['paper']}")
    for ink in dict.fromkeys([looks["ink"]] + looks["coloured"]):
        check(contrast(ink, looks["paper"]) >= 7, f"{browser.name}: in its {theme} theme, the text in {ink} on"
              f" {looks['paper']} has a contrast of {contrast(ink, looks['paper']):.2f}, under 7")


# How the lesson looks on a projector: the body's text size and the cells'
# labels', and the line of each byte's place, in the cells and the legend.
PROJECTED = """({body: parseFloat(getComputedStyle(document.body).fontSize),
    labels: [...document.querySelectorAll(".address, .place")].map((part) => parseFloat(getComputedStyle(part).fontSize))
        .concat([...document.querySelectorAll(".cells")].map((list) => parseFloat(getComputedStyle(list, "::before").fontSize))),
    lines: [0, 1, 2, 3].map((place) => getComputedStyle(document.querySelector(`#cells [data-place="${place}"]`)).borderTopStyle),
    legend: [...document.querySelectorAll("#legend span")].map((byte) => [byte.dataset.place,
        getComputedStyle(byte).textDecorationLine, getComputedStyle(byte).textDecorationStyle])})"""


def check_projected(browser):
    """At a projector's width, no label of the cells is smaller than the body's
    text; each byte's place has a line of its own, which greyscale keeps, in
    the cells and under the legend's bytes alike."""
    browser.projector()
    seen = browser.value(PROJECTED)
    check(min(seen["labels"]) >= seen["body"],
          f"{browser.name}: at {PROJECTOR[0]} pixels wide, the cells' labels are {sorted(set(seen['labels']))} px, under the"
          f" body's {seen['body']} px")
    legend = [[str(place), "underline", line] for place, line in enumerate(seen["lines"])]
    check(len(set(seen["lines"])) == 4 and seen["legend"] == legend,
          f"{browser.name}: the places' lines are {seen['lines']}, and the legend's {seen['legend']}: each place needs its own,"
          " the same in both")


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


# Each exercise's wrong choice and right one; the numbers that they and the
# verdicts give are the arithmetic's below.
WRITTEN = struct.pack("<I", 42)
MISREAD = struct.unpack(">I", WRITTEN)[0]
PORT, KEPT = (struct.pack(order + "H", 80).hex(" ").upper() for order in "><")


def reading_of(n):
    return f"0x{n:08X}, which is {n}"


EXERCISES = [
    ("0x12", "Not so: 0x12 is the most significant byte. A little-endian machine puts the least significant byte at the lowest"
             " address. The answer is 0x78.",
     "0x78", "Right: A little-endian machine puts the least significant byte at the lowest address."),
    ("0x56", "Not so: 0x56 is the second least significant byte. A big-endian machine puts the most significant byte at the"
             " lowest address. The answer is 0x12.",
     "0x12", "Right: A big-endian machine puts the most significant byte at the lowest address."),
    (reading_of(42), f"Not so: 42 is what the little-endian machine wrote, not what the other reads. A big-endian machine takes"
                     f" the byte at the lowest address, 0x{WRITTEN[0]:02X}, as the most significant. The answer is"
                     f" {reading_of(MISREAD)}.",
     reading_of(MISREAD), f"Right: A big-endian machine takes the byte at the lowest address, 0x{WRITTEN[0]:02X}, as the most"
                          " significant."),
    (KEPT, f"Not so: {KEPT} is how a little-endian host keeps 80 in its memory. TCP's header takes the most significant byte"
           f" first: htons puts it so. The answer is {PORT}.",
     PORT, "Right: TCP's header takes the most significant byte first: htons puts it so."),
]


def check_exercises(browser):
    """Each exercise, by the keyboard: checked with nothing chosen, then with
    a wrong choice, then the right one, each verdict in its words. A choice
    is made by the arrow key from the one before it."""
    for n, (wrong, refused, right, accepted) in enumerate(EXERCISES, 1):
        form = f"document.querySelectorAll('.exercise')[{n - 1}]"
        for choice, said in ((None, "Choose an answer first."), (wrong, refused), (right, accepted)):
            radios = f"[...{form}.querySelectorAll('input')]"
            before = f"{radios}.findIndex((input) => input.value === {choice!r}) - 1"
            browser.value(f"({radios}.at(0).focus(), 1)" if choice is None else f"({radios}.at({before}).focus(), 1)")
            browser.key(ENTER if choice is None else ARROW_KEY + ENTER)
            verdict = f"{form}.querySelector('.verdict').textContent"
            try:
                until(f"exercise {n}", lambda: browser.value(verdict) == said, timeout=5)
            except AssertionError:
                check(False, f"{browser.name}: exercise {n}, with {choice!r}, says {browser.value(verdict)!r}, not {said!r}")


# The network's examples: what, its value, its bits, and its conversions.
NETWORK = [("Port 80, a 16-bit value", 80, "80", 16, "htons", "ntohs"),
           ("The IPv4 address 192.0.2.1, a 32-bit value", int.from_bytes(bytes([192, 0, 2, 1]), "big"), "192.0.2.1", 32,
            "htonl", "ntohl")]
TABLES = """[...document.querySelectorAll("#network table")].map((table) =>
    [table.caption.textContent, ...[...table.rows].map((row) => [...row.cells].map((cell) => cell.textContent))])"""


def network_table(what, value, shown, bits, to, back):
    """The table of an example of the network's order, as the page must give it."""
    packed, digits = PACKED[bits], bits // 4

    def memory(n, little):
        return struct.pack(("<" if little else ">") + packed, n).hex(" ").upper()

    columns = []
    for little in (True, False):
        wire = memory(value, False)
        sent = struct.unpack(("<" if little else ">") + packed, bytes.fromhex(wire))[0]
        swaps = "the bytes swap" if little else "nothing changes"
        columns.append([f"0x{value:0{digits}X}, which is {value}; in memory {memory(value, little)}",
                        f"0x{sent:0{digits}X}: {swaps}; in memory {memory(sent, little)}", wire,
                        f"0x{sent:0{digits}X}, from the bytes {wire}",
                        f"0x{value:0{digits}X}, which is {value}: {'the bytes swap back' if little else swaps}"])
    steps = [f"The host's value, {shown}", f"{to}(value)", "The bytes on the wire", "What arrives, read as a number",
             f"{back}(what arrives)"]
    return [what, ["Step", "On a little-endian host", "On a big-endian host"],
            *[[step, *cells] for step, cells in zip(steps, zip(*columns))]]


def check_network(browser):
    """The network's steps: each example's table, from the host's value to the
    wire and back, on both kinds of host."""
    tables = browser.value(TABLES)
    expected = [network_table(*example) for example in NETWORK]
    check(tables == expected, f"{browser.name}: the network's tables are {tables}, not {expected}")


# Paper sizes in inches, each with its name.
PAPERS = {"A4": (8.27, 11.69), "Letter": (8.5, 11)}
# What prints of the program's controls and its wait: none of it may.
CONTROLS = ["Show its bytes", "Send the program a newline", "Check", "The program waits for one character"]
ARROW = "lower address \u2192 higher address"
PLACE_WORDS = {"most", "least", "second", "third", "fourth", "significant"}


def printed_pages(pdf, scratch):
    """The text of each page of PDF, as pdftotext lays it out."""
    path = os.path.join(scratch, "printed.pdf")
    with open(path, "wb") as out:
        out.write(pdf)
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
    return text.rstrip("\f").split("\f")


def split_rows(pages):
    """The pages on which a row of cells starts or ends, cut by a page break:
    one that starts with a row's bytes or places, or one whose last row has
    no bytes after it."""
    cut = []
    for number, page in enumerate(pages, 1):
        lines = [line.split() for line in page.splitlines() if line.strip()]
        rows = [i for i, words in enumerate(lines) if " ".join(words) == ARROW]
        bytes_at = [i for i, words in enumerate(lines) if all(re.fullmatch(r"0x[0-9A-F]{2}", word) for word in words)]
        starts_cut = bool(lines) and (0 in bytes_at or set(lines[0]) <= PLACE_WORDS)
        if starts_cut or (rows and not any(i > rows[-1] for i in bytes_at)):
            cut.append(number)
    return cut


def check_print(browser, scratch):
    """The page as a handout, printed to PDF on A4 and on Letter: no row of
    cells cut across pages, none of the controls, and no last page of the
    licence's summary alone."""
    if not browser.pdf:
        return
    for paper, (width, height) in PAPERS.items():
        pages = printed_pages(browser.pdf(width, height), scratch)
        text = "\n".join(pages)
        shown = [control for control in CONTROLS if re.search(rf"^\s*{re.escape(control)}\b", text, re.M)]
        last = [line.strip() for line in pages[-1].splitlines() if line.strip()]
        check(not split_rows(pages) and not shown and last != ["Licence and notices"] and text.count(ARROW) >= 3,
              f"{browser.name}: printed on {paper}, {len(pages)} pages: rows of cells cut on pages {split_rows(pages)}, the"
              f" controls {shown} printed, and the last page holds {last[:3]}")


# What the page shows with its scripts off: its note where the report would be, and no state.
UNSCRIPTED = """[[...document.querySelectorAll("#live p")].filter((note) => note.offsetHeight > 0)
        .map((note) => note.textContent), document.getElementById("report").previousElementSibling.tagName,
    document.getElementById("state").textContent]"""
NO_SCRIPT = "This page needs JavaScript and WebAssembly to run the program, and they are off: the program's report would be here."


def check_without_scripts(kind, url, scratch):
    """With the page's scripts off, the page says so where its report would be,
    and says nothing of a program that is starting."""
    folder = os.path.join(scratch, "unscripted")
    os.makedirs(folder)
    try:
        browser = kind(folder, scripts=False)
    except Exception as error:
        check(False, f"{kind.name}, with scripts off, did not start: {error}")
        return
    try:
        browser.open(url)
        shown = browser.value(UNSCRIPTED)
        check(shown == [[NO_SCRIPT], "NOSCRIPT", ""],
              f"{kind.name}: with scripts off, the page shows {shown}, not its note above the report")
    finally:
        browser.quit()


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
    unnamed = [name for name in browser.names(".row") if not name.startswith("Bytes ")]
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
    for bits, typed in NAMED.items():
        type_value(browser, typed, bits)
        tried = tried_cells(int(typed, 16), bits)
        showing(browser, lambda now: now["tried"]["little"] == tried["little"], f"the try-it section did not show {typed}")
        for order in ("little", "big"):
            cells = browser.names(f"#{order} li")
            check(cells == heard(tried[order]),
                  f"{browser.name}: after {typed}, the try-it section's {order}-endian cells are heard as {cells},"
                  f" not {heard(tried[order])}")


def check_waits(browser, url, config, records, axe):
    """The program waits at URL, for the keys meant for it alone."""
    for answer, at in (('"x"', url[1]), ("a newline", url[0]), ("a space", url[0])):
        browser.open(at)
        shown = showing(browser, lambda now: WAITING in now["state"], "the program did not wait for a character")
        check_shown(browser.name, shown, config, records)
        if answer == '"x"':
            check_try(browser)
            check_exercises(browser)
            check_axe(browser, axe, "waiting")
            browser.value(TAKEN)
            browser.key(ENTER)
            if browser.opens_summary:
                showing(browser, lambda now: now["licence"], "Enter on the licence's summary did not open it")
            shown = showing(browser, lambda now: now["taken"] is not None, "Enter on the licence's summary came to no keydown")
            if WAITING not in shown["state"] or shown["taken"]:
                raise AssertionError(f"typing in the try-it section or Enter on the licence's summary ended the wait,"
                                     f" or the page took the key: {shown['state']!r}, {shown['taken']}")
            browser.value(IN_REPORT)
            browser.key("x")
        elif answer == "a newline":
            browser.click("answer")
        else:
            browser.value("(document.activeElement.blur(), 1)")
            browser.key(" x")
            time.sleep(0.5)
            shown = browser.value(SHOWN)
            check(WAITING in shown["state"], f"{browser.name}: Space and x outside the program's report ended its wait:"
                  f" {shown['state']!r}")
            browser.value(IN_REPORT)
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
        check_network(browser)
        check_names(browser, config, records)
        check_print(browser, scratch)
        check_projected(browser)
        check_looks(browser)
        browser.screenshot(os.path.join(screenshots, f"{browser.name.lower()}.png"))
        for at in (url, served):
            check_links(browser, at)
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
            beyond = sorted({u for u in browser.requests() if u.split("#")[0] not in (url, served) and not u.startswith("data:")})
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
            check_without_scripts(kind, url, os.path.join(scratch, kind.name))
        server.shutdown()
    finish("browsers")


if __name__ == "__main__":
    main()
