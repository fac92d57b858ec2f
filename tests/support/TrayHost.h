// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include "tests/support/XvfbServer.h"

// The program's icon inside a tray host's panel (trayer's window is named
// "panel"): the screen position of its middle, once it is docked there and
// the host has given it its size (a freshly docked icon is 1 x 1 at first and
// moves when the host lays it out).
//   0x400006 "Orvela": ("Orvela" "Orvela")  22x22+0+0  +1001+1
inline std::optional<QPoint> TrayIconPosition(const XvfbServer& x)
{
    QString panels;
    x.Run("xdotool", {"search", "--name", "^panel$"}, &panels);
    for (const QString& panel : panels.split('\n', Qt::SkipEmptyParts)) {
        QString tree;
        x.Run("xwininfo", {"-tree", "-id", panel.trimmed()}, &tree);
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

// xfce4-panel as the desktop's tray: one panel along the top of the screen
// with its notification area (a StatusNotifier host, and an XEmbed tray too)
// at the right end, as Xfce sets it up. Its settings go where xfconfd reads
// them (below configHome); the panel needs xfconfd on the session bus, so
// that bus must be able to start "org.xfce.Xfconf.service".
inline bool WriteXfcePanelSettings(const QString& configHome)
{
    const QString folder = configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/xfce4-panel.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)");
    return true;
}

// Starts xfce4-panel on the session bus at busAddress (no window manager runs
// in the tests, so the panel is told not to wait for one).
inline void StartXfcePanel(QProcess& panel, const QString& busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    panel.setProcessEnvironment(environment);
    panel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panel.start(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")});
}

// Where an icon drawn in one solid colour shows on the screen: the bounding
// box of the pixels of that colour inside area, when at least minPixels of
// them show (a tray draws the icon scaled, its edges blended).
inline std::optional<QRect> ColourBox(const QImage& screen, QRgb colour, const QRect& area, int minPixels = 64)
{
    QRect box;
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((screen.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    if (count < minPixels)
        return std::nullopt;
    return box;
}

// The screen area of the shown window whose name matches nameRegex.
inline std::optional<QRect> ShownWindowArea(const XvfbServer& x, const QString& nameRegex)
{
    const QString id = x.ShownWindows(nameRegex).value(0);
    if (id.isEmpty())
        return std::nullopt;
    return x.WindowArea(id);
}

// How closely the screen shows an icon somewhere inside area, at whatever
// size the tray drew it (16 to 32 pixels): the smallest mean difference, of
// 255, over the icon's opaque pixels. An icon shown as it is gives about 0;
// another icon in its place gives tens.
inline double IconDifference(const QImage& screen, const QImage& icon, const QRect& area)
{
    double best = 255;
    const QRect inside = area.intersected(screen.rect());
    for (int size = 16; size <= 32; ++size) {
        const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        for (int top = inside.top(); top + scaled.height() <= inside.bottom() + 1; ++top)
            for (int left = inside.left(); left + scaled.width() <= inside.right() + 1; ++left) {
                double sum = 0;
                int count = 0;
                for (int y = 0; y < scaled.height() && (count == 0 || sum / count < best * 3); ++y)
                    for (int x = 0; x < scaled.width(); ++x) {
                        const QRgb want = scaled.pixel(x, y);
                        if (qAlpha(want) < 250)
                            continue;
                        const QRgb have = screen.pixel(left + x, top + y);
                        sum += (qAbs(qRed(want) - qRed(have)) + qAbs(qGreen(want) - qGreen(have)) +
                                qAbs(qBlue(want) - qBlue(have))) /
                               3.0;
                        ++count;
                    }
                if (count > 0 && sum / count < best)
                    best = sum / count;
            }
    }
    return best;
}
