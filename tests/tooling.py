# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""Puts tools/ on the search path, so that a test that imports this first
can import the project's readers there (tables, licences). Imports go from
tests/ to tools/, never back."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
