// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// The outcome of a call into the operating system or the X server: success,
// or failure with a reason that can be logged or shown.
struct SystemResult
{
    bool ok = false;
    QString message;

    static SystemResult Ok() { return {true, {}}; }
    static SystemResult Failure(const QString& why) { return {false, why}; }
    explicit operator bool() const { return ok; }
};
