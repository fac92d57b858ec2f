// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QPoint>

// How a screensaver window is shown.
enum ScreensaverWindowMode : int
{
    ScreensaverWindowNotCreated = 0,
    ScreensaverWindowFullScreen = 1,
    ScreensaverWindowPreview = 2,
};

// The input a full-screen screensaver watches.
enum class ScreensaverInputKind
{
    KeyDown,
    Char,
    DeadChar,
    SysKeyDown,
    SysChar,
    SysDeadChar,
    KeyUp,
    LeftButtonDown,
    RightButtonDown,
    MiddleButtonDown,
    MouseMove,
    Other,
};

// What the window remembers of the mouse.
struct ScreensaverInputState
{
    QPoint current;
    QPoint previous;
    QPoint movement;
    bool trackingArmed = false;
    int mouseMoveCount = 0;
};

enum class ScreensaverInputVerdict
{
    PassOn,          // default handling
    CloseScreensaver // the user is back: end the screensaver, input consumed
};

// The rules that end a full-screen screensaver: any key press, character or
// button press; a mouse move (while tracking is armed) of more than 2 pixels
// in x or y, except the first move after arming, which is only counted. A
// preview never ends on input.
ScreensaverInputVerdict DecideScreensaverInput(ScreensaverWindowMode mode, ScreensaverInputState& state,
                                               ScreensaverInputKind kind, QPoint position = {});
