#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Debian's package checker finds nothing to warn about.
#   package_lintian.sh DIR   DIR holds the one package built by scripts/package
set -euo pipefail
deb="$(echo "$1"/vestrel_*.deb)"
[ -f "$deb" ] || { echo "no package in $1"; exit 1; }
# lintian warns when run as root; its findings go to standard output.
lintian --fail-on error,warning --no-override "$deb" 2> >(grep -v 'root privileges' >&2)
echo "lintian ok: $deb"
