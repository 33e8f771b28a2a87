# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# A Debian package of the addon, its metadata, vestrelctl and the interface
# file: cpack -G DEB in a build configured with CMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGE_NAME "vestrel")
set(CPACK_PACKAGE_VENDOR "vestrel")
set(CPACK_PACKAGE_CONTACT "vestrel developers <vestrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Fcitx5 addon that lets one companion program insert text into the focused field")
set(CPACK_PACKAGE_DESCRIPTION
    "vestrel is an addon for the Fcitx5 input-method framework. Through the\n"
    " D-Bus object /vestrel/Input the owner of the bus name vestrel.Vestrel\n"
    " (a dictation or text-expansion tool) inserts text into the focused\n"
    " field at once or paced, undoes the last insertion, asks about the\n"
    " field and shows short cues in the input panel. vestrelctl is a\n"
    " command-line client for developers of such tools.")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fcitx5 (>= 5.0.21), fcitx5-modules (>= 5.0.21)")
# The addon directory of Fcitx5 is absolute; install it under the package
# root all the same.
set(CPACK_SET_DESTDIR ON)
include(CPack)
