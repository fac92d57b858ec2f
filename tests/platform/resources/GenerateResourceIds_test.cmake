# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune
# The id header generator on small resource sources, each named after its trap:
#   cmake -DSCRIPT=<GenerateResourceIds.cmake> -DWORK=<scratch folder> -P GenerateResourceIds_test.cmake
# It writes every name once with its number, leaves the names of a library's
# part to that part's header (which it includes), and it stops with both places
# named when one name is given two numbers.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/fr" "${WORK}/icons")
file(WRITE "${WORK}/dialog.rc" "// IDC_COMMENT=1 is no definition\n"
                               "DIALOG IDD_SCHEDULE=1024 0 0 389 130 {\n"
                               "  CAPTION \"Schedule IDS_IN_TEXT=3\"\n"
                               "  EDIT IDC_MINUTES=2033 \"\" 152 36 36 14 NUMBER\n"
                               "  PUSHBUTTON IDC_HELP_BUTTON=2026 \"Help\" 7 109 60 14 BITMAP:3009\n"
                               "  CUSTOM Frame IDC_FRAME=0x7F0 \"\" 1 2 3 4\n"
                               "}\n")
file(WRITE "${WORK}/strings.rc" "STRINGTABLE {\n"
                                "  IDS_PAGE=5063 \"a;b [c] \\\\ IDS_NOT=4 // http://x\"\n"
                                "  5064 \"bare\"\n"
                                "}\n"
                                "DIALOG 1025 0 0 10 10 {\n"
                                "  PUSHBUTTON IDC_HELP_BUTTON=2026 \"Help\" 7 109 60 14\n"
                                "}\n")
file(WRITE "${WORK}/one-name-two-numbers.rc" "STRINGTABLE {\n  IDC_MINUTES=2034 \"x\"\n}\n")
file(WRITE "${WORK}/not-a-name.rc" "MENU 1 {\n  ITEM ID-OPEN=32 \"x\"\n}\n")
file(WRITE "${WORK}/fr/agrees.rc" "STRINGTABLE {\n  IDS_PAGE=5063 \"p\"\n  5064 \"nu\"\n}\n")
file(WRITE "${WORK}/fr/other-number.rc" "STRINGTABLE {\n  IDS_PAGE=5064 \"p\"\n}\n")
file(WRITE "${WORK}/fr/unknown-name.rc" "STRINGTABLE {\n  IDS_FRENCH_ONLY=5070 \"p\"\n}\n")
file(WRITE "${WORK}/library.rc" "STRINGTABLE {\n  IDS_PARSE_INT=61712 \"Please enter an integer.\"\n}\n")
file(WRITE "${WORK}/replaces-library.rc" "STRINGTABLE {\n  IDS_PARSE_INT=61712 \"A whole number, please.\"\n"
                                         "  IDS_OWN=5001 \"own\"\n}\n")
file(WRITE "${WORK}/renumbers-library.rc" "STRINGTABLE {\n  IDS_PARSE_INT=61713 \"x\"\n}\n")
file(WRITE "${WORK}/icons/4016-schedule.png" "")
file(WRITE "${WORK}/icons/4017.png" "")

# Runs the generator on ENGLISH/FRENCH (names in WORK) and ICONS; sets
# `result` (the exit code), `output` (its messages) and `header`.
function(generate)
  cmake_parse_arguments(G "" "" "ENGLISH;FRENCH;ICONS;INHERITED;INCLUDES" ${ARGN})
  list(TRANSFORM G_ENGLISH PREPEND "${WORK}/")
  list(TRANSFORM G_FRENCH PREPEND "${WORK}/")
  list(TRANSFORM G_ICONS PREPEND "${WORK}/")
  list(TRANSFORM G_INHERITED PREPEND "${WORK}/")
  file(REMOVE "${WORK}/SampleResourceIds.h")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=Sample "-DOUTPUT=${WORK}/SampleResourceIds.h" "-DENGLISH=${G_ENGLISH}"
            "-DFRENCH=${G_FRENCH}" "-DICONS=${G_ICONS}" "-DINHERITED=${G_INHERITED}" "-DINCLUDES=${G_INCLUDES}"
            -P "${SCRIPT}"
    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  set(_header "")
  if(EXISTS "${WORK}/SampleResourceIds.h")
    file(READ "${WORK}/SampleResourceIds.h" _header)
  endif()
  set(result "${_result}" PARENT_SCOPE)
  set(output "${_output}" PARENT_SCOPE)
  set(header "${_header}" PARENT_SCOPE)
endfunction()

set(failures "")

# Every name once, by name, with its number (a hex number in decimal); what
# stands in comments and texts names nothing.
generate(ENGLISH dialog.rc strings.rc FRENCH fr/agrees.rc ICONS icons/4016-schedule.png icons/4017.png)
set(expected "#pragma once

inline constexpr int IDC_FRAME = 2032;
inline constexpr int IDC_HELP_BUTTON = 2026;
inline constexpr int IDC_MINUTES = 2033;
inline constexpr int IDD_SCHEDULE = 1024;
inline constexpr int IDI_SCHEDULE = 4016;
inline constexpr int IDS_PAGE = 5063;
")
string(FIND "${header}" "${expected}" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  list(APPEND failures "the well-formed sources gave (${result}) ${output}\n${header}")
endif()

# A library's part: its names stay in its own header, included here, also
# where the program replaces the text with the same id.
generate(ENGLISH library.rc replaces-library.rc INHERITED library.rc INCLUDES LibraryResourceIds.h)
set(expected "#pragma once

#include \"LibraryResourceIds.h\"

inline constexpr int IDS_OWN = 5001;
")
string(FIND "${header}" "${expected}" at)
string(FIND "${header}" "IDS_PARSE_INT" again)
if(NOT result EQUAL 0 OR at EQUAL -1 OR NOT again EQUAL -1)
  list(APPEND failures "the library's part gave (${result}) ${output}\n${header}")
endif()

# Generated, then a failing run: the error message must name both places.
foreach(case
    "dialog.rc|one-name-two-numbers.rc||IDC_MINUTES is 2033 in dialog.rc:4 and 2034 in one-name-two-numbers.rc:2"
    "not-a-name.rc|||'ID-OPEN=32' in not-a-name.rc:2 is not NAME=number"
    "strings.rc||fr/other-number.rc|IDS_PAGE is 5063 in strings.rc:2 and 5064 in fr/other-number.rc:2"
    "strings.rc||fr/unknown-name.rc|IDS_FRENCH_ONLY=5070 in fr/unknown-name.rc:2 is not an id the English"
    "library.rc|renumbers-library.rc||IDS_PARSE_INT is 61712 in library.rc:2 and 61713 in renumbers-library.rc:2")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 first)
  list(GET parts 1 second)
  list(GET parts 2 french)
  list(GET parts 3 message)
  generate(ENGLISH ${first} ${second} FRENCH ${french})
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  string(FIND "${flat}" "${message}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR NOT header STREQUAL "")
    list(APPEND failures "expected the build to stop with \"${message}\"; got (${result}) ${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
