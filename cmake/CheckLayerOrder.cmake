# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a folder of the domain includes from a folder above it: the recogniser and its
# vocabulary sit below the actions and the settings model, and those below the orchestrator.
# cmake -DROOT=<folder holding the layers> -P CheckLayerOrder.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

# Each layer and the folders it may include from (its own always).
set(allowed_recogniser core)
set(allowed_actions core recogniser platform)
set(allowed_model core recogniser actions platform)

set(offenders "")
foreach(layer recogniser actions model)
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" folder "${line}")
            if(NOT folder STREQUAL layer AND NOT folder IN_LIST allowed_${layer})
                list(APPEND offenders "${file}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Includes from a layer above:\n  ${text}")
endif()
message(STATUS "The recogniser, the actions and the settings model include nothing above them")
