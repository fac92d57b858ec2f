// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QPoint>
#include <QRegularExpression>
#include <QString>

#include "XvfbServer.h"

// The program's icon inside a tray host's panel (trayer's window is named
// "panel"): the screen position of its middle, once it is docked there and
// the host has given it its size (a freshly docked icon is 1 x 1 at first and
// moves when the host lays it out).
//   0x400006 "Orvela": ("Orvela" "Orvela")  22x22+0+0  +1001+1
inline std::optional<QPoint> TrayIconPosition(const XvfbServer& x)
{
    QString panels;
    x.run("xdotool", {"search", "--name", "^panel$"}, &panels);
    for (const QString& panel : panels.split('\n', Qt::SkipEmptyParts)) {
        QString tree;
        x.run("xwininfo", {"-tree", "-id", panel.trimmed()}, &tree);
        static const QRegularExpression icon(
            R"re("Orvela":.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)re",
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = icon.match(tree);
        if (!match.hasMatch())
            continue;
        const int w = match.captured(1).toInt();
        const int h = match.captured(2).toInt();
        if (w < 8 || h < 8)
            return std::nullopt;
        return QPoint(match.captured(3).toInt() + w / 2, match.captured(4).toInt() + h / 2);
    }
    return std::nullopt;
}
