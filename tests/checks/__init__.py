# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""What the checks of a release share, a module a job: runs of the programs
(runs), the READMEs (readmes), the Debian roots (roots), prompts answered
(prompts), signatures and checksums (signatures), licences and contacts
(licensing), and what a tarball holds (tarballs). tests/release_test.py and
each kind's checker, tests/kinds/KIND.py, use them; none runs a program
when it is imported."""
