# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the manual page sorrelwick(1) from the README, so the command list has one source: the
# README's first paragraph is the description and its "Command line" section the options.
#   cmake -DREADME=<README.md> -DOUT=<sorrelwick.1> -DVERSION=<version> -DDATE=<yyyy-mm-dd>
#         [-DGZIP=<gzip>] -P ManPage.cmake
# With GZIP it also writes <OUT>.gz (maximum compression, no name or time stamp in it).
cmake_minimum_required(VERSION 3.25)
foreach(_var README OUT VERSION DATE)
    if(NOT ${_var})
        message(FATAL_ERROR "${_var} is not set")
    endif()
endforeach()

# CMake lists split at ";" and treat brackets specially; the text is carried with stand-ins for them.
string(ASCII 1 _semi)
string(ASCII 2 _open)
string(ASCII 3 _close)

# Roff for one line of Markdown: code spans bold (with <placeholders> in italics and minus signs
# for hyphens), **strong** bold, links as their text; backslashes and leading control characters
# escaped.
function(md_to_roff text out)
    string(REPLACE "\\" "\\e" text "${text}")
    set(result "")
    while(text MATCHES "^([^`]*)`([^`]*)`(.*)$")
        set(before "${CMAKE_MATCH_1}")
        set(code "${CMAKE_MATCH_2}")
        set(text "${CMAKE_MATCH_3}")
        string(REPLACE "-" "\\-" code "${code}")
        string(REGEX REPLACE "<([^>]+)>" "\\\\fI\\1\\\\fB" code "${code}")
        string(APPEND result "${before}\\fB${code}\\fR")
    endwhile()
    string(APPEND result "${text}")
    string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "\\\\fB\\1\\\\fR" result "${result}")
    string(REGEX REPLACE "${_open}([^${_close}]*)${_close}\\([^)]*\\)" "\\1" result "${result}")
    if(result MATCHES "^[.']")
        set(result "\\&${result}")
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ ${README} _readme)
string(REPLACE ";" "${_semi}" _readme "${_readme}")
string(REPLACE "[" "${_open}" _readme "${_readme}")
string(REPLACE "]" "${_close}" _readme "${_readme}")
string(REPLACE "\n" ";" _lines "${_readme}")

# Blocks of the parts we use: paragraphs joined into one line, list items likewise, each marked.
set(_intro "")
set(_blocks "")
set(_state title)
set(_current "")
macro(flush_block)
    if(NOT _current STREQUAL "")
        list(APPEND _blocks "${_current}")
    endif()
    set(_current "")
endmacro()
foreach(_line IN LISTS _lines)
    if(_state STREQUAL "title")
        if(_line MATCHES "^# ")
            set(_state intro)
        endif()
    elseif(_state STREQUAL "intro")
        if(_line STREQUAL "" AND NOT _intro STREQUAL "")
            set(_state seek)
        elseif(NOT _line STREQUAL "")
            string(STRIP "${_intro} ${_line}" _intro)
        endif()
    elseif(_state STREQUAL "seek")
        if(_line STREQUAL "## Command line")
            set(_state commands)
        endif()
    elseif(_state STREQUAL "commands")
        if(_line MATCHES "^#")
            break()
        elseif(_line STREQUAL "")
            flush_block()
        elseif(_line MATCHES "^- (.*)$")
            flush_block()
            set(_current "item:${CMAKE_MATCH_1}")
        elseif(_current STREQUAL "")
            set(_current "para:${_line}")
        else()
            string(STRIP "${_line}" _line)
            string(APPEND _current " ${_line}")
        endif()
    endif()
endforeach()
flush_block()
if(_intro STREQUAL "" OR _blocks STREQUAL "")
    message(FATAL_ERROR "${README} has no first paragraph or no \"## Command line\" section")
endif()

md_to_roff("${_intro}" _description)
string(CONCAT _page
    ".TH SORRELWICK 1 \"${DATE}\" \"Sorrelwick ${VERSION}\" \"User Commands\"\n"
    ".SH NAME\n"
    "sorrelwick \\- touchpad edges, corners and taps as controls\n"
    ".SH SYNOPSIS\n"
    ".B sorrelwick\n"
    ".RI [ option ]\n"
    ".SH DESCRIPTION\n"
    "${_description}\n"
    ".SH OPTIONS\n")
foreach(_block IN LISTS _blocks)
    if(_block MATCHES "^item:(.*)$")
        set(_item "${CMAKE_MATCH_1}")
        # The item's leading code span is the command it describes; the rest is the description.
        if(_item MATCHES "^(`[^`]+`[^ ]*) (.*)$")
            md_to_roff("${CMAKE_MATCH_1}" _tag)
            set(_rest "${CMAKE_MATCH_2}")
            string(SUBSTRING "${_rest}" 0 1 _first)
            string(SUBSTRING "${_rest}" 1 -1 _tail)
            string(TOUPPER "${_first}" _first)
            md_to_roff("${_first}${_tail}" _text)
            string(APPEND _page ".TP\n${_tag}\n${_text}\n")
        else()
            md_to_roff("${_item}" _text)
            string(APPEND _page ".IP \\(bu 2\n${_text}\n")
        endif()
    else()
        string(REGEX REPLACE "^para:" "" _para "${_block}")
        md_to_roff("${_para}" _text)
        string(APPEND _page ".PP\n${_text}\n")
    endif()
endforeach()
string(CONCAT _page "${_page}"
    ".SH FILES\n"
    ".TP\n"
    ".I $XDG_CONFIG_HOME/Sorrelwick/settings.json\n"
    "The settings (\\fI~/.config/Sorrelwick/settings.json\\fR when \\fBXDG_CONFIG_HOME\\fR is not set).\n"
    ".TP\n"
    ".I $XDG_CONFIG_HOME/autostart/sorrelwick.desktop\n"
    "Written while \"Open at login\" is on.\n"
    ".TP\n"
    ".I /usr/lib/udev/rules.d/70-sorrelwick.rules\n"
    "Gives whoever is logged in at the machine the touchpads and \\fI/dev/uinput\\fR.\n"
    ".TP\n"
    ".I /usr/lib/modules-load.d/sorrelwick.conf\n"
    "Loads \\fBuinput\\fR at every start.\n"
    ".SH SEE ALSO\n"
    ".BR udevadm (8),\n"
    ".BR modules-load.d (5)\n")

string(REPLACE "${_semi}" ";" _page "${_page}")
string(REPLACE "${_open}" "[" _page "${_page}")
string(REPLACE "${_close}" "]" _page "${_page}")
file(WRITE ${OUT} "${_page}")

if(GZIP)
    execute_process(COMMAND ${GZIP} -9n -c INPUT_FILE ${OUT} OUTPUT_FILE ${OUT}.gz COMMAND_ERROR_IS_FATAL ANY)
endif()
