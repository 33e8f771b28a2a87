# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The user's Fcitx5 configuration in a throwaway HOME."""

import os


def write_user_config(config_home, input_methods=None, show_im_info=True):
    """Writes fcitx5's configuration under ``config_home`` (the session's
    XDG_CONFIG_HOME).

    Args:
        input_methods: names for the one input-method group, in order
            (e.g. ("keyboard-us", "keyboard-ru")); None leaves the daemon
            to build its default group.
        show_im_info: whether the daemon writes the input method's name
            into the panel's aux-up for a second when it changes, as it
            does by default, also once at start-up for a focused field.
    """
    directory = os.path.join(config_home, "fcitx5")
    os.makedirs(directory, exist_ok=True)
    if not show_im_info:
        with open(os.path.join(directory, "config"), "w") as f:
            f.write("[Behavior]\nShowInputMethodInformation=False\n")
    if input_methods:
        lines = ["[Groups/0]", "Name=Default", "Default Layout=us",
                 f"DefaultIM={input_methods[0]}", ""]
        for index, name in enumerate(input_methods):
            lines += [f"[Groups/0/Items/{index}]", f"Name={name}", "Layout=",
                      ""]
        lines += ["[GroupOrder]", "0=Default", ""]
        with open(os.path.join(directory, "profile"), "w") as f:
            f.write("\n".join(lines))
