# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Texts the end-to-end tests insert, and what a chunk cut must respect."""

ZWJ = "\u200d"

# Cyrillic, CJK, an emoji ZWJ family, a skin-toned ZWJ profession, a flag,
# decomposed and precomposed accents, stacked combining marks.
MIXED = ("Съешь же ещё этих мягких французских булок, да выпей чаю. "
         "漢字とかな交じり文。"
         "👨\u200d👩\u200d👧\u200d👦 👩🏽\u200d💻 🇺🇦 👍🏿 "
         "cafe\u0301 café Z\u0351\u0363\u0300 n\u0303")

PLAIN = "The quick brown fox jumps over the lazy dog"

# What goes into a password field.
SECRET = "s3cr3t пароль 秘密 🔑 👍🏿"

# Ranges of code points that stay with the one before them.
_CLINGING = ((0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF),
             (0x20D0, 0x20FF), (0xFE00, 0xFE0F), (0xFE20, 0xFE2F),
             (0x1F3FB, 0x1F3FF), (0xE0020, 0xE007F), (0xE0100, 0xE01EF),
             (0x200D, 0x200D))


def ends_of(chunks):
    """Where each chunk ends in the whole text, in code points."""
    ends, end = [], 0
    for chunk in chunks:
        end += len(chunk)
        ends.append(end)
    return ends


def _clings(char):
    code = ord(char)
    return any(low <= code <= high for low, high in _CLINGING)


def cut_inside_sequence(before, after):
    """Whether a cut between the texts ``before`` and ``after`` falls
    inside a combining or emoji sequence, a flag or a CR LF pair."""
    if not before or not after:
        return False
    if _clings(after[0]) or before[-1] == ZWJ:
        return True
    if before[-1] == "\r" and after[0] == "\n":
        return True
    flags = 0
    for char in reversed(before):
        if not 0x1F1E6 <= ord(char) <= 0x1F1FF:
            break
        flags += 1
    return flags % 2 == 1 and 0x1F1E6 <= ord(after[0]) <= 0x1F1FF
