# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Kestrune
# ---- Installation -------------------------------------------------------------
# cmake --install build --prefix P lays the product out as an installed program
# (scripts/install wraps it and adds what lives outside the prefix):
#   P/lib/Orvela/        the programs, Help/, Images/, LanguageFrench/, and
#                        Windows/Orvela.scr, a link to the installation's own
#                        screensaver program, where the screensaver settings find it
#   P/bin/orvela         a link to the main program
#   P/share/applications/orvela.desktop and the icon (32x32 PNG and scalable
#                        SVG): the desktop's menu entry
#   P/lib/Orvela/orvela-screensaver-activator.desktop   the activator's
#                        autostart entry, copied into an autostart folder by scripts/install
#   P/lib/Orvela/Uninstall.xml   the uninstall description that Farlo reads
set(ORVELA_INSTALL_DIR "lib/Orvela" CACHE STRING "The installation folder, relative to the prefix")
install(TARGETS orvela_main orvela_screensaver pollmate farlo orvela-screensaver-activator
        RUNTIME DESTINATION ${ORVELA_INSTALL_DIR})
# The web engine's module, which the main program loads from its own folder.
if(TARGET orvela_webview)
  install(TARGETS orvela_webview LIBRARY DESTINATION ${ORVELA_INSTALL_DIR})
endif()
install(DIRECTORY ${ORVELA_INSTALL_TREE}/Help ${ORVELA_INSTALL_TREE}/Images ${ORVELA_INSTALL_TREE}/LanguageFrench
        DESTINATION ${ORVELA_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/app/res/icons/102-orvela.png DESTINATION share/icons/hicolor/32x32/apps
        RENAME orvela.png)
# The same icon drawn to scale, for menus and docks that show it larger.
install(FILES ${CMAKE_SOURCE_DIR}/app/res/icons/orvela.svg DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "set(ORVELA_INSTALL_DIR \"${ORVELA_INSTALL_DIR}\")\nset(ORVELA_VERSION \"${PROJECT_VERSION}\")")
install(CODE [[
  # Paths as the installed programs will see them (without DESTDIR), and
  # where the files go now (with it).
  set(_folder "${CMAKE_INSTALL_PREFIX}/${ORVELA_INSTALL_DIR}")
  set(_dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(_destFolder "$ENV{DESTDIR}${_folder}")
  function(_orvela_write path text)
    message(STATUS "Installing: ${path}")
    file(WRITE "${path}" "${text}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
  endfunction()
  function(_orvela_link target path)
    message(STATUS "Installing: ${path} -> ${target}")
    get_filename_component(_dir "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${_dir}")
    file(REMOVE "${path}")
    file(CREATE_LINK "${target}" "${path}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
  endfunction()

  _orvela_link("../Orvela.scr" "${_destFolder}/Windows/Orvela.scr")
  file(MAKE_DIRECTORY "${_destFolder}/System")
  _orvela_link("../${ORVELA_INSTALL_DIR}/Orvela" "${_dest}/bin/orvela")

  _orvela_write("${_dest}/share/applications/orvela.desktop" "[Desktop Entry]
Type=Application
Name=Orvela
Comment=Changes the desktop wallpaper on a schedule and manages screensavers
Comment[fr]=Change le fond d'écran selon un horaire et gère les écrans de veille
Exec=\"${_folder}/Orvela\"
Icon=orvela
Terminal=false
Categories=Settings;DesktopSettings;Qt;
StartupNotify=false
")
  _orvela_write("${_destFolder}/orvela-screensaver-activator.desktop" "[Desktop Entry]
Type=Application
Name=Orvela screensaver activation
Exec=\"${_folder}/orvela-screensaver-activator\"
NoDisplay=true
X-GNOME-Autostart-enabled=true
")
  _orvela_write("${_destFolder}/Uninstall.xml" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<UninstallInfo>
\t<ProgramData>
\t\t<FolderName>Orvela</FolderName>
\t</ProgramData>
\t<AppData>
\t\t<FolderName>Orvela</FolderName>
\t</AppData>
\t<Language>english</Language>
\t<AppID>orvela</AppID>
\t<AppName>Orvela</AppName>
\t<AppVersion>${ORVELA_VERSION}</AppVersion>
</UninstallInfo>
")
]])
