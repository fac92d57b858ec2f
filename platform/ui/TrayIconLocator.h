// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QRect>
#include <QWidget>

// Where the program's tray icon is on the screen, for a balloon that points
// at it. The windowing system knows: Qt's own idea of the icon's place is the
// top-left corner of the screen, since the tray moves the icon into its own
// window behind Qt's back.
class TrayIconLocator
{
  public:
    // The screen area of an icon window that a tray (XEmbed) has taken into
    // its own window and laid out; none while it is still a top-level window
    // or not yet given its size.
    static std::optional<QRect> EmbeddedIcon(WId window);

    // The screen area of the desktop's panel (the largest shown dock window,
    // e.g. xfce4-panel), in which a tray that draws the icons itself
    // (StatusNotifier) shows them; none when no panel is shown.
    static std::optional<QRect> Panel();
};
