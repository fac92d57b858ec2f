// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "XvfbServer.h"

#include <unistd.h>

#include <QFile>

#include "ServerProcess.h"

// Xlib's macros (Bool, Status, None) after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

XvfbServer::XvfbServer(int width, int height)
{
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_previousDisplay = qEnvironmentVariable("DISPLAY");

    // Ask Xvfb for a free display number through -displayfd.
    const QByteArray geometry = QString("%1x%2x24").arg(width).arg(height).toLatin1();
    const long pid = StartServer(
        [&](const QByteArray& fd) {
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", geometry.constData(), "-noreset",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
        },
        m_display);
    if (pid < 0)
        return;
    m_pid = pid;
    qputenv("DISPLAY", m_display.toLatin1());
}

XvfbServer::~XvfbServer()
{
    EndServer(m_pid, 3000, m_hadDisplay, m_previousDisplay);
}

int XvfbServer::Run(const QString& program, const QStringList& args, QString* output) const
{
    return RunClient(program, args, output, 30000);
}

bool XvfbServer::AddMonitor(const QString& name, int w, int h, int x, int y, const QString& output) const
{
    // Physical size at about 96 dpi, which is all xrandr asks of it.
    const QString geometry =
        QString("%1/%2x%3/%4+%5+%6").arg(w).arg(w * 254 / 960).arg(h).arg(h * 254 / 960).arg(x).arg(y);
    return Run("xrandr", {"--setmonitor", name, geometry, output}) == 0;
}

QImage XvfbServer::GrabRootWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const int screen = DefaultScreen(display);
    const int w = DisplayWidth(display, screen);
    const int h = DisplayHeight(display, screen);
    XImage* grabbed =
        XGetImage(display, RootWindow(display, screen), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    QImage result(w, h, QImage::Format_RGB32);
    for (int y = 0; grabbed && y < h; ++y)
        for (int x = 0; x < w; ++x)
            result.setPixel(x, y, 0xff000000u | QRgb(XGetPixel(grabbed, x, y)));
    if (grabbed)
        XDestroyImage(grabbed);
    XCloseDisplay(display);
    return result;
}
