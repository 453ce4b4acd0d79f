# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the launcher at install time, when the prefix is known: it runs `sorrelwick` by name
# when the prefix's bin folder is a system folder on every user's PATH, else by its full path (a
# launcher in ~/.local/share/applications must work before ~/.local/bin is on PATH, which happens
# only at the next login, and /opt/... never is).
# Set by the install rule: SORRELWICK_DESKTOP_SOURCE, SORRELWICK_DESKTOP_WORK, SORRELWICK_DATADIR.

cmake_path(SET _bin NORMALIZE "${CMAKE_INSTALL_PREFIX}/bin")
string(REGEX REPLACE "(.)/$" "\\1" _bin "${_bin}")
if(_bin MATCHES "^(/usr/bin|/usr/local/bin|/bin)$")
    set(_exec sorrelwick)
else()
    set(_exec "${_bin}/sorrelwick")
    string(ASCII 1 _first_control)
    string(ASCII 31 _last_control)
    string(ASCII 127 _delete)
    if(_exec MATCHES "[${_first_control}-${_last_control}${_delete}]")
        message(FATAL_ERROR "a launcher cannot run a program under ${_bin}: it holds a control character")
    endif()
    # Quoted when it holds a reserved character, with ", `, $ and \ escaped inside the quotes;
    # then backslashes doubled and "%" written "%%" as any value of Exec.
    if(_exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" _exec "${_exec}")
        set(_exec "\"${_exec}\"")
    endif()
    string(REPLACE "\\" "\\\\" _exec "${_exec}")
    string(REPLACE "%" "%%" _exec "${_exec}")
endif()

file(READ "${SORRELWICK_DESKTOP_SOURCE}" _entry)
string(REGEX MATCH "\nExec=[^\n]*" _line "${_entry}")
string(REPLACE "${_line}" "\nExec=${_exec}" _entry "${_entry}")

# One scratch file per destination, so installs into different prefixes can run at once.
string(MD5 _key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_scratch "${SORRELWICK_DESKTOP_WORK}/sorrelwick-${_key}.desktop")
file(WRITE "${_scratch}" "${_entry}")
if(IS_ABSOLUTE "${SORRELWICK_DATADIR}")
    set(_applications "${SORRELWICK_DATADIR}/applications")
else()
    set(_applications "${CMAKE_INSTALL_PREFIX}/${SORRELWICK_DATADIR}/applications")
endif()
cmake_path(NORMAL_PATH _applications)
file(INSTALL DESTINATION "${_applications}" TYPE FILE FILES "${_scratch}" RENAME sorrelwick.desktop)
