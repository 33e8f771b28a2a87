# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# A Debian package of the addon, its metadata, vestrelctl with its manual
# page and the interface file: cpack -G DEB in a build configured with
# CMAKE_INSTALL_PREFIX=/usr. lintian finds nothing to warn about (test/package_lintian.sh).
set(VESTREL_MAINTAINER "The vestrel developers <developers@vestrel.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# Debian's documentation of the package: the copyright file and the
# changelog, whose first entry names the package's version. The project
# packages itself, so the package is native (no Debian revision) and its
# one changelog is changelog.gz, as Debian's policy has it.
set(vestrel_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
set(vestrel_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${vestrel_changelog}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
            > ${vestrel_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(vestrel-changelog ALL DEPENDS ${vestrel_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${vestrel_changelog}
        DESTINATION ${vestrel_doc_dir})

set(CPACK_PACKAGE_NAME "vestrel")
set(CPACK_PACKAGE_VENDOR "vestrel")
set(CPACK_PACKAGE_CONTACT "${VESTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Fcitx5 addon that lets one companion program insert text")
# One string: CPack indents its lines for the control file itself.
set(CPACK_PACKAGE_DESCRIPTION [=[
vestrel is an addon for the Fcitx5 input-method framework. Through the
D-Bus object /vestrel/Input the owner of the bus name vestrel.Vestrel
(a dictation or text-expansion tool) inserts text into the focused field
at once or paced, undoes the last insertion, asks about the field and
shows short cues in the input panel. vestrelctl is a command-line client
for developers of such tools.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fcitx5 (>= 5.0.21), fcitx5-modules (>= 5.0.21)")
set(CPACK_STRIP_FILES ON)
include(CPack)
