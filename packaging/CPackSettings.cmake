# The Debian package: `cpack -G DEB` in the build tree (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nuvaro-zr7)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${NUVARO_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR NUVARO)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program for NUVARO ZR7 gaming devices")
# The long description in lines under 80 columns; CPack puts the summary
# line above it.
set(CPACK_PACKAGE_DESCRIPTION "Sets up the NUVARO ZR7 mouse, keyboard, RGB mousepad and headset: DPI
stages, report rate, lighting, key assignments, macros, recoil patterns,
headset audio and profiles, written to the devices' own memory.
.
Includes zr7ctl, a command-line diagnostic tool, and the udev rule that
gives the user at the desktop access to the devices.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://nuvaro.example/zr7/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the instance folder's "Font" links point at.
set(font_packages)
foreach(entry IN LISTS NUVARO_FONT_SOURCES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 2 package)
  list(APPEND font_packages ${package})
endforeach()
list(REMOVE_DUPLICATES font_packages)
list(JOIN font_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/postinst ${CMAKE_CURRENT_SOURCE_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
