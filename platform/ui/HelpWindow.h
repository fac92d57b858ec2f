// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPointer>
#include <QTextBrowser>

// The program's own help window, for desktops without a web browser: shows
// the help pages (plain HTML files) and follows the links between them;
// addresses of other kinds go to the desktop. One window serves every
// request while it is open.
//
// Asked for from a modal dialog, it stays above that dialog and takes clicks
// and keys while the dialog is open; Escape closes it. A screen reader finds
// it as a document whose text it can read and whose links it can follow.
class HelpWindow : public QTextBrowser
{
    Q_OBJECT
  public:
    // Shows the page in the help window, made or brought to the front.
    // False when the page is not there.
    static bool ShowPage(const QString& helpFilePath);
    // The window while it is open, else null.
    static HelpWindow* Instance();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    HelpWindow();
    // Makes the window a window of its own above `owner` (a modal dialog),
    // or of no other window when null, where it was on the screen.
    void StayAbove(QWidget* owner);

    QPointer<QWidget> m_owner;
};
