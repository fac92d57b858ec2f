// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

class QWidget;

// Lets the user pick a folder. Callers set the selected path and the initial
// selection (usually the last folder used) and call DoBrowse with a title.
class CPZDirDialog
{
  public:
    virtual ~CPZDirDialog() = default;

    // True when a folder was chosen: its full path is then in
    // m_strSelectedPath; a cancel leaves that unchanged. An empty title shows
    // "Open".
    bool DoBrowse(QWidget* owner, const QString& title);

    QString m_strSelectedPath;
    QString m_strRootFolder; // where the browser starts when no folder is selected
    QString m_strInitialSelection;
    QString m_strTitle;
};
