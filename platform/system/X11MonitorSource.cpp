// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/X11MonitorSource.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include "platform/system/X11Connection.h"

namespace {

// The window manager's work area of the current desktop, in screen
// coordinates; an empty rect when it gives none.
QRect WorkArea(const X11Connection& x)
{
    const QList<unsigned long> areas = x.CardinalProperty(x.Root(), "_NET_WORKAREA", XA_CARDINAL);
    if (areas.size() < 4)
        return {};
    qsizetype desktop = 0;
    const QList<unsigned long> current = x.CardinalProperty(x.Root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    // The list holds four numbers for each desktop. A desktop number beyond the list, or none at
    // all, falls back to the first area.
    if (!current.isEmpty() && current[0] < static_cast<unsigned long>(areas.size() / 4))
        desktop = static_cast<qsizetype>(current[0]);
    // Desktop 2 starts at number 8: x, y, width and height are numbers 8 to 11.
    const qsizetype at = desktop * 4;
    // The origin goes through long to get back the sign of a negative coordinate.
    return QRect(static_cast<int>(static_cast<long>(areas[at])), static_cast<int>(static_cast<long>(areas[at + 1])),
                 static_cast<int>(areas[at + 2]), static_cast<int>(areas[at + 3]));
}

} // namespace

QList<MonitorDesc> X11MonitorSource::Monitors() const
{
    QList<MonitorDesc> result;
    X11Connection x;
    if (!x)
        return result;
    Display* display = x.GetDisplay();

    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // XRRGetMonitors came with RandR 1.5: version 1.4 fails this test, 1.5 and 2.0 pass.
    const bool haveMonitors = XRRQueryExtension(display, &eventBase, &errorBase) &&
                              XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
    if (haveMonitors) {
        int count = 0;
        // True asks for active monitors only. The result may be null, which the loop and the
        // release below both check.
        XRRMonitorInfo* infos = XRRGetMonitors(display, x.Root(), True, &count);
        for (int i = 0; infos && i < count; ++i) {
            MonitorDesc monitor;
            monitor.rect = QRect(infos[i].x, infos[i].y, infos[i].width, infos[i].height);
            monitor.primary = infos[i].primary != 0;
            if (infos[i].name != None) {
                if (char* name = XGetAtomName(display, infos[i].name)) {
                    monitor.name = QString::fromUtf8(name);
                    XFree(name);
                }
            }
            // A monitor without a readable name is still listed, with its name left empty.
            result << monitor;
        }
        if (infos)
            XRRFreeMonitors(infos);
    }
    if (result.isEmpty() && !haveMonitors) {
        // A server without RandR 1.5: the screen is the one monitor.
        const int screen = DefaultScreen(display);
        MonitorDesc monitor;
        monitor.rect = QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
        result << monitor;
    }

    // This one rectangle covers the whole desktop across the monitors, so each monitor gets its
    // share of it.
    const QRect area = WorkArea(x);
    for (MonitorDesc& monitor : result) {
        // With a work area of 3840x1048 at (0, 32), a 1920x1080 monitor at (1920, 0) gets
        // 1920x1048 at (1920, 32).
        const QRect part = area.isValid() ? (monitor.rect & area) : QRect();
        // A monitor that the work area does not touch, or a desktop without one, gets its full
        // rectangle, so the work area is not left empty.
        monitor.workArea = part.isValid() ? part : monitor.rect;
    }
    ChoosePrimaryMonitor(result);
    return result;
}
