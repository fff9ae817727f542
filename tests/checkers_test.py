#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Every checker of a kind keeps the checkers' contract, which
tests/kinds/__init__.py declares: a kind that has a maker has a checker;
each checker has its list of proofs, defines checks(release, files), uses
of the release only what the contract names, and imports only what it
allows; and the release check gives every name that the contract names."""

import ast
import os
import sys

import tooling  # noqa: F401 (it puts tools/ on the search path)
from checking import check, finish
from kinds import IMPORTS, RELEASE
from release_test import Release
from tables import ROOT, kinds

KINDS = os.path.join(ROOT, "tests", "kinds")


def check_checker(kind, path):
    tree = ast.parse(open(path).read())
    doc = ast.get_docstring(tree) or ""
    check("\n\nWhat it proves:\n" in doc, f"{kind}'s checker: its docstring has no list headed 'What it proves:'")
    functions = {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}
    arguments = [a.arg for a in functions["checks"].args.args] if "checks" in functions else None
    check(arguments == ["release", "files"], f"{kind}'s checker defines checks({arguments}), not checks(release, files)")
    used = {node.attr for node in ast.walk(tree) if isinstance(node, ast.Attribute)
            and isinstance(node.value, ast.Name) and node.value.id == "release"}
    check(used <= set(RELEASE), f"{kind}'s checker uses release.{sorted(used - set(RELEASE))}, which the contract does not give")
    modules = {alias.name for node in ast.walk(tree) if isinstance(node, ast.Import) for alias in node.names}
    modules |= {node.module for node in ast.walk(tree) if isinstance(node, ast.ImportFrom)}
    foreign = {m for m in modules if m.split(".")[0] not in IMPORTS and m.split(".")[0] not in sys.stdlib_module_names}
    check(not foreign, f"{kind}'s checker imports {sorted(foreign)}, which the contract does not allow")
    if "self_test" in functions:
        arguments = [a.arg for a in functions["self_test"].args.args]
        check(len(arguments) == 1, f"{kind}'s checker defines self_test({arguments}), not self_test(scratch)")


def main():
    for kind in kinds():
        path = os.path.join(KINDS, f"{kind}.py")
        if check(os.path.exists(path), f"the kind {kind} has a maker, tools/kinds/{kind}.sh, and no checker, {path}"):
            check_checker(kind, path)
    given = Release(*["-"] * 5)
    missing = [name for name in RELEASE if not hasattr(given, name)]
    check(not missing, f"tests/release_test.py's Release gives no {missing}, which the checkers' contract names")
    finish("checkers")


if __name__ == "__main__":
    main()
