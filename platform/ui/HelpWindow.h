// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QTextBrowser>

// The program's own help window, for desktops without a web browser: shows
// the help pages (plain HTML files) and follows the links between them;
// addresses of other kinds go to the desktop. One window serves every
// request while it is open.
class HelpWindow : public QTextBrowser
{
    Q_OBJECT
  public:
    // Shows the page in the help window, made or brought to the front.
    // False when the page is not there.
    static bool ShowPage(const QString& helpFilePath);
    // The window while it is open, else null.
    static HelpWindow* Instance();

  private:
    HelpWindow();
};
