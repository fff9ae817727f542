#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""CMakePresets.json agrees with cmake/platforms.txt: each preset of a
platform names a row of the table, inherits the hidden preset of the row's
family (which builds with that family's toolchain for the row its name
names), is called by the row's title (cmake/downloads.txt) and says under
what its tests run, and has a build, a test and a workflow preset of its
name, the workflow's steps those three.

    presets_test.py
"""

import json
import os

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from tables import ROOT, platforms, texts

UNDER = {"linux-gnu": "qemu", "mingw-w64": "Wine"}


def main():
    presets = json.load(open(os.path.join(ROOT, "CMakePresets.json")))
    rows = {p.name: p for p in platforms()}
    titles = {row: text for row, what, text in texts() if what == "title"}
    configure = {p["name"]: p for p in presets["configurePresets"]}
    builds = {p["name"] for p in presets["buildPresets"]}
    tests = {p["name"] for p in presets["testPresets"]}
    workflows = {p["name"]: [(s["type"], s["name"]) for s in p["steps"]] for p in presets["workflowPresets"]}
    for family, under in UNDER.items():
        hidden = configure.get(family, {})
        check(hidden.get("hidden") and hidden.get("toolchainFile") == f"${{sourceDir}}/cmake/{family}.cmake"
              and hidden.get("cacheVariables", {}).get("BYTEORDER_PLATFORM") == "${presetName}",
              f"the hidden preset {family} does not build a row of that family with cmake/{family}.cmake")
    for name, preset in configure.items():
        if preset.get("inherits") not in UNDER:
            continue
        row = rows.get(name)
        wanted = f"{titles.get(name)}; tests under {UNDER[preset['inherits']]}"
        if check(row is not None, f"the preset {name} names no row of cmake/platforms.txt") and check(
                row.family == preset["inherits"],
                f"the preset {name} inherits {preset['inherits']}, and its row's family is {row.family}"):
            check(preset.get("displayName") == wanted,
                  f"the preset {name} is called {preset.get('displayName')!r}, not {wanted!r}")
        check(name in builds and name in tests, f"the preset {name} has no build preset or no test preset of its name")
        check(workflows.get(name) == [("configure", name), ("build", name), ("test", name)],
              f"the workflow {name} does not configure, build and test with the presets of its name")
    finish("presets")


if __name__ == "__main__":
    main()
