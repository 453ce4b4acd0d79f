# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of the Qt-free layers includes a Qt header.
# cmake -DROOT=<folder holding the layers> [-DLAYERS=a;b] -P CheckNoQtIncludes.cmake
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()
if(NOT LAYERS)
    set(LAYERS core recogniser engine actions model overlays settings menu diagnostics app/services app/launch
        platform multitouch)
endif()

set(offenders "")
foreach(layer IN LISTS LAYERS)
    # A scan of what is on disk, so a header no target lists is checked too.
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hpp"
         "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.c")
    foreach(file IN LISTS files)
        if(file MATCHES "/platform/qt/")
            continue()
        endif()
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z0-9_]*[>/\"]|q[a-z0-9_]+\\.h[>\"])")
        foreach(line IN LISTS lines)
            list(APPEND offenders "${file}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Qt headers in the Qt-free layers:\n  ${text}")
endif()
message(STATUS "No Qt header below the user interface")
