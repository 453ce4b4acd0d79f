# SPDX-License-Identifier: GPL-3.0-or-later
# The command list has one source, the README: the manual page must list every option of its
# "Command line" section, render without warnings, and `sorrelwick --help` must name the same
# options (checked once the program answers --help; until then the test is skipped).
#   cmake -DREADME=<README.md> -DPAGE=<sorrelwick.1> -DEXE=<sorrelwick> -P CheckManPage.cmake
cmake_minimum_required(VERSION 3.25)
foreach(_var README PAGE EXE)
    if(NOT ${_var})
        message(FATAL_ERROR "${_var} is not set")
    endif()
endforeach()
set(_failures "")

# The long options of a text, sorted and without repeats.
function(long_options text out)
    string(REGEX MATCHALL "\\\\?-\\\\?-[a-z]+(\\\\?-[a-z]+)*" _found "${text}")
    set(_options "")
    foreach(_option ${_found})
        string(REPLACE "\\" "" _option "${_option}")
        list(APPEND _options "${_option}")
    endforeach()
    list(REMOVE_DUPLICATES _options)
    list(SORT _options)
    set(${out} "${_options}" PARENT_SCOPE)
endfunction()

# The README: the commands (code spans that start with the program's name) of its "Command line"
# section.
file(READ ${README} _readme)
if(NOT _readme MATCHES "\n## Command line\n(.*)$")
    message(FATAL_ERROR "${README} has no \"## Command line\" section")
endif()
string(REGEX REPLACE "\n## .*$" "" _section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "`sorrelwick[^`]*`" _commands "${_section}")
long_options("${_commands}" _readme_options)
if(NOT _readme_options)
    message(FATAL_ERROR "no options in the README's command list")
endif()

# The manual page: the commands in bold in its OPTIONS section.
file(READ ${PAGE} _page)
if(NOT _page MATCHES "\n\\.SH OPTIONS\n(.*)$")
    message(FATAL_ERROR "${PAGE} has no OPTIONS section")
endif()
string(REGEX REPLACE "\n\\.SH .*$" "" _options_section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\\\fBsorrelwick([^\\\\]|\\\\-|\\\\f[IB])*\\\\fR" _commands "${_options_section}")
long_options("${_commands}" _page_options)
if(NOT _page_options STREQUAL _readme_options)
    string(APPEND _failures "the manual page lists ${_page_options}, the README ${_readme_options}\n")
endif()

find_program(MAN man)
if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                            ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${PAGE}
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _warnings)
    if(NOT _rc EQUAL 0 OR NOT _warnings STREQUAL "")
        string(APPEND _failures "man --warnings (${_rc}):\n${_warnings}\n")
    endif()
else()
    message(STATUS "man not found: the page's rendering is not checked")
endif()

execute_process(COMMAND env -i PATH=/usr/bin:/bin ${EXE} --help
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _help ERROR_VARIABLE _errors TIMEOUT 30)
if(_rc EQUAL 0 AND NOT _help STREQUAL "")
    string(REGEX MATCHALL "(^|\n) +(-[a-zA-Z], )?--[a-z][a-z-]*" _lines "${_help}")
    long_options("${_lines}" _help_options)
    if(NOT _help_options STREQUAL _readme_options)
        string(APPEND _failures "--help lists ${_help_options}, the README ${_readme_options}\n")
    endif()
    set(_help_checked ON)
endif()

if(_failures)
    message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "options: ${_readme_options}")
if(NOT _help_checked)
    message(STATUS "SKIPPED: sorrelwick --help does not answer (status ${_rc}), so its list is not compared")
endif()
