// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/XvfbServer.h"

#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

#include "tests/support/ServerProcess.h"

// Xlib's macros (Bool, Status, None) after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Runs a private Xvfb and offers the queries tests make of it. The constructor saves DISPLAY,
// starts the server and, only on success, points DISPLAY at it; the destructor gives both to
// EndServer. The queries reach the server through DISPLAY and not through m_display, which is why
// several can be static. They work either by running a tool (xdotool, xwininfo, xrandr) and
// reading its output or exit code, or by opening a short Xlib connection of their own.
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

namespace {

constexpr int kClientTimeoutMs = 30000;

// The exit code is not looked at, so a search without a match and one that failed both give an
// empty list. Callers can therefore simply poll until an id appears.
QStringList SearchShownWindows(const QStringList& criteria)
{
    QString output;
    RunClient(QStringLiteral("xdotool"),
              QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria, &output,
              kClientTimeoutMs);
    QStringList ids;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids << line.trimmed();
    return ids;
}

} // namespace

QStringList XvfbServer::ShownWindows(const QString& nameRegex)
{
    return SearchShownWindows({QStringLiteral("--name"), nameRegex});
}

QStringList XvfbServer::ShownWindowsOf(qint64 pid)
{
    return SearchShownWindows({QStringLiteral("--pid"), QString::number(pid)});
}

std::optional<QRect> XvfbServer::WindowArea(const QString& windowId)
{
    QString info;
    RunClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId}, &info, kClientTimeoutMs);
    // Only the absolute corner is matched, not the relative one xwininfo also prints. The optional
    // minus admits windows that start left of or above the screen.
    static const QRegularExpression field(R"((Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+))");
    int values[4] = {0, 0, 0, 0};
    int found = 0;
    for (auto it = field.globalMatch(info); it.hasNext(); ++found) {
        // The last letter tells the two corner lines apart, as neither Width nor Height ends in X
        // or Y. Lines with 362, 266, 300 and 236 fill slots 0 to 3 and become QRect(362, 266, 300,
        // 236).
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const int index = name.endsWith(QLatin1Char('X'))   ? 0
                          : name.endsWith(QLatin1Char('Y')) ? 1
                          : name == QLatin1String("Width")  ? 2
                                                            : 3;
        values[index] = match.captured(2).toInt();
    }
    // A window that has gone yields no fields, so the caller gets nullopt and not a rectangle of
    // zeros.
    if (found != 4)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

// The example in the header, 1920 x 1080 at (0, 0), becomes "1920/508x1080/285+0+0"; the integer
// division drops the fraction of 285.75 mm.
bool XvfbServer::AddMonitor(const QString& name, int w, int h, int x, int y, const QString& output) const
{
    // Physical size at about 96 dpi, which is all xrandr asks of it.
    const QString geometry =
        QString("%1/%2x%3/%4+%5+%6").arg(w).arg(w * 254 / 960).arg(h).arg(h * 254 / 960).arg(x).arg(y);
    return Run("xrandr", {"--setmonitor", name, geometry, output}) == 0;
}

int XvfbServer::ScreensaverTimeout()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    int timeout = -1;
    int interval = 0;
    int blanking = 0;
    int exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    XCloseDisplay(display);
    return timeout;
}

QImage XvfbServer::GrabRootWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    // Xlib learns the screen's size when it connects, so a fresh connection for each grab sees the
    // size after earlier RandR changes.
    const int screen = DefaultScreen(display);
    const int w = DisplayWidth(display, screen);
    const int h = DisplayHeight(display, screen);
    XImage* grabbed =
        XGetImage(display, RootWindow(display, screen), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    QImage result(w, h, QImage::Format_RGB32);
    // A pixel of a 24-bit screen carries no alpha, while Format_RGB32 expects its top byte to be
    // 0xff.
    for (int y = 0; grabbed && y < h; ++y)
        for (int x = 0; x < w; ++x)
            result.setPixel(x, y, 0xff000000u | QRgb(XGetPixel(grabbed, x, y)));
    if (grabbed)
        XDestroyImage(grabbed);
    XCloseDisplay(display);
    return result;
}
