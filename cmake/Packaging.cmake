# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's view of the program (launcher, icons, software-centre entry, manual page) and the
# Debian package built from the same install rules as `cmake --install`.
include(GNUInstallDirs)

set(SORRELWICK_MAINTAINER "Sorrelwick developers <sorrelwick@example.org>" CACHE STRING
    "Who answers for the package: \"Name <address>\"")
if(NOT SORRELWICK_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
    message(FATAL_ERROR "SORRELWICK_MAINTAINER must read \"Name <address>\", not \"${SORRELWICK_MAINTAINER}\"")
endif()
if(SORRELWICK_MAINTAINER MATCHES "@(localhost|[^>]*\\.localdomain)>")
    message(FATAL_ERROR "SORRELWICK_MAINTAINER needs an address others can write to, not ${SORRELWICK_MAINTAINER}")
endif()

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_generated ${CMAKE_BINARY_DIR}/packaging)
set(_metainfo_id org.example.sorrelwick)

# The Debian changelog and the software-centre entry each list the releases; the newest must be
# this version, so a version change comes with its entries. The changelog's entry also gives the
# package's Debian revision (the "-1" of "0.1.0-1").
file(STRINGS ${_packaging}/debian/changelog _changelog_top LIMIT_COUNT 1)
if(NOT _changelog_top MATCHES "^sorrelwick \\(${PROJECT_VERSION}-([0-9]+)\\) ")
    message(FATAL_ERROR "packaging/debian/changelog does not start with version ${PROJECT_VERSION}-<revision>: "
                        "${_changelog_top}")
endif()
set(_debian_revision ${CMAKE_MATCH_1})
file(READ ${_packaging}/${_metainfo_id}.metainfo.xml.in _metainfo)
if(NOT _metainfo MATCHES "<releases>[ \n]*<release version=\"${PROJECT_VERSION}\" date=\"([0-9-]+)\"")
    message(FATAL_ERROR "the newest release in ${_metainfo_id}.metainfo.xml.in is not ${PROJECT_VERSION}")
endif()
set(_release_date ${CMAKE_MATCH_1})

configure_file(${_packaging}/${_metainfo_id}.metainfo.xml.in ${_generated}/${_metainfo_id}.metainfo.xml @ONLY)
configure_file(${_packaging}/debian/copyright.in ${_generated}/copyright @ONLY)

find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (package librsvg2-bin) renders the PNG icons; run scripts/deps.sh")
endif()

# Compressed as Debian wants them: maximum compression, no file name or time stamp inside.
add_custom_command(OUTPUT ${_generated}/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${_packaging}/debian/changelog > ${_generated}/changelog.Debian.gz
    DEPENDS ${_packaging}/debian/changelog
    COMMENT "Compressing the Debian changelog")
add_custom_command(OUTPUT ${_generated}/sorrelwick.1 ${_generated}/sorrelwick.1.gz
    COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DOUT=${_generated}/sorrelwick.1
            -DVERSION=${PROJECT_VERSION} -DDATE=${_release_date} -DGZIP=${GZIP_PROGRAM}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page from the README")
set(SORRELWICK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(_icons "")
foreach(_size IN LISTS SORRELWICK_ICON_SIZES)
    set(_png ${_generated}/icons/${_size}x${_size}/sorrelwick.png)
    add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated}/icons/${_size}x${_size}
        COMMAND ${RSVG_CONVERT} --width=${_size} --height=${_size} --output=${_png} ${_packaging}/sorrelwick.svg
        DEPENDS ${_packaging}/sorrelwick.svg
        VERBATIM)
    list(APPEND _icons ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
add_custom_target(sorrelwick_package_files ALL
    DEPENDS ${_generated}/changelog.Debian.gz ${_generated}/sorrelwick.1.gz ${_icons})

# The launcher runs the program by name only where the prefix's bin folder is on every PATH; in
# another prefix (~/.local, /opt/...) by its full path, which the desktop finds at once.
install(CODE "set(SORRELWICK_DESKTOP_SOURCE \"${_packaging}/sorrelwick.desktop\")
set(SORRELWICK_DESKTOP_WORK \"${_generated}\")
set(SORRELWICK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sorrelwick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The tray icon by name, for StatusNotifier hosts, which tint it for their panel.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sorrelwick-tray-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/status)

# Access to /dev/uinput and the touchpads for the logged-in user, and uinput loaded at boot. udev
# and systemd read these under /usr/lib (the package's prefix) and /etc, not under /usr/local.
set(SORRELWICK_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rule is installed")
set(SORRELWICK_MODULES_LOAD_DIR "lib/modules-load.d" CACHE STRING "Where the uinput load file is installed")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-sorrelwick.rules DESTINATION ${SORRELWICK_UDEV_RULES_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sorrelwick-uinput.conf
        DESTINATION ${SORRELWICK_MODULES_LOAD_DIR} RENAME sorrelwick.conf)

# The software-centre entry, the manual page, and the licence and history as Debian keeps them.
install(FILES ${_generated}/${_metainfo_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_generated}/sorrelwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_generated}/copyright ${_generated}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorrelwick)

set(CPACK_PACKAGE_NAME sorrelwick)
set(CPACK_PACKAGE_VENDOR "Sorrelwick")
set(CPACK_PACKAGE_CONTACT "${SORRELWICK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touchpad edges, corners and taps as controls")
# Short lines: the control file indents each by one blank and wants them within 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Sorrelwick turns the edges, corners and taps of a laptop touchpad into
controls: slides along the edges set the volume, the brightness and the
keyboard light, swipes and taps run media keys and actions, with an
on-screen level display and a glow at the screen edge.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SORRELWICK_WEBSITE}")
set(CPACK_PACKAGE_FILE_NAME "sorrelwick_${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${_debian_revision})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the program needs at run time without linking to it: Qt's X11 platform plugin, the symbol
# font of the overlays and xdg-open for links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-materialdesignicons-webfont, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglib2.0-bin, x11-xserver-utils")
# Our own postinst and postrm also keep CPack from adding ldconfig calls for the private module,
# which is opened by path and never looked up in the linker's cache.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_packaging}/debian/postinst ${_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
