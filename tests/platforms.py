# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""The rows of cmake/platforms.txt, for the scripts that check against them."""

import collections
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
Platform = collections.namedtuple(
    "Platform", "name family triple emulator order digits newline packages release flags cores"
)


def platforms(path=os.path.join(ROOT, "cmake", "platforms.txt")):
    with open(path) as table:
        return [Platform(*line.split()) for line in table if line.strip() and not line.startswith("#")]
