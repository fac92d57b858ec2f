// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QFont>

class QWidget;

// The bold font of a window's group boxes: a copy of the first group box's
// font with weight 700, set on every group box of the owner. A group box's
// own font would pass to widgets placed inside it; the template dialogs keep
// their controls as siblings of the group boxes, so only the titles turn bold.
class CPZFont : public QFont
{
  public:
    CPZFont() = default;

    // False when the owner has no group box.
    bool CreateForGroupBoxes(QWidget* owner);
};
