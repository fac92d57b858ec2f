// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The installed product on the desktops of Debian, each with its real desktop
// program drawing the desktop (caja, pcmanfm, pcmanfm-qt, xfdesktop, or a
// bare window manager), on an X server with real RandR monitors, also with no
// monitor at the screen's corner. After two scheduled changes the desktop
// program still runs and the screen inside each monitor is that monitor's
// part of the composed wallpaper; a desktop program started again (a new
// log-on after a normal log-out, or after a crash) shows the same picture
// before the product runs again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

#include <poll.h>
#include <sys/resource.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/core/RegistryStore.h"
#include "platform/system/DesktopProgramWatch.h"
#include "platform/system/RootWindowWallpaper.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestInstall.h"
#include "tests/support/TestWait.h"
#include "tests/support/XorgDummyServer.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 30000;
// Two scheduled changes, each composing and handing the picture on.
constexpr int kTwoChangesMs = 90000;

// Monitors side by side, the second lower; and the same with none at the
// screen's corner (a switched-off laptop panel left of them).
const QList<QRect> kSideBySide{QRect(0, 0, 800, 600), QRect(800, 60, 640, 480)};
const QList<QRect> kOffTheCorner{QRect(160, 0, 800, 600), QRect(960, 120, 640, 480)};
const QList<QRect> kOneMonitor{QRect(0, 0, 800, 600)};
// The first monitor lower than the second: their tops are 300 pixels apart.
const QList<QRect> kNotTopAligned{QRect(0, 300, 800, 600), QRect(800, 0, 640, 480)};

// A picture whose every part is told from the others: a colour of its own,
// gradients both ways and stripes.
QImage Picture(int n)
{
    QImage image(400, 300, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / 399 + 70 * n) & 255, (y * 255 / 299 + 40 * n) & 255,
                                ((x / 25 + y / 25) % 2) * 120 + 30 * n));
    return image;
}

// The mean difference of the channels (0-255) between the screen and the
// wallpaper inside one monitor; 255 when the wallpaper does not cover it.
double MeanDifference(const QImage& screen, const QImage& wallpaper, const QRect& monitor)
{
    if (!screen.rect().contains(monitor) || !wallpaper.rect().contains(monitor))
        return 255;
    double sum = 0;
    for (int y = monitor.top(); y <= monitor.bottom(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* w = reinterpret_cast<const QRgb*>(wallpaper.constScanLine(y));
        for (int x = monitor.left(); x <= monitor.right(); ++x)
            sum += std::abs(qRed(s[x]) - qRed(w[x])) + std::abs(qGreen(s[x]) - qGreen(w[x])) +
                   std::abs(qBlue(s[x]) - qBlue(w[x]));
    }
    return sum / (3.0 * monitor.width() * monitor.height());
}

// The processes of `program` started with `arguments` that draw on
// `display` (a desktop program that the product started again is not the
// test's child; the same program as the desktop's tool has others), zombies
// left out.
QList<pid_t> ProgramsOnDisplay(const QString& program, const QStringList& arguments, const QString& display)
{
    QList<pid_t> found;
    const QDir proc("/proc");
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        if (!number || QFileInfo(QFile::symLinkTarget(proc.filePath(entry) + "/exe")).fileName() != program)
            continue;
        QFile stat(proc.filePath(entry) + "/stat");
        QFile environment(proc.filePath(entry) + "/environ");
        QFile commandLine(proc.filePath(entry) + "/cmdline");
        if (!stat.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly) ||
            !commandLine.open(QIODevice::ReadOnly))
            continue;
        QStringList given;
        for (const QByteArray& argument : commandLine.readAll().split('\0'))
            given << QString::fromLocal8Bit(argument);
        // argv[0] first, and an empty piece after the last NUL.
        if (given.mid(1, given.size() - 2) != arguments)
            continue;
        const QByteArray state = stat.readAll();
        const qsizetype close = state.lastIndexOf(')');
        if (close < 0 || state.mid(close + 2, 1) == "Z")
            continue;
        if (environment.readAll().split('\0').contains("DISPLAY=" + display.toUtf8()))
            found << pid;
    }
    return found;
}

// When a process started, in milliseconds since the epoch (-1 when unknown):
// its start in clock ticks after boot (/proc/<pid>/stat, field 22), taken
// back from now on the clock that counts since boot.
qint64 StartedAt(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    struct timespec sinceBoot
    {
    };
    if (close < 0 || fields.size() < 20 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return -1;
    const qint64 bootMs = qint64(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1000000;
    return QDateTime::currentMSecsSinceEpoch() - bootMs + fields[19].toLongLong() * 1000 / ::sysconf(_SC_CLK_TCK);
}

void Stop(QProcess& process, int signal = SIGTERM)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), signal);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

struct DesktopProgram
{
    QString program; // empty: a bare window manager draws nothing
    QStringList arguments;
};

struct Case
{
    const char* name;
    QString currentDesktop; // XDG_CURRENT_DESKTOP
    QList<QRect> monitors;
    DesktopProgram desktop;
    // How the desktop program ends before it starts again: a log-out
    // (SIGTERM) or a crash (SIGKILL).
    int endSignal = SIGTERM;
    // pcmanfm-qt's profile (below the configuration folder): the update
    // writes its mode there after the desktop already shows the picture, so
    // the session ends only when the profile names the newest picture with
    // the mode "stretch".
    QString lxqtProfile = {};
    // The X screen, where it is larger than the monitors' bounding box.
    QSize screen = {};
    // xfdesktop's icons: 0 none, 2 those of the desktop folder.
    int xfceIconStyle = 0;
};

class DesktopPrograms : public InstalledBuildSuite<::testing::TestWithParam<Case>>
{
  protected:
    void TearDown() override
    {
        Stop(m_orvela);
        if (HasFailure()) {
            QFile log(OrvelaLog());
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "Orvela's standard error:\n%s\n", log.readAll().constData());
        }
        if (!m_desktopProgram.isEmpty())
            EndDesktop(SIGKILL);
        Stop(m_desktop);
        Stop(m_windowManager);
        Stop(m_bus);
    }

    // Ends the desktop program on the test's display, also one that the
    // product started again, as a log-out (SIGTERM) or a crash (SIGKILL)
    // does, and waits until it has ended.
    void EndDesktop(int signal)
    {
        for (const pid_t pid : ProgramsOnDisplay(m_desktopProgram, m_desktopArguments, m_display))
            ::kill(pid, signal);
        EXPECT_TRUE(WaitUntil(
            [&] { return ProgramsOnDisplay(m_desktopProgram, m_desktopArguments, m_display).isEmpty(); }, kDeadlineMs))
            << m_desktopProgram.toStdString() << " did not end";
        m_desktop.waitForFinished(kDeadlineMs);
    }

    static QString Program() { return Prefix() + "/lib/Orvela/Orvela"; }
    QString OrvelaLog() const { return m_env.Root() + "/orvela-stderr.txt"; }
    QByteArray OrvelaSaid() const
    {
        QFile log(OrvelaLog());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    QString Bitmap() const { return m_env.DataHome() + "/Kestrune/Orvela/Desktop Wallpaper.bmp"; }

    static void StoreInt(const QString& section, const QString& name, uint32_t value)
    {
        ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteDword(kProductKey + "\\" + section, name, value));
    }

    // The icons a user placed on pcmanfm's second monitor, in the file that
    // its wallpaper goes to as well; a fresh profile shows a colour there.
    // pcmanfm started before the product named its picture there: the
    // product starts it again.
    static inline const QByteArray kLxdeIcon = "[notes.txt]\nx=40\ny=52\n";
    QString LxdeSecondMonitor() const { return m_env.ConfigHome() + "/pcmanfm/LXDE/desktop-items-1.conf"; }
    void PlaceLxdeIcon()
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(LxdeSecondMonitor()).absolutePath()));
        QFile items(LxdeSecondMonitor());
        ASSERT_TRUE(items.open(QIODevice::WriteOnly));
        ASSERT_GT(items.write("[*]\nwallpaper_mode=color\nwallpaper_common=1\ndesktop_bg=#000000\n\n" + kLxdeIcon), 0);
    }

    // The user's pictures, a change every few seconds, nothing from outside.
    void PrepareUser(const Case& c)
    {
        m_env.Set("XDG_PICTURES_DIR", QString());
        m_env.Set("XDG_CACHE_HOME", m_env.Home() + "/.cache");
        const QString pictures = m_env.Home() + "/Pictures";
        ASSERT_TRUE(QDir().mkpath(pictures));
        for (int n = 0; n < 4; ++n)
            ASSERT_TRUE(Picture(n).save(pictures + QString("/picture%1.png").arg(n)));
        StoreInt("Wallpapers", "Schedule", 1);
        StoreInt("Wallpapers", "UpdateSecondInterval", 6);
        StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
        StoreInt("Settings", "NewVersionsCheckAuto", 0);
        // GTK programs would look for an accessibility bus; Qt programs draw
        // on the X server, not off screen as the tests' own Qt does.
        m_env.Set("NO_AT_BRIDGE", "1");
        m_env.Set("QT_QPA_PLATFORM", "xcb");
        // xfdesktop draws its icons (Trash, File System, Home) over the
        // first monitor's wallpaper by default; how far they are from the
        // picture below depends on the picture. The user here shows none
        // (icon style 0), or the icons of the desktop folder (style 2), which
        // is empty, without the special ones: then xfdesktop paints the
        // wallpaper through its icon view, and the screen is still the
        // wallpaper alone whatever picture is shown.
        const QString xfconf = m_env.ConfigHome() + "/xfce4/xfconf/xfce-perchannel-xml";
        ASSERT_TRUE(QDir().mkpath(xfconf));
        QFile desktop(xfconf + "/xfce4-desktop.xml");
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        ASSERT_GT(desktop.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
                                        "  <property name=\"desktop-icons\" type=\"empty\">\n"
                                        "    <property name=\"style\" type=\"int\" value=\"%1\"/>\n"
                                        "    <property name=\"file-icons\" type=\"empty\">\n"
                                        "      <property name=\"show-home\" type=\"bool\" value=\"false\"/>\n"
                                        "      <property name=\"show-filesystem\" type=\"bool\" value=\"false\"/>\n"
                                        "      <property name=\"show-trash\" type=\"bool\" value=\"false\"/>\n"
                                        "      <property name=\"show-removable\" type=\"bool\" value=\"false\"/>\n"
                                        "    </property>\n"
                                        "  </property>\n"
                                        "</channel>\n")
                                    .arg(c.xfceIconStyle)
                                    .toUtf8()),
                  0);
        if (c.xfceIconStyle != 0) {
            ASSERT_TRUE(QDir().mkpath(m_env.Home() + "/Desktop"));
        }
    }

    void StartSessionBus()
    {
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(m_bus.waitForReadyRead(kDeadlineMs));
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void StartWindowManager()
    {
        m_windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(m_windowManager.waitForStarted(kDeadlineMs));
        // It runs once it announces its workspace.
        ASSERT_TRUE(WaitUntil([] {
            QProcess xprop;
            xprop.start("xprop", {"-root", "_NET_CURRENT_DESKTOP"});
            return xprop.waitForFinished(5000) && xprop.readAll().contains("= 0");
        }));
    }

    // Starts the desktop program and waits until its desktop window covers
    // the monitors.
    void StartDesktop(const Case& c)
    {
        m_desktopProgram = c.desktop.program;
        m_desktopArguments = c.desktop.arguments;
        m_desktop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_desktop.setStandardOutputFile(QProcess::nullDevice());
        m_desktop.start(c.desktop.program, c.desktop.arguments);
        ASSERT_TRUE(m_desktop.waitForStarted(kDeadlineMs)) << c.desktop.program.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return !RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty(); }))
            << c.desktop.program.toStdString() << " shows no desktop window";
    }

    void StartOrvela()
    {
        // What it says on standard error, where it says what it could not
        // show; shown again when a test fails.
        m_orvela.setStandardErrorFile(OrvelaLog(), QIODevice::Append);
        m_orvela.setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        m_orvela.setProcessEnvironment(environment);
        m_orvela.start(Program(), {"/startup"});
        ASSERT_TRUE(m_orvela.waitForStarted(kDeadlineMs));
    }

    // The file the desktop records as its wallpaper once it shows it; the
    // next start shows it again at once.
    static QString RecordedAsShown()
    {
        return RegistryStore(RegistryHive::CurrentUser)
            .ReadString("Control Panel\\Desktop", "Wallpaper")
            .value_or(QString());
    }

    // The wallpaper file's time stamp, to count the changes.
    qint64 BitmapStamp() const
    {
        const QFileInfo info(Bitmap());
        return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    }

    // Waits until the wallpaper file was written `count` times more.
    bool WaitForChanges(int count, int timeoutMs)
    {
        qint64 last = BitmapStamp();
        int seen = 0;
        return WaitUntil(
            [&] {
                const qint64 now = BitmapStamp();
                if (now != last) {
                    last = now;
                    ++seen;
                }
                return seen >= count;
            },
            timeoutMs);
    }

    // True when the screen inside every monitor is that monitor's part of the
    // wallpaper file as it is now; *report says how far each is from it.
    bool ScreenShowsTheWallpaper(const QList<QRect>& monitors, std::string* report) const
    {
        QImageReader reader(Bitmap());
        const QImage wallpaper = reader.read().convertToFormat(QImage::Format_RGB32);
        const QImage screen = XvfbServer::GrabRootWindow();
        bool all = !wallpaper.isNull();
        *report = QString("wallpaper %1 x %2, screen %3 x %4; ")
                      .arg(wallpaper.width())
                      .arg(wallpaper.height())
                      .arg(screen.width())
                      .arg(screen.height())
                      .toStdString();
        for (const QRect& monitor : monitors) {
            const double difference = MeanDifference(screen, wallpaper, monitor);
            *report += QString("monitor at %1,%2: mean difference %3; ")
                           .arg(monitor.x())
                           .arg(monitor.y())
                           .arg(difference)
                           .toStdString();
            all = all && difference < 1.0;
        }
        return all;
    }

    TestEnv m_env;
    QString m_display;
    QString m_desktopProgram;
    QStringList m_desktopArguments;
    QProcess m_bus;
    QProcess m_windowManager;
    QProcess m_desktop;
    QProcess m_orvela;
};

TEST_P(DesktopPrograms, EveryMonitorShowsItsPartAndTheDesktopKeepsRunning)
{
    const Case& c = GetParam();
    if (!XorgDummyServer::Installed())
        GTEST_SKIP() << "Xorg with the dummy driver is not installed (scripts/setup installs it)";
    if (!c.desktop.program.isEmpty() && QStandardPaths::findExecutable(c.desktop.program).isEmpty())
        GTEST_SKIP() << c.desktop.program.toStdString() << " is not installed (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(PrepareUser(c));
    if (c.currentDesktop.isEmpty())
        m_env.Set("XDG_CURRENT_DESKTOP", QString());
    else
        m_env.Set("XDG_CURRENT_DESKTOP", c.currentDesktop);
    XorgDummyServer x(c.monitors, c.screen);
    ASSERT_TRUE(x.IsRunning()) << x.Failure().toStdString();
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    m_display = x.DisplayName();
    const QString lxdeSecondMonitor = LxdeSecondMonitor();
    if (c.currentDesktop == "LXDE") {
        ASSERT_NO_FATAL_FAILURE(PlaceLxdeIcon());
    }
    ASSERT_NO_FATAL_FAILURE(StartSessionBus());
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    const bool hasDesktop = !c.desktop.program.isEmpty();
    if (hasDesktop) {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    }

    ASSERT_NO_FATAL_FAILURE(StartOrvela());
    ASSERT_TRUE(WaitUntil([&] { return BitmapStamp() >= 0; }, kDeadlineMs)) << "no wallpaper at start";
    // Two scheduled changes on every monitor. pcmanfm and pcmanfm-qt may
    // be started again, but once: not at the second change.
    std::string report;
    ASSERT_TRUE(WaitForChanges(1, kTwoChangesMs)) << "no scheduled change";
    EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs))
        << "the first change: " << report;
    if (c.currentDesktop == "LXDE") {
        // pcmanfm writes a monitor's file again whenever an icon there
        // moves, from what it holds; with a picture per workspace it leaves
        // out "wallpaper=". That is no reason to start it again.
        QFile items(lxdeSecondMonitor);
        ASSERT_TRUE(items.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = items.readAll().split('\n');
        items.close();
        lines.removeIf([](const QByteArray& line) { return line.startsWith("wallpaper="); });
        ASSERT_TRUE(items.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(items.write(lines.join('\n')), 0);
    }
    ASSERT_TRUE(WaitForChanges(1, kTwoChangesMs)) << "no second scheduled change";
    const qint64 secondChange = BitmapStamp();
    EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs)) << report;
    if (hasDesktop) {
        EXPECT_FALSE(ProgramsOnDisplay(c.desktop.program, c.desktop.arguments, m_display).isEmpty())
            << c.desktop.program.toStdString() << " ended";
        for (const pid_t pid : ProgramsOnDisplay(c.desktop.program, c.desktop.arguments, m_display))
            EXPECT_LT(StartedAt(pid), secondChange) << c.desktop.program.toStdString() << " was started again";
    }
    EXPECT_EQ(m_orvela.state(), QProcess::Running);
    if (!c.lxqtProfile.isEmpty()) {
        EXPECT_TRUE(WaitUntil([&] {
            // The update's own pictures, by their time: the profile names the
            // newest.
            const QDir links(m_env.Home() + "/.cache/Orvela/Wallpaper");
            const QStringList pictures = links.entryList({"wallpaper-*"}, QDir::Files | QDir::System, QDir::Name);
            QFile file(m_env.ConfigHome() + "/" + c.lxqtProfile);
            if (pictures.isEmpty() || !file.open(QIODevice::ReadOnly))
                return false;
            const QList<QByteArray> lines = file.readAll().split('\n');
            return lines.contains("WallpaperMode=stretch") &&
                   lines.contains("Wallpaper=" + links.filePath(pictures.last()).toUtf8());
        }));
    }
    Stop(m_orvela);

    // The desktop program starts again (a new log-on, or after a crash) and
    // shows the same picture from its own settings.
    if (hasDesktop) {
        EndDesktop(c.endSignal);
        ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    }
    EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs))
        << "after the desktop program started again: " << report;
    if (c.currentDesktop == "LXDE") {
        QFile items(lxdeSecondMonitor);
        ASSERT_TRUE(items.open(QIODevice::ReadOnly));
        EXPECT_TRUE(items.readAll().contains("\n" + kLxdeIcon)) << "the icon's place on the second monitor is gone";
    }
}

Case Lxqt(const char* name, const QList<QRect>& monitors, int endSignal)
{
    return Case{name,      "LXQt",
                monitors,  {"pcmanfm-qt", {"--desktop", "--profile=lxqt"}},
                endSignal, "pcmanfm-qt/lxqt/settings.conf"};
}

// LXDE: the session in which the product starts for the first time, with
// pcmanfm's desktop running already. LXQt: a normal log-out (pcmanfm-qt
// writes back what it holds) and a crash (it writes nothing). MATE also on
// an X screen wider than the monitors, which caja centres a picture in; Xfce
// also with its desktop icons on.
INSTANTIATE_TEST_SUITE_P(
    RealDesktops, DesktopPrograms,
    ::testing::Values(Case{"Mate", "MATE", kOffTheCorner, {"caja", {"--force-desktop", "-n"}}},
                      Case{"MateOnALargerScreen",
                           "MATE",
                           kSideBySide,
                           {"caja", {"--force-desktop", "-n"}},
                           SIGTERM,
                           {},
                           QSize(1840, 600)},
                      Case{"Lxde", "LXDE", kNotTopAligned, {"pcmanfm", {"--desktop", "--profile", "LXDE"}}},
                      Lxqt("LxqtTwoMonitors", kOffTheCorner, SIGTERM), Lxqt("LxqtOneMonitor", kOneMonitor, SIGKILL),
                      Case{"Xfce", "XFCE", kSideBySide, {"xfdesktop", {}}},
                      Case{"XfceWithIcons", "XFCE", kSideBySide, {"xfdesktop", {}}, SIGTERM, {}, {}, 2},
                      Case{"BareWindowManager", "", kOffTheCorner, {}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// What pcmanfm-qt's profile names as the wallpaper.
QString WallpaperInProfile(const QString& profile)
{
    QFile file(profile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Wallpaper="))
            return QString::fromUtf8(line.mid(10));
    }
    return {};
}

// Tells when a process has read a file: it opened and closed it without
// writing.
class FileReadWatch
{
  public:
    explicit FileReadWatch(const QString& file)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_watching(m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_CLOSE_NOWRITE) >= 0)
    {
    }
    ~FileReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileReadWatch(const FileReadWatch&) = delete;
    FileReadWatch& operator=(const FileReadWatch&) = delete;

    bool Watching() const { return m_watching; }
    bool WaitForRead(int timeoutMs) const
    {
        pollfd ready{m_fd, POLLIN, 0};
        return m_watching && ::poll(&ready, 1, timeoutMs) == 1;
    }

  private:
    int m_fd;
    bool m_watching;
};

// Log-ins under LXQt, where the session manager starts pcmanfm-qt and the
// product together: pcmanfm-qt reads its profile, which names the previous
// session's picture, and loads that picture a moment later (also again,
// when its window is resized). Here it is held right after it read its
// profile while the product starts and hands on a new name, then let go:
// the desktop shows the picture, never black.
class LxqtLogIns : public DesktopPrograms
{
};

TEST_F(LxqtLogIns, TheDesktopIsNeverLeftBlackWhenPcmanfmQtStartsWithTheProduct)
{
    const Case c = Lxqt("LxqtLogIns", kOneMonitor, SIGTERM);
    if (!XorgDummyServer::Installed())
        GTEST_SKIP() << "Xorg with the dummy driver is not installed (scripts/setup installs it)";
    if (QStandardPaths::findExecutable(c.desktop.program).isEmpty())
        GTEST_SKIP() << "pcmanfm-qt is not installed (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(PrepareUser(c));
    m_env.Set("XDG_CURRENT_DESKTOP", c.currentDesktop);
    XorgDummyServer x(c.monitors);
    ASSERT_TRUE(x.IsRunning()) << x.Failure().toStdString();
    m_display = x.DisplayName();
    ASSERT_NO_FATAL_FAILURE(StartSessionBus());
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());

    // The first session: the profile names a picture of the product's.
    std::string report;
    ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    ASSERT_NO_FATAL_FAILURE(StartOrvela());
    ASSERT_TRUE(WaitForChanges(1, kTwoChangesMs)) << "no scheduled change";
    const QString profile = m_env.ConfigHome() + "/" + c.lxqtProfile;
    ASSERT_TRUE(WaitUntil(
        [&] {
            QFile file(profile);
            return !RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty() &&
                   ScreenShowsTheWallpaper(c.monitors, &report) && file.open(QIODevice::ReadOnly) &&
                   file.readAll().contains("\nWallpaperMode=stretch\n") && !WallpaperInProfile(profile).isEmpty() &&
                   RecordedAsShown().endsWith("/Desktop Wallpaper.bmp");
        },
        kTwoChangesMs))
        << report;
    Stop(m_orvela);
    EndDesktop(SIGTERM);
    // From now on no scheduled change hands pcmanfm-qt a picture again: what
    // it shows is what it loads at its start.
    StoreInt("Wallpapers", "UpdateSecondInterval", 24 * 3600);

    int raced = 0;
    for (int logIn = 2; logIn <= 5; ++logIn) {
        SCOPED_TRACE("log-in " + std::to_string(logIn));
        // What the previous session left in the profile.
        const QString named = WallpaperInProfile(profile);
        ASSERT_FALSE(named.isEmpty()) << [&] {
            QFile file(profile);
            return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "no profile";
        }();
        const FileReadWatch read(profile);
        ASSERT_TRUE(read.Watching());
        m_desktop.start(c.desktop.program, c.desktop.arguments);
        ASSERT_TRUE(m_desktop.waitForStarted(kDeadlineMs));
        const auto pid = static_cast<pid_t>(m_desktop.processId());
        ASSERT_TRUE(read.WaitForRead(kDeadlineMs)) << "pcmanfm-qt did not read its profile";
        ::kill(pid, SIGSTOP);
        // The race is made when pcmanfm-qt shows no desktop yet.
        const bool racing = RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty();
        raced += racing ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(StartOrvela());
        EXPECT_TRUE(WaitUntil([&] { return WallpaperInProfile(profile) != named; }, kDeadlineMs))
            << "the product named no new picture";
        if (racing) {
            // The product removes what it no longer needs right after it
            // named the new picture.
            EXPECT_FALSE(WaitUntil([&] { return !QFileInfo::exists(named) && !QFileInfo(named).isSymLink(); }, 3000))
                << "the picture pcmanfm-qt read in its profile was removed while it started: " << named.toStdString();
        }
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(WaitUntil([&] { return !RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty(); }))
            << "pcmanfm-qt shows no desktop window";
        EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs)) << report;
        // A window not painted yet shows the root window's picture; one that
        // could not load its picture turns black a moment later.
        EXPECT_FALSE(WaitUntil([&] { return !ScreenShowsTheWallpaper(c.monitors, &report); }, 5000))
            << "the desktop went black: " << report;
        Stop(m_orvela);
        EndDesktop(SIGTERM);
    }
    EXPECT_GT(raced, 0) << "pcmanfm-qt showed its desktop before it was held at every log-in";
}

// A desktop program that the product started again is the product's child:
// the session manager does not bring it back. The product looks after it:
// one that takes long to start (a busy machine) is waited for and the update
// is not reported as failed; one that crashes is started again and shows the
// picture; one that is stopped and answers nothing is reported, and the
// change is not recorded as shown.
class RestartedDesktopPrograms : public DesktopPrograms
{
  protected:
    void TearDown() override
    {
        DesktopPrograms::TearDown();
        m_x.reset();
    }

    // A session of the case's desktop with its desktop program showing the
    // desktop and scheduled changes every intervalSeconds; the product is
    // not started yet.
    void StartSession(const Case& c, int intervalSeconds)
    {
        ASSERT_NO_FATAL_FAILURE(PrepareUser(c));
        StoreInt("Wallpapers", "UpdateSecondInterval", uint32_t(intervalSeconds));
        m_env.Set("XDG_CURRENT_DESKTOP", c.currentDesktop);
        if (c.currentDesktop == "LXDE") {
            ASSERT_NO_FATAL_FAILURE(PlaceLxdeIcon());
        }
        m_x = std::make_unique<XorgDummyServer>(c.monitors);
        ASSERT_TRUE(m_x->IsRunning()) << m_x->Failure().toStdString();
        m_display = m_x->DisplayName();
        ASSERT_NO_FATAL_FAILURE(StartSessionBus());
        ASSERT_NO_FATAL_FAILURE(StartWindowManager());
        ASSERT_NO_FATAL_FAILURE(StartDesktop(c));
    }

    // The desktop program on the test's display other than those given.
    pid_t OtherThan(const QList<pid_t>& known) const
    {
        for (const pid_t pid : ProgramsOnDisplay(m_desktopProgram, m_desktopArguments, m_display)) {
            if (!known.contains(pid))
                return pid;
        }
        return 0;
    }

    std::unique_ptr<XorgDummyServer> m_x;
};

TEST_P(RestartedDesktopPrograms, AreWaitedForStartedAgainAfterACrashAndReportedWhenStopped)
{
    const Case& c = GetParam();
    if (!XorgDummyServer::Installed())
        GTEST_SKIP() << "Xorg with the dummy driver is not installed (scripts/setup installs it)";
    if (QStandardPaths::findExecutable(c.desktop.program).isEmpty())
        GTEST_SKIP() << c.desktop.program.toStdString() << " is not installed (scripts/setup installs it)";
    // A crashed program leaves no core file behind.
    const struct rlimit noCore
    {
        0, 0
    };
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    ASSERT_NO_FATAL_FAILURE(StartSession(c, 20));
    const auto first = static_cast<pid_t>(m_desktop.processId());
    ASSERT_NO_FATAL_FAILURE(StartOrvela());

    // The first update starts it again; held at its start for longer than
    // a quiet machine would take, as a busy one holds it.
    pid_t restarted = 0;
    ASSERT_TRUE(WaitUntil([&] { return (restarted = OtherThan({first})) != 0; }, kTwoChangesMs))
        << c.desktop.program.toStdString() << " was not started again";
    ::kill(restarted, SIGSTOP);
    EXPECT_FALSE(WaitUntil([&] { return OrvelaSaid().contains("was not shown"); }, 15000))
        << "reported as failed while the desktop program was starting: " << OrvelaSaid().toStdString();
    ::kill(restarted, SIGCONT);
    std::string report;
    EXPECT_TRUE(WaitUntil([&] { return ScreenShowsTheWallpaper(c.monitors, &report); }, kDeadlineMs)) << report;
    EXPECT_TRUE(WaitUntil([&] { return RecordedAsShown().endsWith("/Desktop Wallpaper.bmp"); }, kDeadlineMs));
    EXPECT_FALSE(OrvelaSaid().contains("was not shown")) << OrvelaSaid().toStdString();

    // It crashes: it comes back and shows the picture.
    ::kill(restarted, SIGSEGV);
    pid_t again = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return (again = OtherThan({first, restarted})) != 0;
        },
        kDeadlineMs))
        << c.desktop.program.toStdString() << " did not come back after a crash";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty() &&
                   ScreenShowsTheWallpaper(c.monitors, &report);
        },
        kDeadlineMs))
        << "after the crash: " << report;

    // It is stopped: the next change is reported and not recorded as shown.
    if (again != 0) {
        ::kill(again, SIGSTOP);
        EXPECT_TRUE(WaitUntil([&] { return OrvelaSaid().contains("does not answer"); }, kTwoChangesMs))
            << OrvelaSaid().toStdString();
        EXPECT_TRUE(WaitUntil([] { return !RecordedAsShown().endsWith("/Desktop Wallpaper.bmp"); }));
        ::kill(again, SIGCONT);
    }
}

// On a machine so busy that the desktop program started again takes longer
// than the product waits for it, the update is reported as failed; when the
// desktop then shows the picture after all, the report is taken back: the
// notification goes, and the change is recorded as shown, as the user sees
// it. No other change comes meanwhile.
TEST_P(RestartedDesktopPrograms, AFailureReportedBecauseItWasLateIsWithdrawnWhenItShows)
{
    const Case& c = GetParam();
    if (!XorgDummyServer::Installed())
        GTEST_SKIP() << "Xorg with the dummy driver is not installed (scripts/setup installs it)";
    if (QStandardPaths::findExecutable(c.desktop.program).isEmpty())
        GTEST_SKIP() << c.desktop.program.toStdString() << " is not installed (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(StartSession(c, 20));
    RecordingNotifications notifications(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(notifications.IsRegistered());
    const auto first = static_cast<pid_t>(m_desktop.processId());
    ASSERT_NO_FATAL_FAILURE(StartOrvela());

    // The first change starts it again; it is held before it shows its
    // desktop, for longer than the product waits for it. The change after
    // comes only a day later.
    pid_t restarted = 0;
    ASSERT_TRUE(WaitUntil([&] { return (restarted = OtherThan({first})) != 0; }, kTwoChangesMs))
        << c.desktop.program.toStdString() << " was not started again";
    // A GTK program grabs the X server for a moment while it sets up the
    // root window: held inside such a grab it would hold every other client
    // too (the product, the test). It is let go on and held again then.
    const auto serverAnswers = [] {
        QProcess xprop;
        xprop.start("xprop", {"-root", "_NET_CURRENT_DESKTOP"});
        const bool answered = xprop.waitForFinished(3000);
        if (!answered) {
            xprop.kill();
            xprop.waitForFinished(3000);
        }
        return answered;
    };
    bool held = false;
    for (int tries = 0; tries < 5 && !held; ++tries) {
        ::kill(restarted, SIGSTOP);
        ASSERT_TRUE(WaitUntil([&] { return ProcessIsStopped(restarted); }, kDeadlineMs));
        held = serverAnswers();
        if (!held) {
            std::printf("%s was held inside a grab of the X server; let go on\n",
                        c.desktop.program.toUtf8().constData());
            ::kill(restarted, SIGCONT);
        }
    }
    ASSERT_TRUE(held) << c.desktop.program.toStdString() << " could not be held outside a grab of the X server";
    StoreInt("Wallpapers", "UpdateSecondInterval", 24 * 3600);
    ASSERT_TRUE(RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty())
        << c.desktop.program.toStdString() << " showed its desktop before it could be held";
    const auto toldNotShown = [&] {
        for (qsizetype i = 0; i < notifications.shown.size(); ++i) {
            if (notifications.shown[i].body.contains("The wallpaper was not shown."))
                return uint(i + 1);
        }
        return 0U;
    };
    ASSERT_TRUE(WaitUntil([&] { return toldNotShown() != 0; }, 3 * kTwoChangesMs))
        << "no failure reported: " << OrvelaSaid().toStdString();
    const uint notice = toldNotShown();
    EXPECT_TRUE(OrvelaSaid().contains("was not shown")) << OrvelaSaid().toStdString();
    EXPECT_FALSE(RecordedAsShown().endsWith("/Desktop Wallpaper.bmp"));
    const qint64 change = BitmapStamp();

    // It goes on and shows the picture.
    ::kill(restarted, SIGCONT);
    std::string report;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !RootWindowWallpaper::FindDesktopWindow(c.monitors).isEmpty() &&
                   ScreenShowsTheWallpaper(c.monitors, &report);
        },
        kDeadlineMs))
        << report;
    EXPECT_TRUE(WaitUntil([&] { return notifications.closed.contains(notice); }, kDeadlineMs))
        << "the failure is still told; closed: " << notifications.closed.size();
    EXPECT_TRUE(WaitUntil([&] { return RecordedAsShown().endsWith("/Desktop Wallpaper.bmp"); }, kDeadlineMs))
        << "the change is still recorded as not shown";
    EXPECT_TRUE(OrvelaSaid().contains("is shown now")) << OrvelaSaid().toStdString();
    EXPECT_EQ(BitmapStamp(), change) << "another change came meanwhile";
    // Told once, taken back once.
    qsizetype told = 0;
    for (const RecordingNotifications::Shown& shown : notifications.shown)
        told += shown.body.contains("was not shown") ? 1 : 0;
    EXPECT_EQ(told, 1) << OrvelaSaid().toStdString();
    EXPECT_EQ(notifications.closed, QList<uint>{notice});
}

INSTANTIATE_TEST_SUITE_P(
    RealDesktops, RestartedDesktopPrograms,
    ::testing::Values(Case{"Lxde", "LXDE", kSideBySide, {"pcmanfm", {"--desktop", "--profile", "LXDE"}}},
                      Lxqt("Lxqt", kOneMonitor, SIGTERM)),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
