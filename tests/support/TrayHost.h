// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QPoint>
#include <QRegularExpression>
#include <QString>

#include "XvfbServer.h"

// The program's icon inside a tray host's panel (trayer's window is named
// "panel"): its screen position, if it is docked there.
//   0x400006 "Orvela": ("Orvela" "Orvela")  22x22+0+0  +1001+1
inline std::optional<QPoint> TrayIconPosition(const XvfbServer& x)
{
    QString panels;
    x.run("xdotool", {"search", "--name", "^panel$"}, &panels);
    for (const QString& panel : panels.split('\n', Qt::SkipEmptyParts)) {
        QString tree;
        x.run("xwininfo", {"-tree", "-id", panel.trimmed()}, &tree);
        static const QRegularExpression icon(R"re("Orvela":.*\s\+(-?\d+)\+(-?\d+)\s*$)re",
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = icon.match(tree);
        if (match.hasMatch())
            return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return std::nullopt;
}
