# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source, build or script file does not name the project's licence.
# cmake -DROOT=<checkout> -P CheckLicenceLines.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

set(missing "")
foreach(folder src tests bench cmake scripts)
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
         "${ROOT}/${folder}/*.c" "${ROOT}/${folder}/CMakeLists.txt" "${ROOT}/${folder}/*.cmake"
         "${ROOT}/${folder}/*.sh")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines LIMIT_COUNT 3 REGEX "SPDX-License-Identifier: GPL-3\\.0-or-later")
        if(NOT lines)
            list(APPEND missing "${file}")
        endif()
    endforeach()
endforeach()

if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "No licence line (SPDX-License-Identifier: GPL-3.0-or-later) in:\n  ${text}")
endif()
message(STATUS "Every source, build and script file names its licence")
