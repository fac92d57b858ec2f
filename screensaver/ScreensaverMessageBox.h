// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

enum class ScreensaverMessageIcon
{
    Information,
    Error,
};

// Shows one of the program's message boxes (OK button) and returns when the
// user has closed it. Runs on the program's only thread.
void ShowScreensaverMessage(const QString& caption, const QString& text, ScreensaverMessageIcon icon);
