# `cpack -G DEB` (after a build, from the build folder): one Debian package
# of the whole suite, installed under /usr, its library dependencies worked
# out by dpkg-shlibdeps, binaries stripped.

set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Save Editor Suite developers")
# Packagers set their own contact; the default names the project at a
# placeholder address.
set(SUITE_PACKAGE_CONTACT "Save Editor Suite developers <save-editor-suite@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${SUITE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editors for the saved games of five late-1990s PC games")
set(CPACK_PACKAGE_DESCRIPTION
    "Five desktop tools and their command lines that change saved games safely:\n"
    "Velmora (a football-management saved-game editor), Quillet (character\n"
    "stats), Tarnique (values in a file or a running game's memory), Brevant\n"
    "(a campaign-save maximiser) and Olvassi (a money patcher with backup).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed files only: the package's folders are made by dpkg.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
