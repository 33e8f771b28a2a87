#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The Debian package holds the addon where Fcitx5 looks for it, its
# metadata, vestrelctl and the interface file, and depends on the runtime.
set -euo pipefail
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
deb="$("$1"/scripts/package "$out")"

contents="$(dpkg-deb -c "$deb")"
for file in ./usr/lib/x86_64-linux-gnu/fcitx5/libvestrel.so \
    ./usr/share/fcitx5/addon/vestrel.conf ./usr/bin/vestrelctl \
    ./usr/share/dbus-1/interfaces/vestrel.Input1.xml; do
    grep -q " $file\$" <<<"$contents" || { echo "missing $file"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for package in fcitx5 fcitx5-modules libfcitx5core7 libsystemd0; do
    grep -q "\\b$package\\b" <<<"$depends" || {
        echo "no dependency on $package: $depends"
        exit 1
    }
done
echo "package ok: $deb"
