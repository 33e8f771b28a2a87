# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Capability flag bits of Fcitx5 (fcitx-utils/capabilityflags.h) that
the harness's clients announce."""

PREEDIT = 1 << 1
PASSWORD = 1 << 3
FORMATTED_PREEDIT = 1 << 4
SURROUNDING_TEXT = 1 << 6
EMAIL = 1 << 7
DIGIT = 1 << 8
TERMINAL = 1 << 32
MULTILINE = 1 << 35
SENSITIVE = 1 << 36
CLIENT_SIDE_INPUT_PANEL = 1 << 39

# What a plain single-line editor field of a toolkit announces.
EDITOR = PREEDIT | FORMATTED_PREEDIT | SURROUNDING_TEXT
