# SPDX-License-Identifier: GPL-3.0-or-later
# Plants into FOLDER, in a scratch tree, an include its row of the layer table does not allow (from
# the highest row above it, or for the top rows the highest it may not name), and fails unless the
# layer check refuses exactly that include.
# cmake -DFOLDER=<row> -DWORK=<scratch folder> -DTABLE=<file with the table> -DCHECK=<CheckLayerOrder.cmake> -P PlantInclude.cmake
cmake_minimum_required(VERSION 3.25)
foreach(setting FOLDER WORK TABLE CHECK)
    if(NOT ${setting})
        message(FATAL_ERROR "${setting} is not set")
    endif()
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerTable.cmake")
sorrelwick_read_layer_table("${TABLE}" layer)
if(NOT FOLDER IN_LIST layer_folders)
    message(FATAL_ERROR "${FOLDER} has no row in ${TABLE}")
endif()

set(from "")
set(seen OFF)
foreach(folder IN LISTS layer_folders)
    if(folder STREQUAL FOLDER)
        set(seen ON)
    elseif(NOT folder IN_LIST layer_allows_${FOLDER} AND (seen OR NOT from OR NOT fromAbove))
        set(from "${folder}")
        set(fromAbove ${seen})
    endif()
endforeach()
if(NOT from)
    message(FATAL_ERROR "${FOLDER} may include from every other folder: nothing to plant")
endif()

set(planted "#include \"${from}/Planted.h\"")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/${FOLDER}/Planted.h" "#pragma once\n\n${planted}\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -DTABLE=${TABLE} -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "${WORK}/${FOLDER}/Planted.h: ${planted}" at)
if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "The layer check let ${FOLDER}/Planted.h: ${planted} through:\n${out}${err}")
endif()
message(STATUS "The layer check refuses ${FOLDER}/Planted.h: ${planted}")
