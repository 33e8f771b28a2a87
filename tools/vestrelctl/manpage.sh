#!/bin/sh
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Writes the manual page of vestrelctl from its own help, so the two never
# disagree: help2man turns `vestrelctl --help` into the page, and every
# command listed there gets a subsection with its `vestrelctl help COMMAND`.
#   manpage.sh VESTRELCTL VERSION OUTPUT
set -eu
vestrelctl=$1
version=$2
output=$3
include="$output.include"
trap 'rm -f "$include"' EXIT

# Verbatim roff: no escapes, no requests, minus signs as such.
roff_verbatim() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

# The first word of each entry of the Commands: list, but help itself and
# the typers (one entry of several names, told in the list itself).
commands=$("$vestrelctl" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' |
    grep -vx help)
[ -n "$commands" ] || { echo "manpage.sh: no commands in vestrelctl --help" >&2; exit 1; }

{
    echo '[COMMANDS]'
    for command in $commands; do
        echo ".SS $command"
        echo '.nf'
        # The exit statuses are the same for every command: once, in the
        # page's description.
        "$vestrelctl" help "$command" | sed '/^Exit statuses:/,$d' | roff_verbatim
        echo '.fi'
    done
    echo '[SEE ALSO]'
    echo '.BR fcitx5 (1)'
} > "$include"

help2man --no-info --no-discard-stderr --version-string="$version" \
    --name='command-line companion of the vestrel addon of Fcitx5' \
    --section=1 --include="$include" --output="$output" "$vestrelctl"
