// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/ScreensaverInput.h"

#include <cstdlib>

// Decides whether one input event ends the screensaver. The verdict depends on the window mode,
// the kind of input and, for moves, the state the caller keeps between calls. Only armed moves
// change that state.
ScreensaverInputVerdict DecideScreensaverInput(ScreensaverWindowMode mode, ScreensaverInputState& state,
                                               ScreensaverInputKind kind, QPoint position)
{
    if (mode == ScreensaverWindowPreview)
        return ScreensaverInputVerdict::PassOn;

    switch (kind) {
    case ScreensaverInputKind::KeyDown:
    case ScreensaverInputKind::Char:
    case ScreensaverInputKind::DeadChar:
    case ScreensaverInputKind::SysKeyDown:
    case ScreensaverInputKind::SysChar:
    case ScreensaverInputKind::SysDeadChar:
    case ScreensaverInputKind::LeftButtonDown:
    case ScreensaverInputKind::RightButtonDown:
    case ScreensaverInputKind::MiddleButtonDown:
        return ScreensaverInputVerdict::CloseScreensaver;
    case ScreensaverInputKind::MouseMove:
        // Unarmed moves leave the positions alone, so the first armed one is measured from the
        // stored start.
        if (!state.trackingArmed)
            return ScreensaverInputVerdict::PassOn;
        // Movement is taken between successive events, not from the start. After a first move to
        // (150,100), going to (152,100) and then (154,100) passes both times, while a jump from
        // (150,100) to (153,100) closes.
        state.previous = state.current;
        state.current = position;
        state.movement = state.current - state.previous;
        // The first move after arming only reports where the pointer is.
        if (state.mouseMoveCount > 0 && (std::abs(state.movement.x()) > 2 || std::abs(state.movement.y()) > 2))
            return ScreensaverInputVerdict::CloseScreensaver;
        ++state.mouseMoveCount;
        return ScreensaverInputVerdict::PassOn;
    case ScreensaverInputKind::KeyUp:
    case ScreensaverInputKind::Other:
        break;
    }
    return ScreensaverInputVerdict::PassOn;
}
