# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune

# orvela_add_library(NAME name SOURCES file... [DEPS target...] [PRIVATE_DEPS target...])
# One library per folder, made of the .cpp and .h files that the folder's
# CMakeLists.txt lists (a new file is added to that list). Includes are written
# from the top of the tree: #include "platform/core/Locations.h". The test
# doubles of the platform's edges live with the tests, in tests/mock (the
# test-only library platform_fakes).
function(orvela_add_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT L_SOURCES)
    message(FATAL_ERROR "orvela_add_library(${L_NAME}): SOURCES is required")
  endif()
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
endfunction()
