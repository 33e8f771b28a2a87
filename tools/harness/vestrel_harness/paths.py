# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Where the addon under test comes from: a build tree or an installed tree."""

import os
import subprocess


def build_dir():
    """The CMake build tree named by VESTREL_BUILD_DIR."""
    path = os.environ.get("VESTREL_BUILD_DIR")
    if not path:
        raise RuntimeError("VESTREL_BUILD_DIR is not set: point it at the "
                           "CMake build tree")
    return path


def build_addon_dirs(build=None):
    """``(addon dir, data dir)`` of a build tree: both its src/addon, which
    holds libvestrel.so and addon/vestrel.conf."""
    path = os.path.join(build or build_dir(), "src", "addon")
    if not os.path.exists(os.path.join(path, "libvestrel.so")):
        raise RuntimeError(f"no libvestrel.so in {path}: build first")
    return path, path


def sanitizer_environment(build=None):
    """What fcitx5 needs to load the addon of a sanitizer build tree, from
    its sanitized-daemon/daemon.env: a dict, empty for a plain build or
    when no build tree is named."""
    build = build or os.environ.get("VESTREL_BUILD_DIR")
    if not build:
        return {}
    path = os.path.join(build, "sanitized-daemon", "daemon.env")
    if not os.path.exists(path):
        return {}
    found = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                key, value = line.split("=", 1)
                found[key] = value
    return found


def install_tree(destdir, build=None):
    """Runs ``cmake --install`` of the build tree into DESTDIR ``destdir``;
    returns ``(addon dir, data dir)`` inside it.

    The install directories are Fcitx5's, below the prefix the tree was
    configured with, so they are looked up in the installed files.
    """
    env = dict(os.environ, DESTDIR=destdir)
    subprocess.run(["cmake", "--install", build or build_dir()], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    addon_dir = data_dir = None
    for parent, _, files in os.walk(destdir):
        if "libvestrel.so" in files:
            addon_dir = parent
        if "vestrel.conf" in files and os.path.basename(parent) == "addon":
            data_dir = os.path.dirname(parent)
    if not addon_dir or not data_dir:
        raise RuntimeError(f"cmake --install put no addon into {destdir}")
    return addon_dir, data_dir
