# The desktop's view of the program (launcher and icon) and the Debian package built from the same
# install rules as `cmake --install`.
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sorrelwick.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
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

set(CPACK_PACKAGE_NAME sorrelwick)
set(CPACK_PACKAGE_VENDOR "Sorrelwick")
set(CPACK_PACKAGE_CONTACT "Sorrelwick developers <sorrelwick@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touchpad edges, corners and taps as controls")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorrelwick turns the edges, corners and taps of a laptop touchpad into controls: slides along \
the edges set the volume, the brightness and the keyboard light, swipes and taps run media keys and \
actions, with an on-screen level display and a glow at the screen edge.")
set(CPACK_PACKAGE_FILE_NAME "sorrelwick_${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the program needs at run time without linking to it: Qt's X11 platform plugin, the symbol
# font of the overlays and xdg-open for links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-materialdesignicons-webfont, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglib2.0-bin, x11-xserver-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
