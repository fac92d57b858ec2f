// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "tests/support/XorgDummyServer.h"

#include <algorithm>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/support/ServerProcess.h"

// Xlib's macros (Bool, Status, None) after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Starts a private Xorg with the dummy driver and lays out its outputs as the test's monitors. The
// constructor writes a configuration into a temporary folder, starts the server, points DISPLAY at
// it and lets xrandr give each output its mode. PlaceOutputs then moves the CRTCs to their exact
// places, and a final listing confirms the result. The order matters: xrandr and Xlib find the
// server through DISPLAY, and PlaceOutputs reuses the CRTCs and modes that xrandr set. The
// destructor hands the process and the saved DISPLAY to EndServer.
const char* const kXorg = "/usr/lib/xorg/Xorg";
const char* const kDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

// Enough video memory for a framebuffer of 4096 x 2048 at 32 bits.
const char* const kConfig = R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
)";

int RunXrandr(const QStringList& arguments, QString* output = nullptr)
{
    return RunClient(QStringLiteral("xrandr"), arguments, output, 20000);
}

// Moves each output's CRTC to its monitor's place. xrandr's tool always
// shifts the outputs so that one sits at the screen's corner; RandR itself
// takes any place inside the screen.
bool PlaceOutputs(const QList<QRect>& monitors, QSize screen)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    // A default QSize is -1 x -1, so it counts as 0 here and the monitors alone decide the size.
    // The screen has to reach each monitor's far edge, because RandR refuses a CRTC that lies
    // partly outside it.
    int width = std::max(screen.width(), 0);
    int height = std::max(screen.height(), 0);
    for (const QRect& m : monitors) {
        width = std::max(width, m.x() + m.width());
        height = std::max(height, m.y() + m.height());
    }
    bool ok = true;
    // The grab keeps other clients from acting on a half-changed layout.
    XGrabServer(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    // Millimetres at 96 dots per inch.
    XRRSetScreenSize(display, root, width, height, width * 254 / 960, height * 254 / 960);
    for (qsizetype i = 0; i < monitors.size() && resources; ++i) {
        const QByteArray name = QStringLiteral("DUMMY%1").arg(i).toLatin1();
        for (int o = 0; o < resources->noutput; ++o) {
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[o]);
            // An output that is switched off has no CRTC and is passed over.
            if (output && name == output->name && output->crtc) {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
                RROutput id = resources->outputs[o];
                // Mode and rotation stay as xrandr left them; only the position changes. After one
                // failure the short circuit skips further changes, while the loop still frees what
                // it fetched.
                ok = ok && crtc &&
                     XRRSetCrtcConfig(display, resources, output->crtc, CurrentTime, monitors[i].x(), monitors[i].y(),
                                      crtc->mode, crtc->rotation, &id, 1) == Success;
                if (crtc)
                    XRRFreeCrtcInfo(crtc);
            }
            if (output)
                XRRFreeOutputInfo(output);
        }
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XUngrabServer(display);
    XCloseDisplay(display);
    return ok && resources;
}

} // namespace

bool XorgDummyServer::Installed()
{
    return QFileInfo(QString::fromLatin1(kXorg)).isExecutable() && QFileInfo::exists(QString::fromLatin1(kDriver));
}

XorgDummyServer::XorgDummyServer(const QList<QRect>& monitors, QSize screen)
{
    // Saved before the first return, since the destructor passes both on even when no server was
    // started. The flag tells an unset DISPLAY from an empty one.
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_previousDisplay = qEnvironmentVariable("DISPLAY");
    if (!Installed() || !m_dir.isValid()) {
        m_failure = QStringLiteral("Xorg with the dummy driver is not installed");
        return;
    }
    const QString config = m_dir.path() + QStringLiteral("/xorg.conf");
    const QString log = m_dir.path() + QStringLiteral("/Xorg.log");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kConfig) < 0)
        return;
    // QFile buffers its writes, so the file must be closed before the server reads it.
    file.close();
    // An empty configuration folder: nothing of the machine's own applies.
    const QString configDir = m_dir.path() + QStringLiteral("/xorg.conf.d");
    if (!QDir().mkpath(configDir))
        return;

    const QByteArray configBytes = config.toLocal8Bit();
    const QByteArray configDirBytes = configDir.toLocal8Bit();
    const QByteArray logBytes = log.toLocal8Bit();
    // With -displayfd the server picks a free display number and writes it to that descriptor.
    // With -noreset the modes and positions outlast each xrandr run; otherwise the server would
    // reset when its last client leaves.
    const long pid = StartServer(
        [&](const QByteArray& fd) {
            execl(kXorg, kXorg, "-displayfd", fd.constData(), "-noreset", "-nolisten", "tcp", "-config",
                  configBytes.constData(), "-configdir", configDirBytes.constData(), "-logfile", logBytes.constData(),
                  static_cast<char*>(nullptr));
        },
        m_display);
    if (pid < 0) {
        QFile logFile(log);
        if (logFile.open(QIODevice::ReadOnly))
            m_failure = QString::fromLocal8Bit(logFile.readAll().right(2000));
        return;
    }
    // Set before the layout steps, so that the destructor still has a process to end when one of
    // them returns early.
    m_pid = pid;
    qputenv("DISPLAY", m_display.toLatin1());

    // Each monitor an output of its own, with the mode of its size.
    QStringList arguments;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors[i];
        const QString output = QStringLiteral("DUMMY%1").arg(i);
        const QString mode = QStringLiteral("%1x%2").arg(m.width()).arg(m.height());
        // DUMMY0 gets no --addmode, so its size must be a mode the server already lists for it.
        if (i > 0 && RunXrandr({QStringLiteral("--addmode"), output, mode}) != 0) {
            m_failure = QStringLiteral("xrandr could not give %1 the mode %2").arg(output, mode);
            return;
        }
        // A second monitor of 640 x 480 at (800, 0) adds "--output DUMMY1 --mode 640x480 --pos
        // 800x0".
        arguments << QStringLiteral("--output") << output << QStringLiteral("--mode") << mode << QStringLiteral("--pos")
                  << QStringLiteral("%1x%2").arg(m.x()).arg(m.y());
    }
    if (RunXrandr(arguments) != 0 || !PlaceOutputs(monitors, screen)) {
        m_failure = QStringLiteral("xrandr could not place the monitors: ") + arguments.join(u' ');
        return;
    }
    QString listing;
    RunXrandr({QStringLiteral("--listmonitors")}, &listing);
    bool placed = listing.startsWith(QStringLiteral("Monitors: %1").arg(monitors.size()));
    // The trailing blank ends the number: "+0+60 " does not match a monitor at "+0+600 ".
    for (const QRect& m : monitors)
        placed = placed && listing.contains(QStringLiteral("+%1+%2 ").arg(m.x()).arg(m.y()));
    if (!placed)
        m_failure = QStringLiteral("the server shows other monitors: ") + listing;
}

XorgDummyServer::~XorgDummyServer()
{
    // The body runs before m_dir is destroyed, so EndServer is called while the server's
    // configuration and log still exist.
    EndServer(m_pid, 10000, m_hadDisplay, m_previousDisplay);
}
