# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune

# Two independent sets of compiler flags, each one option (set in the top
# CMakeLists.txt before this file is included):
#
# ORVELA_HARDEN: the programs hardened as Debian hardens its packages. The
#   flags come from dpkg-buildflags (with every hardening feature asked for):
#   stack protector, format checks, _FORTIFY_SOURCE, full RELRO (-z relro
#   -z now); every target is position independent, so the programs are PIE;
#   control-flow protection (-fcf-protection on x86) and stack clash
#   protection are added where the compiler has them, as newer Debian
#   releases do by default. dpkg-buildflags' -g, -O and file-prefix flags
#   are left out: the build type chooses those. Without dpkg-buildflags the
#   same list is used.
#
# ORVELA_CHECKED: the standard library's assertions (-D_GLIBCXX_ASSERTIONS:
#   an index out of range in std::vector, std::array or std::span aborts on
#   the spot, naming it) and _FORTIFY_SOURCE=3 (the C library checks the
#   sizes of copies into objects whose size is known at run time). For the
#   tests, the fuzz and the sanitizer builds. _FORTIFY_SOURCE needs an
#   optimised build, and is left out of a sanitizer build where it hides
#   findings: the fortified copies (__memcpy_chk and friends) are not seen
#   by ThreadSanitizer, nor by clang's AddressSanitizer (a heap over-read by
#   memcpy then goes unreported); GCC's AddressSanitizer still checks them.

include(CheckCXXCompilerFlag)

# A sanitizer that the fortified copies would hide findings from.
set(_orvela_fortify_blinds OFF)
if(ORVELA_TSAN OR ORVELA_FUZZ OR (ORVELA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(_orvela_fortify_blinds ON)
endif()

# The _FORTIFY_SOURCE level each option asks for (0: none). One -D only,
# after a -U, so that a level a compiler sets by itself is replaced, not
# redefined (a warning, an error under ORVELA_WERROR).
set(_orvela_fortify 0)

if(ORVELA_HARDEN)
  set(_harden_compile -fstack-protector-strong -Wformat -Werror=format-security)
  set(_harden_link -Wl,-z,relro -Wl,-z,now)
  set(_orvela_fortify 2)
  find_program(ORVELA_DPKG_BUILDFLAGS dpkg-buildflags)
  mark_as_advanced(ORVELA_DPKG_BUILDFLAGS)
  if(ORVELA_DPKG_BUILDFLAGS)
    set(_harden_compile)
    set(_harden_link)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${ORVELA_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE _flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _status)
      if(NOT _status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(_flags UNIX_COMMAND "${_flags}")
      foreach(flag ${_flags})
        if(flag MATCHES "^-D_FORTIFY_SOURCE=([0-9]+)$")
          set(_orvela_fortify ${CMAKE_MATCH_1})
        elseif(flag MATCHES "^-(g|O)" OR flag MATCHES "^-f(file|debug|macro)-prefix-map=" OR flag STREQUAL "-Wdate-time")
          # The build type's choice; reproducibility flags of a package build.
        elseif(kind STREQUAL "LDFLAGS")
          list(APPEND _harden_link ${flag})
        else()
          list(APPEND _harden_compile ${flag})
        endif()
      endforeach()
    endforeach()
  endif()
  foreach(flag -fcf-protection -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "ORVELA_HAS${flag}" _var)
    if(NOT flag IN_LIST _harden_compile)
      check_cxx_compiler_flag(${flag} ${_var})
      if(${_var})
        list(APPEND _harden_compile ${flag})
      endif()
    endif()
  endforeach()
  # The programs are position independent executables.
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(${_harden_compile})
  add_link_options(${_harden_link})
  message(STATUS "Hardening: ${_harden_compile} ${_harden_link} -fPIE -pie")
endif()

if(ORVELA_CHECKED)
  # ORVELA_CHECKED_BUILD: the product's own checks (platform/core/OwnerThread.h).
  add_compile_definitions(_GLIBCXX_ASSERTIONS ORVELA_CHECKED_BUILD)
  set(_orvela_fortify 3)
endif()

if(_orvela_fortify_blinds AND _orvela_fortify GREATER 0)
  # The sanitizer must see every copy.
  message(STATUS "No _FORTIFY_SOURCE under this sanitizer (it would not see the fortified copies)")
  set(_orvela_fortify 0)
endif()
if(_orvela_fortify GREATER 0)
  # Only where the build optimises (the C library's checks need it).
  add_compile_options(-U_FORTIFY_SOURCE
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=${_orvela_fortify}>")
endif()

# ORVELA_LINE_TABLES: debug information of lines only where the build type
# asks for debug information. Backtraces (a sanitizer's report, a crash)
# keep their functions, files and lines; the objects are a fifth of the size
# and compile about a fifth faster. For the builds that CI makes and throws
# away (scripts/test under CI, the fuzz and sanitizer builds).
if(ORVELA_LINE_TABLES)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("$<$<CONFIG:RelWithDebInfo,Debug>:-gline-tables-only>")
  else()
    add_compile_options("$<$<CONFIG:RelWithDebInfo,Debug>:-g1>")
  endif()
endif()
