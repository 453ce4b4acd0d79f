# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the layer table: the rows of the folder map in docs/design-notes.md that name a folder of
# src/, in the table's order (bottom up), each ending in the folders it may include from.
#   | `src/<folder>/` | what it holds | its library | `<folder>`, `<folder>` or — |
# Sets <prefix>_folders to the folders in order and <prefix>_allows_<folder> to what each may
# include from.
function(sorrelwick_read_layer_table file prefix)
    file(READ "${file}" text)
    # Semicolons and brackets in the prose would split or glue CMake's lists.
    string(REGEX REPLACE "[][;]" " " text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(folders "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^\\| `src/([a-z0-9/]+)/` \\|.*\\|([^|]*)\\|[ \t]*$")
            continue()
        endif()
        set(folder "${CMAKE_MATCH_1}")
        string(REGEX MATCHALL "`[a-z0-9/]+`" named "${CMAKE_MATCH_2}")
        string(REPLACE "`" "" named "${named}")
        list(APPEND folders "${folder}")
        set(${prefix}_allows_${folder} "${named}" PARENT_SCOPE)
    endforeach()
    if(NOT folders)
        message(FATAL_ERROR "No layer table in ${file}")
    endif()
    set(${prefix}_folders "${folders}" PARENT_SCOPE)
endfunction()

# The row a source path (relative to src/, a folder or a file) falls in: the longest row that
# holds it; empty when none does.
function(sorrelwick_layer_of path prefix out)
    set(best "")
    foreach(folder IN LISTS ${prefix}_folders)
        string(LENGTH "${folder}" length)
        string(LENGTH "${best}" bestLength)
        if((path STREQUAL folder OR path MATCHES "^${folder}/") AND length GREATER bestLength)
            set(best "${folder}")
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()
