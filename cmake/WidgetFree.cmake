# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune

# The layers below the user interface (platform core, image, system and
# resources, the class library, the engine) link Qt Core and Gui, never Qt
# Widgets. Every library is static, so nothing would notice a widget used
# there until a program without widgets tried to link it. Two guards keep the
# split:
#   - at configure time, no widget-free target may reach Qt6::Widgets through
#     its link libraries;
#   - at build time (target widget_free_checks, part of the normal build), each
#     library is linked whole (--whole-archive) into a small program without
#     Qt Widgets, so one reference to a widget symbol fails the link.

# Appends to out_var every target that target reaches through its link
# libraries (link-only and build-interface wrappers are looked through).
function(_orvela_link_closure target out_var)
  set(_seen ${${out_var}})
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(NOT TARGET ${_t} OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_alias ${_t} ALIASED_TARGET)
    if(_alias)
      list(APPEND _todo ${_alias})
    endif()
    set(_deps "")
    get_target_property(_direct ${_t} LINK_LIBRARIES)
    if(_direct)
      list(APPEND _deps ${_direct})
    endif()
    get_target_property(_iface ${_t} INTERFACE_LINK_LIBRARIES)
    if(_iface)
      list(APPEND _deps ${_iface})
    endif()
    foreach(_d IN LISTS _deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _d "${_d}")
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" _d "${_d}")
      if(TARGET ${_d})
        list(APPEND _todo ${_d})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${_seen} PARENT_SCOPE)
endfunction()

# orvela_require_widget_free(<target>...)
# Stops the configuration when one of the targets links Qt Widgets.
function(orvela_require_widget_free)
  foreach(_t IN LISTS ARGN)
    set(_closure "")
    _orvela_link_closure(${_t} _closure)
    foreach(_w Qt6::Widgets Qt::Widgets)
      if(_w IN_LIST _closure)
        message(FATAL_ERROR "${_t} must not link Qt Widgets, but its link libraries reach ${_w}:\n"
                            "  ${_closure}")
      endif()
    endforeach()
  endforeach()
endfunction()

# orvela_guard_widget_free(<library>...)
# Both guards for each static library: the configure-time check, and a
# program <library>_widget_free that links the whole library without Widgets.
function(orvela_guard_widget_free)
  orvela_require_widget_free(${ARGN})
  if(NOT TARGET widget_free_checks)
    add_custom_target(widget_free_checks ALL)
  endif()
  foreach(_lib IN LISTS ARGN)
    set(_check ${_lib}_widget_free)
    add_executable(${_check} ${CMAKE_SOURCE_DIR}/cmake/widget-free/LinkCheck.cpp)
    target_link_libraries(${_check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
    set_target_properties(${_check} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/widget-free-checks)
    add_dependencies(widget_free_checks ${_check})
  endforeach()
endfunction()
