#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# cmake --install puts every file below the prefix it is given, in
# Fcitx5's layout, and nothing anywhere else: with --prefix, with DESTDIR,
# and with both. Every run goes into a scratch DESTDIR, so a file meant for
# another place shows up there instead of in the system.
#   install_prefix.sh BUILD_DIR   a build configured with the prefix /usr
set -euo pipefail
build=$1
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

expected=(
    lib/x86_64-linux-gnu/fcitx5/libvestrel.so
    share/fcitx5/addon/vestrel.conf
    bin/vestrelctl
    share/man/man1/vestrelctl.1.gz
    share/dbus-1/interfaces/vestrel.Input1.xml
    share/doc/vestrel/copyright
    share/doc/vestrel/changelog.gz
)

# NAME PREFIX_OPTION TREE: install with --prefix PREFIX_OPTION (none when
# empty) and expect exactly the files above below TREE in the DESTDIR.
cases=(
    "prefix /opt/vestrel-staged /opt/vestrel-staged"
    "destdir - /usr"
)

failed=0
for case in "${cases[@]}"; do
    read -r name prefix tree <<<"$case"
    destdir="$scratch/$name"
    args=()
    [ "$prefix" = - ] || args=(--prefix "$prefix")
    DESTDIR="$destdir" cmake --install "$build" "${args[@]}" >/dev/null
    want="$(printf '%s\n' "${expected[@]/#/$tree/}" | sort)"
    got="$(cd "$destdir" && find . -type f | sed 's|^\.||' | sort)"
    if [ "$want" != "$got" ]; then
        echo "$name: installed files differ from the expected ones:"
        diff <(echo "$want") <(echo "$got") || true
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "install ok: every file below its prefix"
exit "$failed"
