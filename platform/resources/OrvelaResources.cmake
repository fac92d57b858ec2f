# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune

# orvela_add_resources(PROGRAM <name> DIR <resource folder> [TARGET <target>...] [FRENCH_DIR <folder>]
#                      TEXTS <file>... [FRENCH_TEXTS <file>...] [BITMAPS <file>...] [ICONS <file>...]
#                      [FRENCH_BITMAPS <file>...] [FRENCH_ICONS <file>...]
#                      [SHARED_TEXTS <file>...] [SHARED_FRENCH_TEXTS <file>...] [NO_COMMON_BITMAPS])
#
# Builds the two resource modules of one program from plain sources, each
# file named by the program's CMakeLists.txt (relative to DIR):
#   TEXTS            English text resources, *.rc (string tables, menus, dialogs; several files merge)
#   BITMAPS, ICONS   images by id: bitmaps/<id>[-name].png, icons/<id>[-name].png
#   FRENCH_TEXTS, FRENCH_BITMAPS, FRENCH_ICONS   the French module, in fr/ (images not given
#                    there are taken from the English ones)
#   SHARED_TEXTS, SHARED_FRENCH_TEXTS   texts of a library below the program (the engine's
#                    ORVELA_ENGINE_TEXTS: calendar and effect names); they join the modules
#                    before the program's own
# The platform's own part comes first in every module: the class library's
# texts (ORVELA_COMMON_RESOURCE_TEXTS) and the dialog shell's OK, Cancel and
# Help bitmaps (ORVELA_COMMON_RESOURCE_BITMAPS). A program replaces a text by
# defining its id again and a bitmap by giving one with the same id; with
# NO_COMMON_BITMAPS the module goes without the bitmaps and the program's
# dialogs keep plain OK, Cancel and Help buttons. The English module becomes
# the object library <name>_resources, compiled into every TARGET (an
# executable, or a static library that passes the objects on) and into
# anything that links <name>_resources; they may include "<name>ResourceIds.h",
# the ids the English sources name (NAME=number, see
# tools/GenerateResourceIds.cmake). The names of a library's part (given to
# orvela_add_resource_ids) stay in that library's header, which
# "<name>ResourceIds.h" includes. The French module is written to
# ${ORVELA_INSTALL_TREE}/LanguageFrench/<name>.rcc (or FRENCH_DIR/<name>.rcc)
# and is built whenever the English one is. At run time: InitResources("<name>")
# and LoadFrenchResources(path) (platform/resources/Resources.h).
function(orvela_add_resources)
  cmake_parse_arguments(R "NO_COMMON_BITMAPS" "PROGRAM;DIR;FRENCH_DIR"
                        "TARGET;TEXTS;FRENCH_TEXTS;BITMAPS;ICONS;FRENCH_BITMAPS;FRENCH_ICONS;SHARED_TEXTS;SHARED_FRENCH_TEXTS"
                        ${ARGN})
  if(NOT R_PROGRAM OR NOT R_DIR OR NOT R_TEXTS)
    message(FATAL_ERROR "orvela_add_resources: PROGRAM, DIR and TEXTS are required")
  endif()
  get_filename_component(_dir "${R_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/${R_PROGRAM}-resources")

  # Every file by its full path.
  foreach(_list TEXTS FRENCH_TEXTS BITMAPS ICONS FRENCH_BITMAPS FRENCH_ICONS SHARED_TEXTS SHARED_FRENCH_TEXTS)
    set(_${_list} "")
    foreach(_f IN LISTS R_${_list})
      get_filename_component(_f "${_f}" ABSOLUTE BASE_DIR "${_dir}")
      list(APPEND _${_list} "${_f}")
    endforeach()
  endforeach()
  # The folders of the shared texts, in order: their position names them in the module.
  set(_shared "")
  foreach(_f IN LISTS _SHARED_TEXTS)
    get_filename_component(_d "${_f}" DIRECTORY)
    list(APPEND _shared "${_d}")
  endforeach()
  list(REMOVE_DUPLICATES _shared)
  # The class library's own texts come first, so that a program may replace them.
  set(_en_rc ${ORVELA_COMMON_RESOURCE_TEXTS} ${_SHARED_TEXTS} ${_TEXTS})
  # The platform's button bitmaps, but for those whose id the program gives
  # itself: one file per id, the program's.
  set(_en_bitmaps "")
  if(NOT R_NO_COMMON_BITMAPS)
    set(_own_ids "")
    foreach(_f IN LISTS _BITMAPS)
      get_filename_component(_n "${_f}" NAME)
      string(REGEX REPLACE "^([0-9]+).*" "\\1" _n "${_n}")
      list(APPEND _own_ids "${_n}")
    endforeach()
    foreach(_f IN LISTS ORVELA_COMMON_RESOURCE_BITMAPS)
      get_filename_component(_n "${_f}" NAME)
      string(REGEX REPLACE "^([0-9]+).*" "\\1" _n "${_n}")
      if(NOT _n IN_LIST _own_ids)
        list(APPEND _en_bitmaps "${_f}")
      endif()
    endforeach()
  endif()
  list(APPEND _en_bitmaps ${_BITMAPS})
  set(_en_icons ${_ICONS})
  set(_fr_rc ${ORVELA_COMMON_RESOURCE_FRENCH_TEXTS} ${_SHARED_FRENCH_TEXTS} ${_FRENCH_TEXTS})
  set(_fr_bitmaps ${_FRENCH_BITMAPS})
  set(_fr_icons ${_FRENCH_ICONS})

  # English module: compiled in under :/orvela-res/<program>/en
  set(_qrc "<RCC>\n<qresource prefix=\"/orvela-res/${R_PROGRAM}/en\">\n")
  set(_en_files ${_en_rc} ${_en_bitmaps} ${_en_icons})
  foreach(_f IN LISTS _en_rc)
    orvela_resource_text_alias("${_f}" "${_shared}" _n)
    string(APPEND _qrc "  <file alias=\"${_n}\">${_f}</file>\n")
  endforeach()
  foreach(_kind bitmaps icons)
    foreach(_f IN LISTS _en_${_kind})
      get_filename_component(_n "${_f}" NAME)
      string(APPEND _qrc "  <file alias=\"${_kind}/${_n}\">${_f}</file>\n")
    endforeach()
  endforeach()
  string(APPEND _qrc "</qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT "${_out}/english.qrc" CONTENT "${_qrc}" @ONLY)
  add_custom_command(
    OUTPUT "${_out}/english_qrc.cpp"
    COMMAND Qt6::rcc --name "${R_PROGRAM}_english" --output "${_out}/english_qrc.cpp" "${_out}/english.qrc"
    DEPENDS "${_out}/english.qrc" ${_en_files} Qt6::rcc
    VERBATIM)
  add_library(${R_PROGRAM}_resources OBJECT "${_out}/english_qrc.cpp")
  target_link_libraries(${R_PROGRAM}_resources PUBLIC Qt6::Core)

  # French module: a binary resource file registered at run time.
  set(_qrc "<RCC>\n<qresource prefix=\"/\">\n")
  set(_fr_files ${_fr_rc})
  foreach(_f IN LISTS _fr_rc)
    orvela_resource_text_alias("${_f}" "${_shared}" _n)
    string(APPEND _qrc "  <file alias=\"${_n}\">${_f}</file>\n")
  endforeach()
  foreach(_kind bitmaps icons)
    set(_given "")
    foreach(_f IN LISTS _fr_${_kind})
      get_filename_component(_n "${_f}" NAME)
      list(APPEND _given "${_n}")
      list(APPEND _fr_files "${_f}")
      string(APPEND _qrc "  <file alias=\"${_kind}/${_n}\">${_f}</file>\n")
    endforeach()
    foreach(_f IN LISTS _en_${_kind})
      get_filename_component(_n "${_f}" NAME)
      if(NOT _n IN_LIST _given)
        list(APPEND _fr_files "${_f}")
        string(APPEND _qrc "  <file alias=\"${_kind}/${_n}\">${_f}</file>\n")
      endif()
    endforeach()
  endforeach()
  string(APPEND _qrc "</qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT "${_out}/french.qrc" CONTENT "${_qrc}" @ONLY)
  if(NOT R_FRENCH_DIR)
    set(R_FRENCH_DIR "${ORVELA_INSTALL_TREE}/LanguageFrench")
  endif()
  set(_rcc "${R_FRENCH_DIR}/${R_PROGRAM}.rcc")
  add_custom_command(
    OUTPUT "${_rcc}"
    COMMAND Qt6::rcc --binary --output "${_rcc}" "${_out}/french.qrc"
    DEPENDS "${_out}/french.qrc" ${_fr_files} Qt6::rcc
    VERBATIM)
  add_custom_target(${R_PROGRAM}_french_resources ALL DEPENDS "${_rcc}")
  add_dependencies(${R_PROGRAM}_resources ${R_PROGRAM}_french_resources)

  # <name>ResourceIds.h: the names the English sources give their ids, for
  # everything that links <name>_resources (#include "<name>ResourceIds.h").
  # The parts of the libraries below (orvela_add_resource_ids) keep their
  # names in their own headers, which this one includes.
  set(_includes "")
  set(_inherited "")
  get_property(_parts GLOBAL PROPERTY ORVELA_RESOURCE_ID_PARTS)
  foreach(_part IN LISTS _parts)
    get_property(_part_files GLOBAL PROPERTY ORVELA_RESOURCE_IDS_${_part}_FILES)
    get_property(_part_target GLOBAL PROPERTY ORVELA_RESOURCE_IDS_${_part}_TARGET)
    set(_used FALSE)
    foreach(_f IN LISTS _en_rc _en_bitmaps _en_icons)
      get_filename_component(_real "${_f}" REALPATH)
      if(_real IN_LIST _part_files)
        set(_used TRUE)
      endif()
    endforeach()
    if(_used)
      list(APPEND _includes "${_part}ResourceIds.h")
      list(APPEND _inherited ${_part_files})
      target_link_libraries(${R_PROGRAM}_resources PUBLIC ${_part_target})
    endif()
  endforeach()
  set(_ids "${_out}/include/${R_PROGRAM}ResourceIds.h")
  add_custom_command(
    OUTPUT "${_ids}"
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${R_PROGRAM}" "-DOUTPUT=${_ids}" "-DENGLISH=${_en_rc}" "-DFRENCH=${_fr_rc}"
            "-DBITMAPS=${_en_bitmaps}" "-DICONS=${_en_icons}" "-DINCLUDES=${_includes}"
            "-DINHERITED=${_inherited}" -P "${ORVELA_RESOURCE_IDS_SCRIPT}"
    DEPENDS ${_en_rc} ${_fr_rc} ${_inherited} "${ORVELA_RESOURCE_IDS_SCRIPT}"
    VERBATIM)
  target_sources(${R_PROGRAM}_resources PRIVATE "${_ids}")
  target_include_directories(${R_PROGRAM}_resources INTERFACE "${_out}/include")

  foreach(_t IN LISTS R_TARGET)
    orvela_link_resources(TARGET ${_t} PROGRAM ${R_PROGRAM})
  endforeach()
endfunction()

# orvela_add_resource_ids(NAME <name> TARGET <target> TEXTS <file>... [FRENCH_TEXTS <file>...]
#                         [BITMAPS <file>...])
# The ids of a library's part of the programs' modules (the class library's
# texts and bitmaps, the engine's texts), named in <name>ResourceIds.h so that
# the library's code names them where the part defines them. TARGET is made an
# interface library that carries the header; the library links it. A program
# whose module holds these files includes the header from its own (see
# orvela_add_resources). Files are relative to the current source folder.
function(orvela_add_resource_ids)
  cmake_parse_arguments(P "" "NAME;TARGET" "TEXTS;FRENCH_TEXTS;BITMAPS" ${ARGN})
  if(NOT P_NAME OR NOT P_TARGET OR NOT P_TEXTS)
    message(FATAL_ERROR "orvela_add_resource_ids: NAME, TARGET and TEXTS are required")
  endif()
  set(_registered "")
  foreach(_list TEXTS FRENCH_TEXTS BITMAPS)
    set(_${_list} "")
    foreach(_f IN LISTS P_${_list})
      get_filename_component(_f "${_f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND _${_list} "${_f}")
      if(NOT _list STREQUAL "FRENCH_TEXTS")
        get_filename_component(_real "${_f}" REALPATH)
        list(APPEND _registered "${_real}")
      endif()
    endforeach()
  endforeach()
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}-resource-ids/include")
  set(_ids "${_include}/${P_NAME}ResourceIds.h")
  add_custom_command(
    OUTPUT "${_ids}"
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${P_NAME}" "-DOUTPUT=${_ids}" "-DENGLISH=${_TEXTS}" "-DFRENCH=${_FRENCH_TEXTS}"
            "-DBITMAPS=${_BITMAPS}" -P "${ORVELA_RESOURCE_IDS_SCRIPT}"
    DEPENDS ${_TEXTS} ${_FRENCH_TEXTS} "${ORVELA_RESOURCE_IDS_SCRIPT}"
    VERBATIM)
  add_library(${P_TARGET} INTERFACE "${_ids}")
  target_include_directories(${P_TARGET} INTERFACE "${_include}")
  set_property(GLOBAL APPEND PROPERTY ORVELA_RESOURCE_ID_PARTS ${P_NAME})
  set_property(GLOBAL PROPERTY ORVELA_RESOURCE_IDS_${P_NAME}_FILES ${_registered})
  set_property(GLOBAL PROPERTY ORVELA_RESOURCE_IDS_${P_NAME}_TARGET ${P_TARGET})
endfunction()

# Name of a text resource inside a module: the class library's files sort
# before the shared libraries', and those before the program's, so the
# program's entries win.
function(orvela_resource_text_alias file shared out)
  get_filename_component(_n "${file}" NAME)
  get_filename_component(_d "${file}" DIRECTORY)
  get_filename_component(_d "${_d}" REALPATH)
  get_filename_component(_c "${ORVELA_COMMON_RESOURCES}" REALPATH)
  if(_d STREQUAL _c OR _d STREQUAL "${_c}/fr")
    set(_n "00-common-${_n}")
  endif()
  set(_i 0)
  foreach(_s IN LISTS shared)
    get_filename_component(_s "${_s}" REALPATH)
    if(_d STREQUAL _s OR _d STREQUAL "${_s}/fr")
      set(_n "01-shared${_i}-${_n}")
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} "${_n}" PARENT_SCOPE)
endfunction()

# orvela_link_resources(TARGET <target> PROGRAM <name>)
# Compiles the English module of <name> into <target> (a program or a test).
function(orvela_link_resources)
  cmake_parse_arguments(L "" "TARGET;PROGRAM" "" ${ARGN})
  get_target_property(_type ${L_TARGET} TYPE)
  if(_type STREQUAL "STATIC_LIBRARY" OR _type STREQUAL "INTERFACE_LIBRARY")
    # A static library would drop the unreferenced objects: hand them to its users.
    target_sources(${L_TARGET} INTERFACE $<TARGET_OBJECTS:${L_PROGRAM}_resources>)
    add_dependencies(${L_TARGET} ${L_PROGRAM}_resources)
    if(_type STREQUAL "STATIC_LIBRARY")
      target_include_directories(${L_TARGET} PUBLIC $<TARGET_PROPERTY:${L_PROGRAM}_resources,INTERFACE_INCLUDE_DIRECTORIES>)
    else()
      target_include_directories(${L_TARGET} INTERFACE $<TARGET_PROPERTY:${L_PROGRAM}_resources,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
  else()
    target_link_libraries(${L_TARGET} PRIVATE ${L_PROGRAM}_resources)
  endif()
endfunction()
