# Installs the build into a fresh prefix and checks that the result is a desktop program: the
# executable, the multitouch module where the executable looks for it, the help page, a valid
# launcher and its icon, the udev rule and the uinput load file. With PACKAGE=ON it builds the Debian package instead and checks its
# contents and dependencies.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> [-DPACKAGE=ON] -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
foreach(_var BUILD WORK)
    if(NOT ${_var})
        message(FATAL_ERROR "${_var} is not set")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(_failures "")
macro(expect_file path)
    if(NOT EXISTS "${path}")
        string(APPEND _failures "missing: ${path}\n")
    endif()
endmacro()

if(PACKAGE)
    find_program(DPKG_DEB dpkg-deb REQUIRED)
    execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "cpack failed (${_rc}):\n${_out}")
    endif()
    file(GLOB _debs ${WORK}/*.deb)
    list(LENGTH _debs _count)
    if(NOT _count EQUAL 1)
        message(FATAL_ERROR "expected one .deb in ${WORK}, found ${_count}:\n${_out}")
    endif()
    execute_process(COMMAND ${DPKG_DEB} --contents ${_debs} OUTPUT_VARIABLE _contents COMMAND_ERROR_IS_FATAL ANY)
    foreach(_path ./usr/bin/sorrelwick ./usr/lib/sorrelwick/libsorrelwick-multitouch.so
                  ./usr/share/sorrelwick/help/permissions.html ./usr/share/applications/sorrelwick.desktop
                  ./usr/share/icons/hicolor/scalable/apps/sorrelwick.svg
                  ./usr/lib/udev/rules.d/70-sorrelwick.rules ./usr/lib/modules-load.d/sorrelwick.conf)
        string(FIND "${_contents}" " ${_path}\n" _at)
        if(_at EQUAL -1)
            string(APPEND _failures "not in the package: ${_path}\n")
        endif()
    endforeach()
    execute_process(COMMAND ${DPKG_DEB} --field ${_debs} Depends Maintainer Description
                    OUTPUT_VARIABLE _fields COMMAND_ERROR_IS_FATAL ANY)
    # Library dependencies come from the binaries themselves; the rest are named by the build.
    foreach(_dep libqt6widgets6 libpulse0 libevdev2 libc6 qt6-qpa-plugins fonts-materialdesignicons-webfont
                 xdg-utils)
        if(NOT _fields MATCHES "Depends:[^\n]*[ ,]${_dep}[ ,(\n]")
            string(APPEND _failures "the package does not depend on ${_dep}\n")
        endif()
    endforeach()
    if(NOT _fields MATCHES "Maintainer: [^\n]+" OR NOT _fields MATCHES "Description: [^\n]+")
        string(APPEND _failures "no maintainer or description:\n${_fields}\n")
    endif()
else()
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "cmake --install failed (${_rc}):\n${_out}")
    endif()
    set(_exe ${WORK}/bin/sorrelwick)
    expect_file(${_exe})
    # The executable opens the module by this path relative to its own folder.
    expect_file(${WORK}/bin/../lib/sorrelwick/libsorrelwick-multitouch.so)
    expect_file(${WORK}/share/sorrelwick/help/permissions.html)
    set(_desktop ${WORK}/share/applications/sorrelwick.desktop)
    expect_file(${_desktop})
    expect_file(${WORK}/share/icons/hicolor/scalable/apps/sorrelwick.svg)
    expect_file(${WORK}/share/icons/hicolor/scalable/status/sorrelwick-tray-symbolic.svg)
    # Access for the logged-in user: the udev rule and the uinput load file.
    expect_file(${WORK}/lib/udev/rules.d/70-sorrelwick.rules)
    expect_file(${WORK}/lib/modules-load.d/sorrelwick.conf)
    if(_failures)
        message(FATAL_ERROR "${_failures}")
    endif()

    file(STRINGS ${_desktop} _entry)
    foreach(_line "Type=Application" "Name=Sorrelwick" "Exec=sorrelwick" "Icon=sorrelwick" "Terminal=false"
                  "Categories=Utility;Settings;HardwareSettings;")
        if(NOT _line IN_LIST _entry)
            string(APPEND _failures "the launcher lacks ${_line}\n")
        endif()
    endforeach()
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(DESKTOP_FILE_VALIDATE)
        execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${_desktop}
                        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
        # Hints are advice (the launcher names two main categories on purpose); errors and warnings fail.
        if(NOT _rc EQUAL 0 OR _out MATCHES "(error|warning):")
            string(APPEND _failures "desktop-file-validate: ${_out}\n")
        endif()
    else()
        message(STATUS "desktop-file-validate not found: the launcher's syntax is not checked")
    endif()
    file(READ ${WORK}/share/icons/hicolor/scalable/apps/sorrelwick.svg _icon)
    if(NOT _icon MATCHES "<svg[^>]*viewBox=" OR NOT _icon MATCHES "</svg>[ \n]*$")
        string(APPEND _failures "the icon is not an SVG document with a viewBox\n")
    endif()

    # The installed copy runs on its own, away from the build tree.
    execute_process(COMMAND ${_exe} --selftest RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out
                    TIMEOUT 60)
    if(NOT _rc EQUAL 0)
        string(APPEND _failures "the installed sorrelwick --selftest failed (${_rc}):\n${_out}\n")
    endif()
endif()

if(_failures)
    message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "ok: ${WORK}")
