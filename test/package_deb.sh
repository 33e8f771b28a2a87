#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# The Debian package holds the addon where Fcitx5 looks for it, its
# metadata, vestrelctl with its manual page and its links under the
# typers' names, the interface file and Debian's documentation, depends on
# the runtime and names the maintainer it was built for.
#   package_deb.sh DIR MAINTAINER   DIR holds the one package built by
#                                   scripts/package -DVESTREL_MAINTAINER=...
set -euo pipefail
deb="$(echo "$1"/vestrel_*.deb)"
[ -f "$deb" ] || { echo "no package in $1"; exit 1; }
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
[ "$maintainer" = "$2" ] || {
    echo "the Maintainer field is \"$maintainer\", not \"$2\""
    exit 1
}

contents="$(dpkg-deb -c "$deb")"
for file in ./usr/lib/x86_64-linux-gnu/fcitx5/libvestrel.so \
    ./usr/share/fcitx5/addon/vestrel.conf ./usr/bin/vestrelctl \
    ./usr/share/dbus-1/interfaces/vestrel.Input1.xml \
    ./usr/share/man/man1/vestrelctl.1.gz \
    ./usr/share/doc/vestrel/copyright ./usr/share/doc/vestrel/changelog.gz; do
    grep -q " $file\$" <<<"$contents" || { echo "missing $file"; exit 1; }
done
for typer in xdotool wtype ydotool dotool; do
    link="./usr/lib/vestrel/typers/$typer -> ../../../bin/vestrelctl"
    grep -q " $link\$" <<<"$contents" || { echo "missing $link"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for package in fcitx5 fcitx5-modules libfcitx5core7 libsystemd0 \
    libxkbcommon0; do
    grep -q "\\b$package\\b" <<<"$depends" || {
        echo "no dependency on $package: $depends"
        exit 1
    }
done

# The long description is plain text: no list separator of CMake in it.
description="$(dpkg-deb -f "$deb" Description)"
if grep -n '^ *;' <<<"$description"; then
    echo "a stray ';' in the long description:"
    echo "$description"
    exit 1
fi

# The changelog's latest entry is this release.
version="$(dpkg-deb -f "$deb" Version)"
latest="$(dpkg-deb --fsys-tarfile "$deb" |
    tar -xO ./usr/share/doc/vestrel/changelog.gz | gzip -dc | head -1)"
[[ "$latest" == "vestrel ($version) "* ]] || {
    echo "the changelog's latest entry is not version $version: $latest"
    exit 1
}
echo "package ok: $deb"
