# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks that the result is a desktop program: the
# executable, the multitouch module where the executable looks for it, the help page, a valid
# launcher that finds the program in any prefix, its icons, the software-centre entry, the manual
# page, the udev rule and the uinput load file. With PACKAGE=ON it builds the Debian package
# instead and checks its contents, dependencies and maintainer scripts.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DSOURCE=<source dir> "-DICON_SIZES=16;22;..."
#         -DMAINTAINER=<maintainer> [-DPACKAGE=ON] -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
foreach(_var BUILD WORK SOURCE ICON_SIZES MAINTAINER)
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
    set(_paths ./usr/bin/sorrelwick ./usr/lib/sorrelwick/libsorrelwick-multitouch.so
               ./usr/share/sorrelwick/help/permissions.html ./usr/share/applications/sorrelwick.desktop
               ./usr/share/icons/hicolor/scalable/apps/sorrelwick.svg
               ./usr/share/metainfo/org.example.sorrelwick.metainfo.xml ./usr/share/man/man1/sorrelwick.1.gz
               ./usr/share/doc/sorrelwick/copyright ./usr/share/doc/sorrelwick/changelog.Debian.gz
               ./usr/lib/udev/rules.d/70-sorrelwick.rules ./usr/lib/modules-load.d/sorrelwick.conf)
    foreach(_size ${ICON_SIZES})
        list(APPEND _paths ./usr/share/icons/hicolor/${_size}x${_size}/apps/sorrelwick.png)
    endforeach()
    foreach(_path ${_paths})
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
    string(FIND "${_fields}" "Maintainer: ${MAINTAINER}\n" _at)
    if(_at EQUAL -1 OR NOT _fields MATCHES "Description: [^\n]+")
        string(APPEND _failures "the maintainer is not ${MAINTAINER}, or there is no description:\n${_fields}\n")
    endif()

    # A system prefix: the launcher runs the program by name.
    execute_process(COMMAND ${DPKG_DEB} --extract ${_debs} ${WORK}/root COMMAND_ERROR_IS_FATAL ANY)
    file(STRINGS ${WORK}/root/usr/share/applications/sorrelwick.desktop _entry)
    if(NOT "Exec=sorrelwick" IN_LIST _entry)
        string(APPEND _failures "the packaged launcher does not run sorrelwick by name: ${_entry}\n")
    endif()

    # Our maintainer scripts, and no ldconfig: the private module is opened by path.
    execute_process(COMMAND ${DPKG_DEB} --control ${_debs} ${WORK}/control COMMAND_ERROR_IS_FATAL ANY)
    foreach(_script postinst postrm)
        if(NOT EXISTS ${WORK}/control/${_script})
            string(APPEND _failures "the package has no ${_script}\n")
            continue()
        endif()
        file(READ ${WORK}/control/${_script} _text)
        file(READ ${SOURCE}/packaging/debian/${_script} _ours)
        if(NOT _text STREQUAL _ours)
            string(APPEND _failures "the package's ${_script} is not packaging/debian/${_script}\n")
        endif()
        execute_process(COMMAND test -x ${WORK}/control/${_script} RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            string(APPEND _failures "the package's ${_script} is not executable\n")
        endif()
    endforeach()
    file(GLOB _control_files ${WORK}/control/*)
    foreach(_file ${_control_files})
        file(READ ${_file} _text)
        if(_text MATCHES "ldconfig")
            string(APPEND _failures "${_file} calls ldconfig\n")
        endif()
    endforeach()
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
    # The icon at the usual sizes, the software-centre entry and the manual page.
    foreach(_size ${ICON_SIZES})
        set(_png ${WORK}/share/icons/hicolor/${_size}x${_size}/apps/sorrelwick.png)
        expect_file(${_png})
        if(EXISTS ${_png})
            # The PNG signature, then the IHDR chunk with width and height as 32-bit big-endian numbers.
            file(READ ${_png} _head LIMIT 24 HEX)
            math(EXPR _hex "${_size}" OUTPUT_FORMAT HEXADECIMAL)
            string(REGEX REPLACE "^0x" "" _hex "${_hex}")
            string(LENGTH "${_hex}" _len)
            math(EXPR _pad "8 - ${_len}")
            string(REPEAT "0" ${_pad} _zeros)
            set(_dimension "${_zeros}${_hex}")
            if(NOT _head STREQUAL "89504e470d0a1a0a0000000d49484452${_dimension}${_dimension}")
                string(APPEND _failures "${_png} is not a ${_size}x${_size} PNG image (${_head})\n")
            endif()
        endif()
    endforeach()
    expect_file(${WORK}/share/metainfo/org.example.sorrelwick.metainfo.xml)
    expect_file(${WORK}/share/man/man1/sorrelwick.1.gz)
    if(_failures)
        message(FATAL_ERROR "${_failures}")
    endif()

    file(STRINGS ${_desktop} _entry)
    # Outside the system's bin folders the launcher names the program by its full path, so the
    # desktop finds it before the prefix's bin folder is on PATH.
    foreach(_line "Type=Application" "Name=Sorrelwick" "Exec=${WORK}/bin/sorrelwick" "Icon=sorrelwick"
                  "Terminal=false" "Categories=Settings;HardwareSettings;")
        if(NOT _line IN_LIST _entry)
            string(APPEND _failures "the launcher lacks ${_line}\n")
        endif()
    endforeach()
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(DESKTOP_FILE_VALIDATE)
        execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${_desktop}
                        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
        # Hints too: one main category, nothing to advise.
        if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "")
            string(APPEND _failures "desktop-file-validate: ${_out}\n")
        endif()
    else()
        message(STATUS "desktop-file-validate not found: the launcher's syntax is not checked")
    endif()
    # The launcher as other prefixes get it: by name in the system's bin folders, else by a full
    # path quoted and escaped as the format wants.
    # (CMake itself cannot install under a path with a backslash.)
    set(_odd "/opt/a b/it's \"q\" $x `y` %d")
    foreach(_case "/usr|sorrelwick" "/usr/local/|sorrelwick" "/|sorrelwick" "/opt/sorrelwick|/opt/sorrelwick/bin/sorrelwick"
                  "${_odd}|\"/opt/a b/it's \\\\\"q\\\\\" \\\\$x \\\\`y\\\\` %%d/bin/sorrelwick\"")
        string(REGEX MATCH "^([^|]*)[|](.*)$" _ignored "${_case}")
        set(_prefix "${CMAKE_MATCH_1}")
        set(_want "Exec=${CMAKE_MATCH_2}")
        file(REMOVE_RECURSE ${WORK}/launcher)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK}/launcher
                                ${CMAKE_COMMAND} "-DCMAKE_INSTALL_PREFIX=${_prefix}"
                                -DSORRELWICK_DESKTOP_SOURCE=${SOURCE}/packaging/sorrelwick.desktop
                                -DSORRELWICK_DESKTOP_WORK=${WORK} -DSORRELWICK_DATADIR=share
                                -P ${SOURCE}/cmake/InstallDesktopEntry.cmake
                        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
        file(GLOB_RECURSE _made ${WORK}/launcher/*.desktop)
        if(NOT _rc EQUAL 0 OR NOT _made MATCHES "/share/applications/sorrelwick.desktop$")
            string(APPEND _failures "no launcher for the prefix ${_prefix}: ${_out}\n")
            continue()
        endif()
        file(STRINGS ${_made} _lines REGEX "^Exec=")
        if(NOT _lines STREQUAL _want)
            string(APPEND _failures "prefix ${_prefix}: ${_lines} instead of ${_want}\n")
        endif()
        if(DESKTOP_FILE_VALIDATE)
            execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${_made} OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
            if(NOT _out STREQUAL "")
                string(APPEND _failures "prefix ${_prefix}: desktop-file-validate: ${_out}\n")
            endif()
        endif()
    endforeach()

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
