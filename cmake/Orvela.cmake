# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune

# orvela_add_library(NAME name [DEPS target...] [PRIVATE_DEPS target...])
# One library per folder, made of every .cpp and .h in that folder (new files
# are picked up by the next build). Includes are written from the top of the
# tree: #include "platform/core/Locations.h". The test doubles of the
# platform's edges (platform/*/Fake*.cpp, Fake*.h) are left out: they go into
# the test-only library platform_fakes (platform/CMakeLists.txt).
function(orvela_add_library)
  cmake_parse_arguments(L "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/platform/(core|image|resources|system)$")
    list(FILTER _sources EXCLUDE REGEX "/Fake[^/]*$")
    list(FILTER _headers EXCLUDE REGEX "/Fake[^/]*$")
  endif()
  if(_sources)
    add_library(${L_NAME} STATIC ${_sources} ${_headers})
    target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  else()
    # Nothing built here yet: an interface target keeps the names valid.
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS})
  endif()
endfunction()
