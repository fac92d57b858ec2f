# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune
# Writes a program's resource id header from its resource sources, so that the
# code and the tests name an id where the resources define it:
#
#   cmake -DPROGRAM=<name> -DOUTPUT=<header> -DENGLISH=<a.rc;b.rc> [-DFRENCH=<fr/a.rc;...>]
#         [-DBITMAPS=<bitmaps/3020-folder-and-picture.png;...>] [-DICONS=<icons/...>]
#         [-DINCLUDES=<CommonResourceIds.h;...>] [-DINHERITED=<the parts' .rc and .png files>]
#         -P GenerateResourceIds.cmake
#
# An id is named where an English text resource defines it, as NAME=number in
# place of the number (string table entries, MENU and DIALOG ids, ITEM ids,
# control ids):
#   EDIT IDC_MINUTES=2033 "" 152 36 36 14 NUMBER
# An image is named by its file name: bitmaps/3020-folder-and-picture.png is
# IDB_FOLDER_AND_PICTURE, icons/4015-layout.png is IDI_LAYOUT.
# Every name becomes `inline constexpr int NAME = number;`. One name may be
# written in several places (a control every dialog has), always with the same
# number; a name given two numbers stops the build, naming both places. The
# French files may keep bare numbers; a name written there must be an English
# one with the same number. The header is rewritten only when it changes.
#
# A module also holds parts of the libraries below the program (the class
# library's texts and button bitmaps, the engine's texts), whose names their own
# headers hold: the INHERITED files are every file of those parts (texts, and
# images in bitmaps/ or icons/). Their names are checked like the others (a
# program may not give one another number) but not written again, also where
# the program replaces the part's text or image with its own; the header
# includes the INCLUDES in their place, so code that names both a library's id
# and the program's own sees each name once.
cmake_minimum_required(VERSION 3.25)

foreach(_required PROGRAM OUTPUT ENGLISH)
  if(NOT DEFINED ${_required})
    message(FATAL_ERROR "GenerateResourceIds.cmake: -D${_required}=... is required")
  endif()
endforeach()

set(_names "")
set(_inherited_names "")

# Notes NAME = number found at `where`; with `check_only` the name must already
# be known with that number (the French files).
function(_note_id name number where check_only)
  math(EXPR _value "${number}")
  if(_inherited)
    set(_inherited_names ${_inherited_names} ${name} PARENT_SCOPE)
  endif()
  if(DEFINED _id_${name})
    if(NOT _id_${name} EQUAL _value)
      message(FATAL_ERROR "${PROGRAM} resource ids: ${name} is ${_id_${name}} in ${_at_${name}} "
                          "and ${_value} in ${where}; one name stands for one id")
    endif()
  elseif(check_only)
    message(FATAL_ERROR "${PROGRAM} resource ids: ${name}=${_value} in ${where} is not an id the English "
                        "resources name; the translations keep the English names")
  else()
    set(_id_${name} "${_value}" PARENT_SCOPE)
    set(_at_${name} "${where}" PARENT_SCOPE)
    set(_names ${_names} ${name} PARENT_SCOPE)
  endif()
endfunction()

# The NAME=number tokens of one text resource. Ids come before the quoted text
# on their line, so only that part is read (the texts may hold anything).
function(_read_text_ids file check_only)
  get_filename_component(_dir "${file}" DIRECTORY)
  get_filename_component(_dir "${_dir}" NAME)
  get_filename_component(_shown "${file}" NAME)
  if(check_only)
    set(_shown "${_dir}/${_shown}")
  endif()
  file(READ "${file}" _text)
  # One list item per line: the characters CMake lists treat specially go
  # first (none of them can be part of an id).
  foreach(_special "[" "]" ";" "\\" "\r")
    string(REPLACE "${_special}" " " _text "${_text}")
  endforeach()
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    string(FIND "${_line}" "\"" _cut)
    if(_cut GREATER_EQUAL 0)
      string(SUBSTRING "${_line}" 0 ${_cut} _line)
    endif()
    foreach(_comment "#" "//")
      string(FIND "${_line}" "${_comment}" _cut)
      if(_cut GREATER_EQUAL 0)
        string(SUBSTRING "${_line}" 0 ${_cut} _line)
      endif()
    endforeach()
    if(NOT _line MATCHES "=" OR _line MATCHES "^[ \t]*(STYLE|CAPTION|FONT)[ \t]")
      continue()
    endif()
    string(REGEX REPLACE "[ \t,{}]+" ";" _tokens "${_line}")
    foreach(_token IN LISTS _tokens)
      if(NOT _token MATCHES "=")
        continue()
      endif()
      if(NOT _token MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(-?[0-9]+|0[xX][0-9A-Fa-f]+)$")
        message(FATAL_ERROR "${PROGRAM} resource ids: '${_token}' in ${_shown}:${_number} "
                            "is not NAME=number (a C++ name, then the id)")
      endif()
      _note_id("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${_shown}:${_number}" ${check_only})
    endforeach()
  endforeach()
  foreach(_name IN LISTS _names)
    set(_id_${_name} "${_id_${_name}}" PARENT_SCOPE)
    set(_at_${_name} "${_at_${_name}}" PARENT_SCOPE)
  endforeach()
  set(_names ${_names} PARENT_SCOPE)
  set(_inherited_names ${_inherited_names} PARENT_SCOPE)
endfunction()

# An image's name from its file name; nothing for an image without one.
function(_note_image file prefix)
  get_filename_component(_shown "${file}" NAME)
  if(NOT _shown MATCHES "^([0-9]+)-([A-Za-z0-9_-]+)\\.png$")
    return() # an image without a name, or one the module does not read by name
  endif()
  set(_value "${CMAKE_MATCH_1}")
  string(TOUPPER "${CMAKE_MATCH_2}" _name)
  string(REPLACE "-" "_" _name "${prefix}${_name}")
  _note_id("${_name}" "${_value}" "${_shown}" FALSE)
  set(_id_${_name} "${_id_${_name}}" PARENT_SCOPE)
  set(_at_${_name} "${_at_${_name}}" PARENT_SCOPE)
  set(_names ${_names} PARENT_SCOPE)
  set(_inherited_names ${_inherited_names} PARENT_SCOPE)
endfunction()

# The libraries' parts first: every name their headers hold.
set(_inherited TRUE)
foreach(_file IN LISTS INHERITED)
  get_filename_component(_folder "${_file}" DIRECTORY)
  get_filename_component(_folder "${_folder}" NAME)
  if(NOT _file MATCHES "\\.png$")
    _read_text_ids("${_file}" FALSE)
  elseif(_folder STREQUAL "icons")
    _note_image("${_file}" IDI_)
  else()
    _note_image("${_file}" IDB_)
  endif()
endforeach()

set(_inherited FALSE)
foreach(_file IN LISTS ENGLISH)
  _read_text_ids("${_file}" FALSE)
endforeach()
foreach(_file IN LISTS BITMAPS)
  _note_image("${_file}" IDB_)
endforeach()
foreach(_file IN LISTS ICONS)
  _note_image("${_file}" IDI_)
endforeach()

foreach(_file IN LISTS FRENCH)
  _read_text_ids("${_file}" TRUE)
endforeach()

set(_header "// The resource ids of ${PROGRAM}, named where its English resources define them\n")
string(APPEND _header "// (NAME=number in the .rc files; images by file name).\n")
string(APPEND _header "// Generated by platform/resources/tools/GenerateResourceIds.cmake; do not edit.\n")
string(APPEND _header "#pragma once\n\n")
if(INCLUDES)
  foreach(_include IN LISTS INCLUDES)
    string(APPEND _header "#include \"${_include}\"\n")
  endforeach()
  string(APPEND _header "\n")
endif()
list(REMOVE_DUPLICATES _names)
if(_inherited_names)
  list(REMOVE_ITEM _names ${_inherited_names})
endif()
list(SORT _names)
foreach(_name IN LISTS _names)
  string(APPEND _header "inline constexpr int ${_name} = ${_id_${_name}};\n")
endforeach()

set(_current "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _current)
endif()
if(NOT _current STREQUAL _header)
  file(WRITE "${OUTPUT}" "${_header}")
endif()
