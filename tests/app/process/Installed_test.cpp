// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The product installed as a user installs it (cmake --install into a
// private prefix) and used in a session of its own: a fresh X server with a
// window manager and, where it matters, a tray. The first start of a new
// user, the start at log-on in a later session, a tray that comes up late,
// the installation found without any record of it, the installation's own
// screensaver, and the installation step without a display.
#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestInstall.h"
#include "tests/support/TestWait.h"
#include "tests/support/TrayHost.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
constexpr int kDeadlineMs = 20000;

// One installation for the whole program, made the way scripts/install
// makes it: cmake --install of the build into a prefix.
class InstalledProduct : public InstalledBuildSuite<>
{
  protected:
    static QString Folder() { return Prefix() + "/lib/Orvela"; }
    static QString Program(const QString& name) { return Folder() + "/" + name; }

    void SetUp() override
    {
        // Nothing records the installation: the programs find it themselves.
        // The Windows and System folders are the installation's own.
        m_env.Set("ORVELA_WINDOWS_DIR", QString());
        m_env.Set("ORVELA_SYSTEM_DIR", QString());
        m_env.Set("ORVELA_COMMON_APPDATA", QString());
    }

    // The session's environment for a started program.
    QProcessEnvironment Session() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        return environment;
    }

    static void StoreInt(const QString& section, const QString& name, uint32_t value)
    {
        ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteDword(kProductKey + "\\" + section, name, value));
    }

    // No schedule and no daily check: nothing but the start itself changes
    // the desktop or reaches outside.
    static void NoScheduleNoCheck()
    {
        StoreInt("Wallpapers", "Schedule", 0);
        StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
    }

    // Starts the installed program in the session (no argument: from the
    // menu; /startup: at log-on) and waits until it runs.
    void StartProgram(QProcess& program, const QStringList& arguments) const
    {
        program.setProcessEnvironment(Session());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(Program("Orvela"), arguments);
        ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
    }

    // A window manager for the session, as a desktop has one.
    void StartWindowManager(QProcess& wm, const XvfbServer& x) const
    {
        wm.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(wm.waitForStarted(kDeadlineMs));
        // It runs once it has announced itself on the root window.
        ASSERT_TRUE(WaitUntil([&] {
            QString output;
            x.Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &output);
            return output.contains("window id");
        }));
    }

    // The root window once it no longer changes (a window manager that has
    // just come up may still be painting it).
    static QImage SettledRoot()
    {
        QImage previous = XvfbServer::GrabRootWindow();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(200);
            QImage current = XvfbServer::GrabRootWindow();
            if (current == previous)
                return current;
            previous = current;
        }
        return previous;
    }

    static int Windows(const XvfbServer& x, const QString& name) { return int(x.ShownWindows(name).size()); }

    QString DataFolder() const { return m_env.DataHome() + "/Kestrune/Orvela"; }

    // A text file in UTF-8, or in UTF-16 with its byte-order mark (the
    // theme-list files).
    static QString ReadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xFF\xFE"))
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        return QString::fromUtf8(bytes);
    }

    static void Stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    TestEnv m_env;
};

QImage SolidImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

TEST_F(InstalledProduct, TheInstallationStepWorksWithoutADisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    struct Case
    {
        QStringList arguments;
        QString output; // a pattern of the standard output
    };
    const Case cases[] = {
        {{"--register-install", Folder()}, ""},
        // The version as the About box names it.
        {{"--version"}, "^Orvela 1\\.00 beta 7\\n$"},
        {{"--help"}, "--register-install"},
        {{"--help"}, "--unregister-install FOLDER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(Program("Orvela"), c.arguments);
        ASSERT_TRUE(program.waitForFinished(kDeadlineMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_TRUE(QRegularExpression(c.output).match(QString::fromUtf8(program.readAllStandardOutput())).hasMatch());
    }
    EXPECT_EQ(RegistryStore(RegistryHive::LocalMachine).ReadString(kProductKey, "InstallDir"),
              QFileInfo(Folder()).canonicalFilePath());
}

TEST_F(InstalledProduct, LaysOutTheProgramsTheMenuEntryAndTheOwnScreensaver)
{
    for (const char* name : {"Orvela", "Orvela.scr", "Pollmate", "Farlo", "orvela-screensaver-activator"})
        EXPECT_TRUE(QFileInfo(Program(name)).isExecutable()) << name;
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/LanguageFrench/Orvela.rcc"));
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/Images/WallpaperPreview.jpg"));
    EXPECT_FALSE(QDir(Folder() + "/Images/Wallpapers").entryList({"*.jpg"}).isEmpty());
    // The help pages of every window, in both languages.
    for (const char* language : {"english", "french"}) {
        const QStringList pages = QDir(Folder() + "/Help/" + language).entryList({"*.html"});
        EXPECT_TRUE(pages.contains("index.html")) << language;
        EXPECT_EQ(pages, QDir(QStringLiteral(ORVELA_INSTALL_TREE "/Help/") + language).entryList({"*.html"}))
            << language;
        EXPECT_GE(pages.size(), 11) << language;
    }
    // The Windows folder holds the installation's own screensaver.
    EXPECT_EQ(QFileInfo(Folder() + "/Windows/Orvela.scr").canonicalFilePath(),
              QFileInfo(Program("Orvela.scr")).canonicalFilePath());
    EXPECT_EQ(QFileInfo(Prefix() + "/bin/orvela").canonicalFilePath(),
              QFileInfo(Program("Orvela")).canonicalFilePath());
    const QString menu = ReadFile(Prefix() + "/share/applications/orvela.desktop");
    EXPECT_TRUE(menu.contains("\nExec=\"" + Folder() + "/Orvela\"\n")) << menu.toStdString();
    EXPECT_TRUE(menu.contains("\nIcon=orvela\n"));
    EXPECT_TRUE(QFileInfo::exists(Prefix() + "/share/icons/hicolor/32x32/apps/orvela.png"));
    // The icon drawn to scale beside the picture: an SVG document of the same square.
    QFile svg(Prefix() + "/share/icons/hicolor/scalable/apps/orvela.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    EXPECT_EQ(xml.attributes().value("viewBox"), QStringLiteral("0 0 32 32"));
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QString activator = ReadFile(Folder() + "/orvela-screensaver-activator.desktop");
    EXPECT_TRUE(activator.contains("\nExec=\"" + Folder() + "/orvela-screensaver-activator\"\n"))
        << activator.toStdString();
}

// A new user starts the installed program from the menu: the first-run
// wizard comes up before anything is composed, and the default list holds
// the user's pictures (or, with none, the installation's sample wallpapers,
// found without any record of the installation).
TEST_F(InstalledProduct, TheFirstStartShowsTheWizardAndListsTheUsersPictures)
{
    struct Case
    {
        const char* name;
        bool pictures;
    };
    for (const Case& c : {Case{"pictures folder with images", true}, Case{"empty pictures folder", false}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        SetUp();
        // The pictures folder by its default place, ~/Pictures.
        env.Set("XDG_PICTURES_DIR", QString());
        const QString pictures = env.Home() + "/Pictures";
        ASSERT_TRUE(QDir().mkpath(pictures + "/Holidays"));
        if (c.pictures) {
            ASSERT_TRUE(SolidImage(64, 48, qRgb(10, 120, 30)).save(pictures + "/Holidays/lake.jpg"));
        }
        XvfbServer x(800, 600);
        ASSERT_TRUE(x.IsRunning());
        QProcess wm;
        StartWindowManager(wm, x);
        const QImage before = SettledRoot();

        QProcess program;
        ASSERT_NO_FATAL_FAILURE(StartProgram(program, {}));
        ASSERT_TRUE(WaitUntil([&] { return Windows(x, "New installation setup") == 1; }))
            << "the first-run wizard did not come up";
        // Nothing was put on the desktop before the user has answered: the
        // screen's corners, which the centred wizard leaves free, are as
        // they were, and no wallpaper is recorded.
        const QImage during = XvfbServer::GrabRootWindow();
        ASSERT_EQ(during.size(), before.size());
        for (const QPoint corner : {QPoint(2, 2), QPoint(797, 2), QPoint(2, 597), QPoint(797, 597)})
            EXPECT_EQ(during.pixel(corner), before.pixel(corner)) << corner.x() << "," << corner.y();
        EXPECT_FALSE(RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "Wallpaper").has_value());

        const QString list = ReadFile(env.DataHome() + "/Kestrune/Orvela/Wallpaper Theme Lists/Orvela/Wallpapers.xml");
        const QString expected = c.pictures ? pictures : Folder() + "/Images/Wallpapers";
        EXPECT_TRUE(list.contains("<DiskPath>" + expected + "</DiskPath>")) << list.toStdString();
        EXPECT_TRUE(list.contains("<Type>Folder</Type>")) << list.toStdString();
        // The start at log-on that the setting asks for by default.
        EXPECT_TRUE(ReadFile(env.ConfigHome() + "/autostart/orvela.desktop")
                        .contains("\nExec=" + Folder() + "/Orvela /startup\n"));
        Stop(program);
        Stop(wm);
    }
}

// A new user goes through the first-run wizard with the keyboard (Return on
// every page, Finish on the last): the first wallpaper is on the desktop at
// once, not one interval (60 s) later.
TEST_F(InstalledProduct, TheFirstWallpaperFollowsTheWizardsFinishAtOnce)
{
    const QRgb colour = qRgb(10, 120, 30);
    m_env.Set("XDG_PICTURES_DIR", QString());
    ASSERT_TRUE(QDir().mkpath(m_env.Home() + "/Pictures"));
    ASSERT_TRUE(SolidImage(64, 48, colour).save(m_env.Home() + "/Pictures/lake.png"));
    StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
    XvfbServer x(1920, 1080);
    ASSERT_TRUE(x.IsRunning());
    QProcess wm;
    StartWindowManager(wm, x);

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, {}));
    const QStringList titles = {"Information", "Desktop wallpaper", "Screensavers", "Finish"};
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        QString window;
        ASSERT_TRUE(WaitUntil([&] {
            window = x.ShownWindows("^New installation setup: " + title + "$").value(0);
            return !window.isEmpty();
        }));
        x.Run("xdotool", {"windowactivate", "--sync", window});
        x.Run("xdotool", {"key", "Return"});
    }
    EXPECT_TRUE(WaitUntil([&] { return Windows(x, "New installation setup") == 0; }))
        << "Finish did not end the wizard";
    EXPECT_TRUE(WaitUntil([&] {
        const QImage root = XvfbServer::GrabRootWindow();
        return !root.isNull() && root.pixel(2, 2) == colour && root.pixel(1917, 1077) == colour;
    })) << "the first wallpaper was not shown: "
        << std::hex << XvfbServer::GrabRootWindow().pixel(2, 2) << " "
        << XvfbServer::GrabRootWindow().pixel(1917, 1077);
    EXPECT_EQ(RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "Wallpaper"),
              DataFolder() + "/Desktop Wallpaper.bmp");
    Stop(program);
    Stop(wm);
}

// Logging in again: a new X server (the old root pixmap died with the old
// one), the same home, and the start at log-on: the stored wallpaper is on
// the desktop within seconds, whatever the schedule.
TEST_F(InstalledProduct, AStartAtLogOnShowsTheStoredWallpaperAtOnce)
{
    const QRgb colour = qRgb(200, 40, 90);
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    const QString bmp = DataFolder() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(SolidImage(640, 480, colour).save(bmp, "BMP"));
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteString(kDesktopKey, "Wallpaper", bmp));
    NoScheduleNoCheck();

    XvfbServer x(640, 480);
    ASSERT_TRUE(x.IsRunning());
    QProcess wm;
    StartWindowManager(wm, x);
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, {"/startup"}));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage root = XvfbServer::GrabRootWindow();
            return !root.isNull() && root.pixel(10, 10) == colour && root.pixel(630, 470) == colour;
        },
        10000))
        << "the stored wallpaper was not shown";
    EXPECT_EQ(Windows(x, "^Orvela$"), 0) << "the start at log-on shows no window";
    Stop(program);
    Stop(wm);
}

// At log-on the panel often comes up after the program: the icon goes into
// the tray when it appears, and again after the panel was restarted. Until
// there is a tray, closing the window leaves it in the task list.
TEST_F(InstalledProduct, ATrayThatComesUpLaterGetsTheIcon)
{
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    NoScheduleNoCheck();
    XvfbServer x(1024, 768);
    ASSERT_TRUE(x.IsRunning());
    QProcess wm;
    StartWindowManager(wm, x);

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, {}));
    ASSERT_TRUE(WaitUntil([&] { return Windows(x, "^Orvela$") == 1; }));
    // No tray yet: closing the window must not leave the program out of reach.
    const QString window = x.ShownWindows("^Orvela$").value(0);
    // Alt+F4, which the window manager turns into a close request.
    x.Run("xdotool", {"windowactivate", "--sync", window});
    x.Run("xdotool", {"key", "alt+F4"});
    QString state;
    EXPECT_TRUE(WaitUntil(
        [&] {
            x.Run("xprop", {"-id", window.trimmed(), "WM_STATE"}, &state);
            return state.contains("Iconic");
        },
        10000))
        << state.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);

    QTest::qWait(5000);
    auto startTray = [](QProcess& tray) {
        tray.start("trayer",
                   {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "24"});
        return tray.waitForStarted(kDeadlineMs);
    };
    QProcess tray;
    ASSERT_TRUE(startTray(tray));
    EXPECT_TRUE(WaitUntil([&] { return TrayIconPosition(x).has_value(); })) << "no icon in a tray that came later";

    // The panel restarts: the icon comes back.
    Stop(tray);
    QProcess again;
    ASSERT_TRUE(startTray(again));
    EXPECT_TRUE(WaitUntil([&] { return TrayIconPosition(x).has_value(); })) << "no icon after the tray restarted";
    Stop(program);
    Stop(again);
    Stop(wm);
}

// Orvela.scr /install makes the installation's own screensaver the
// system's; run by the system, it starts one of the installed screensavers.
TEST_F(InstalledProduct, TheOwnScreensaverRunsAnInstalledScreensaver)
{
    const QString log = m_env.Root() + "/argv.log";
    const QString listed = Folder() + "/Windows/listed test.scr";
    {
        QFile file(listed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" + log.toUtf8() + "\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    struct Cleanup
    {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{listed};

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess install;
    install.setProcessEnvironment(environment);
    install.start(Program("Orvela.scr"), {"/install"});
    ASSERT_TRUE(install.waitForFinished(kDeadlineMs));
    EXPECT_EQ(install.exitCode(), 0);
    const QString stored =
        RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, "SCRNSAVE.EXE").value_or(QString());
    EXPECT_EQ(QFileInfo(stored).canonicalFilePath(), QFileInfo(Program("Orvela.scr")).canonicalFilePath());

    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(stored, {"/s"});
    ASSERT_TRUE(run.waitForFinished(kDeadlineMs));
    EXPECT_EQ(ReadFile(log), "listed test.scr /s\n");
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty()) << m_env.MessageBoxLines().join('\n').toStdString();
}

namespace {

// The processes of this user that run a file inside the folder.
QStringList ProcessesRunningFrom(const QString& folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString exe = QFileInfo("/proc/" + pid + "/exe").symLinkTarget();
        exe.remove(QRegularExpression(" \\(deleted\\)$"));
        if (!real.isEmpty() && exe.startsWith(real + "/"))
            found << pid + " " + exe;
    }
    return found;
}

// The process `root` and its descendants, one a line: pid, parent, state,
// the kernel function it waits in, and its command line.
QString WhatRunsUnder(qint64 root)
{
    const auto procFile = [](const QString& pid, const char* name) {
        QFile file("/proc/" + pid + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    struct Entry
    {
        qint64 parent;
        QString line;
    };
    std::map<qint64, Entry> processes;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = procFile(pid, "stat");
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        QByteArray commandLine = procFile(pid, "cmdline");
        commandLine.replace('\0', ' ');
        processes[pid.toLongLong()] = {fields[1].toLongLong(), pid + " parent " + QString::fromUtf8(fields[1]) + " " +
                                                                   QString::fromUtf8(fields[0]) + " " +
                                                                   QString::fromUtf8(procFile(pid, "wchan")) + " " +
                                                                   QString::fromUtf8(commandLine)};
    }
    QString text;
    std::set<qint64> under{root};
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& [pid, entry] : processes)
            if (under.count(entry.parent) != 0 && under.insert(pid).second)
                grown = true;
    }
    for (const qint64 pid : under)
        if (processes.count(pid) != 0)
            text += processes[pid].line + "\n";
    return text;
}

int RunInstallScript(const QStringList& arguments, QString* output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display: the uninstall step runs no Farlo dialog.
    environment.remove("DISPLAY");
    environment.insert("ORVELA_BUILD_DIR", QFileInfo(QStringLiteral(ORVELA_INSTALL_TREE)).absolutePath());
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(ORVELA_SOURCE_DIR) + "/scripts/install", arguments);
    if (!script.waitForFinished(120000)) {
        // What it printed so far and where it and its children wait, not
        // the output of an earlier run: the failure message shows this.
        const QString stuck = WhatRunsUnder(script.processId());
        script.kill();
        script.waitForFinished();
        *output = QString::fromUtf8(script.readAll()) + "\n[did not end within 120 s; still running:]\n" + stuck;
        return -1;
    }
    *output = QString::fromUtf8(script.readAll());
    return script.exitCode();
}

} // namespace

// Two installations made at the same time from one build (two prefixes, or
// two users installing at once): each records the files it installed, so
// uninstalling one removes its own files and leaves the other whole.
TEST_F(InstalledProduct, InstallationsMadeAtOnceEachRemoveTheirOwnFiles)
{
    constexpr int kInstallations = 4;
    QTemporaryDir prefixes[kInstallations];
    std::vector<std::unique_ptr<QProcess>> scripts;
    for (const QTemporaryDir& prefix : prefixes) {
        ASSERT_TRUE(prefix.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.insert("ORVELA_BUILD_DIR", QFileInfo(QStringLiteral(ORVELA_INSTALL_TREE)).absolutePath());
        auto script = std::make_unique<QProcess>();
        script->setProcessEnvironment(environment);
        script->setProcessChannelMode(QProcess::MergedChannels);
        script->start(QStringLiteral(ORVELA_SOURCE_DIR) + "/scripts/install", {prefix.path()});
        scripts.push_back(std::move(script));
    }
    for (auto& script : scripts) {
        ASSERT_TRUE(script->waitForFinished(120000));
        ASSERT_EQ(script->exitCode(), 0) << script->readAll().toStdString();
    }
    for (const QTemporaryDir& prefix : prefixes) {
        const QString manifest = ReadFile(prefix.path() + "/lib/Orvela/install_manifest.txt");
        EXPECT_TRUE(manifest.contains(prefix.path() + "/lib/Orvela/Orvela\n"));
        QStringList foreign;
        QStringList missing;
        for (const QString& line : manifest.split('\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(prefix.path() + "/"))
                foreign << line;
            else if (!QFileInfo(line).isFile() && !QFileInfo(line).isSymLink())
                missing << line;
        }
        EXPECT_TRUE(missing.isEmpty()) << "the list names what was not installed: " << missing.join(", ").toStdString();
        EXPECT_TRUE(foreign.isEmpty()) << "the list of " << prefix.path().toStdString() << " names " << foreign.size()
                                       << " files elsewhere, such as " << foreign.value(0).toStdString();
    }
    QString output;
    ASSERT_EQ(RunInstallScript({"--uninstall", prefixes[0].path()}, &output), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(prefixes[0].path() + "/lib/Orvela/Orvela"));
    for (int i = 1; i < kInstallations; ++i)
        EXPECT_TRUE(QFileInfo::exists(prefixes[i].path() + "/lib/Orvela/Orvela"))
            << "installation " << i << " lost its program";
}

// Uninstalling while the program sits in the tray and the activator serves
// the session, as after every log-in: both end before anything is removed,
// and the data folder that Farlo's "Erase my data" removed stays removed.
TEST_F(InstalledProduct, UninstallEndsTheRunningProgramsAndTheErasedDataStayErased)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString folder = prefix.path() + "/lib/Orvela";
    QString output;
    ASSERT_EQ(RunInstallScript({prefix.path()}, &output), 0) << output.toStdString();

    // A new user with a picture, changing the wallpaper every second.
    const QString pictures = m_env.Home() + "/Pictures";
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(SolidImage(64, 48, qRgb(10, 120, 30)).save(pictures + "/lake.jpg"));
    StoreInt("Wallpapers", "UpdateSecondInterval", 1);
    StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);

    XvfbServer x(320, 240);
    ASSERT_TRUE(x.IsRunning());
    QProcess program;
    program.setProcessEnvironment(Session());
    program.start(folder + "/Orvela", {"/startup"});
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
    QProcess activator;
    activator.setProcessEnvironment(Session());
    activator.start(folder + "/orvela-screensaver-activator", {});
    ASSERT_TRUE(activator.waitForStarted(kDeadlineMs));
    // A program of another installation beside it, whose folder's name
    // starts the same, is not this installation's.
    const QString other = prefix.path() + "/lib/Orvela-other/sleep";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
    ASSERT_TRUE(QFile::copy("/bin/sleep", other));
    QProcess bystander;
    bystander.start(other, {"600"});
    ASSERT_TRUE(bystander.waitForStarted(kDeadlineMs));
    // A program of this installation whose file was replaced while it ran
    // (its /proc/PID/exe ends in " (deleted)") is still this installation's.
    const QString replacedFile = folder + "/Extras/sleep";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(replacedFile).path()));
    ASSERT_TRUE(QFile::copy("/bin/sleep", replacedFile));
    QProcess replaced;
    replaced.start(replacedFile, {"600"});
    ASSERT_TRUE(replaced.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(QFile::remove(replacedFile));
    ASSERT_TRUE(QFile::copy("/bin/sleep", replacedFile));
    ASSERT_TRUE(
        QFileInfo("/proc/" + QString::number(replaced.processId()) + "/exe").symLinkTarget().endsWith(" (deleted)"));
    const QString bmp = DataFolder() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(bmp); })) << "the program changed no wallpaper";
    EXPECT_EQ(ProcessesRunningFrom(folder).size(), 3) << ProcessesRunningFrom(folder).join(", ").toStdString();
    EXPECT_EQ(bystander.state(), QProcess::Running);

    ASSERT_EQ(RunInstallScript({"--uninstall", prefix.path()}, &output), 0) << output.toStdString();
    EXPECT_TRUE(program.waitForFinished(kDeadlineMs)) << "the program still runs";
    EXPECT_TRUE(activator.waitForFinished(kDeadlineMs)) << "the activator still runs";
    EXPECT_TRUE(replaced.waitForFinished(kDeadlineMs)) << "the program run from a replaced file still runs";
    EXPECT_TRUE(ProcessesRunningFrom(folder).isEmpty()) << ProcessesRunningFrom(folder).join(", ").toStdString();
    EXPECT_EQ(bystander.state(), QProcess::Running) << "another installation's program was ended";
    EXPECT_FALSE(QFileInfo::exists(folder + "/Orvela"));

    // Erase my data: nothing writes it back, not within several intervals.
    ASSERT_TRUE(QDir(DataFolder()).removeRecursively());
    EXPECT_FALSE(WaitUntil([&] { return QFileInfo::exists(DataFolder()); }, 3000)) << "the data folder came back";
    Stop(program);
    Stop(activator);
    Stop(bystander);
    Stop(replaced);
}

// Uninstalling takes back the record the install step made in the machine
// hive (which root can write): afterwards no value of either hive names the
// removed installation. A record that names another installation, made
// since, is that installation's and stays.
TEST_F(InstalledProduct, UninstallLeavesNoRecordOfTheRemovedInstallation)
{
    struct Case
    {
        const char* name;
        bool otherRecordedSince;
    };
    for (const Case& c :
         {Case{"the record names this installation", false}, Case{"another installation was recorded since", true}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        SetUp();
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QString folder = prefix.path() + "/lib/Orvela";
        QString output;
        ASSERT_EQ(RunInstallScript({prefix.path()}, &output), 0) << output.toStdString();
        const QString installed = QFileInfo(folder).canonicalFilePath();
        ASSERT_EQ(RegistryStore(RegistryHive::LocalMachine).ReadString(kProductKey, "InstallDir"), installed);
        const QString other = env.Root() + "/other/lib/Orvela";
        if (c.otherRecordedSince) {
            ASSERT_TRUE(QDir().mkpath(other));
            ASSERT_TRUE(RegistryStore(RegistryHive::LocalMachine).WriteString(kProductKey, "InstallDir", other));
        }

        ASSERT_EQ(RunInstallScript({"--uninstall", prefix.path()}, &output), 0) << output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + "/Orvela"));
        for (const QString& hive : {env.UserHive(), env.MachineHive()}) {
            const QString text = ReadFile(hive);
            EXPECT_FALSE(text.contains(folder) || text.contains(installed))
                << hive.toStdString() << " still names the removed installation:\n"
                << text.toStdString();
        }
        EXPECT_EQ(RegistryStore(RegistryHive::LocalMachine).ReadString(kProductKey, "InstallDir"),
                  c.otherRecordedSince ? std::optional<QString>(other) : std::nullopt);
    }
}

// A normal user cannot write the machine's hive (in /etc/xdg): the install
// goes on without its record there, says it is done and ends with 0 (the
// set-up's run command goes on to start the program), and the uninstall
// takes everything away again.
TEST_F(InstalledProduct, AnInstallThatCannotWriteTheMachineHiveSucceeds)
{
    TestEnv env;
    SetUp();
    // The hive below a file: no one, root included, can make its folder.
    const QString blocker = env.Root() + "/etc-xdg";
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    env.Set("ORVELA_MACHINE_HIVE", blocker + "/Kestrune/HKEY_LOCAL_MACHINE.reg");
    const QString prefix = env.Root() + "/local";
    const QStringList before = EverythingUnder(env.Root());

    QString output;
    ASSERT_EQ(RunInstallScript({prefix}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Orvela is installed in " + prefix + "/lib/Orvela.")) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(prefix + "/lib/Orvela/Orvela"));

    ASSERT_EQ(RunInstallScript({"--uninstall", prefix}, &output), 0) << output.toStdString();
    EXPECT_EQ(EverythingUnder(env.Root()).join("\n").toStdString(), before.join("\n").toStdString());
}

// An install followed by its uninstall leaves every folder it touched as it
// found it: the menu and icon caches it made, the folders it made for its
// files, the autostart folder and the machine hive it made go; a folder or
// file the user or another program had stays, also an empty one, and a
// cache that indexes another program's files stays too.
TEST_F(InstalledProduct, UninstallLeavesEveryFolderAsTheInstallFoundIt)
{
    struct Case
    {
        const char* name;
        bool othersThere; // the user's and other programs' files in the prefix and autostart folder
    };
    for (const Case& c : {Case{"a fresh prefix, no autostart folder, no machine hive", false},
                          Case{"a prefix and an autostart folder in use", true}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        SetUp();
        // The machine hive in a folder of its own that the install makes.
        env.Set("ORVELA_MACHINE_HIVE", env.Root() + "/etc/xdg/Kestrune/HKEY_LOCAL_MACHINE.reg");
        const QString prefix = env.Root() + "/local";
        const QString autostart = env.ConfigHome() + "/autostart";
        QStringList kept;
        if (c.othersThere) {
            kept = {prefix + "/share/applications/editor.desktop",
                    prefix + "/share/icons/hicolor/48x48/apps/editor.png", prefix + "/bin/backup.sh",
                    autostart + "/mail.desktop"};
            for (const QString& file : kept) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                if (file.endsWith("editor.desktop"))
                    f.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\nMimeType=text/plain;\n");
            }
            // An empty folder the user made stays empty and there.
            ASSERT_TRUE(QDir().mkpath(prefix + "/lib"));
            kept << prefix + "/lib";
        }
        const QStringList before = EverythingUnder(env.Root());

        QString output;
        ASSERT_EQ(RunInstallScript({prefix}, &output), 0) << output.toStdString();
        ASSERT_TRUE(QFileInfo::exists(prefix + "/lib/Orvela/Orvela"));
        ASSERT_TRUE(QFileInfo::exists(autostart + "/orvela-screensaver-activator.desktop"));
        ASSERT_TRUE(QFileInfo::exists(env.Root() + "/etc/xdg/Kestrune/HKEY_LOCAL_MACHINE.reg"));
        for (const char* cache : {"/share/applications/mimeinfo.cache", "/share/icons/hicolor/icon-theme.cache"})
            EXPECT_TRUE(QFileInfo::exists(prefix + cache)) << cache << " was not made: the test shows nothing of it";

        ASSERT_EQ(RunInstallScript({"--uninstall", prefix}, &output), 0) << output.toStdString();
        QStringList expected = before;
        if (c.othersThere)
            expected << "local/share/applications/mimeinfo.cache"
                     << "local/share/icons/hicolor/icon-theme.cache";
        expected.sort();
        EXPECT_EQ(EverythingUnder(env.Root()).join("\n").toStdString(), expected.join("\n").toStdString());
        for (const QString& path : kept)
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        if (c.othersThere) {
            // The caches now index the other program alone.
            QFile mime(prefix + "/share/applications/mimeinfo.cache");
            ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
            const QByteArray index = mime.readAll();
            EXPECT_TRUE(index.contains("editor.desktop")) << index.toStdString();
            EXPECT_FALSE(index.contains("orvela")) << index.toStdString();
        }
    }
}

namespace {

// The running file of a process as (device, inode), also when it was
// deleted or replaced since the process started.
std::optional<std::pair<dev_t, ino_t>> RunningFile(const QString& pidOrPath)
{
    struct stat st
    {
    };
    const QString path = pidOrPath.startsWith('/') ? pidOrPath : "/proc/" + pidOrPath + "/exe";
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

} // namespace

// Installing again over the installation while its programs run, as
// scripts/run does after every build: the tray program and the activator
// end before their files are replaced and start again from the new files,
// on the same display and with the same hives (as at log-on again when it
// was started so, else as from the menu: a start at log-on ends at once for
// a user who switched it off). Nothing is left running a deleted file, and
// one tray program runs, the new one.
TEST_F(InstalledProduct, ReinstallingRestartsTheRunningProgramsFromTheNewFiles)
{
    struct Case
    {
        const char* name;
        QStringList arguments; // of the tray program's start
    };
    for (const Case& c : {Case{"started at log-on", {"/startup"}}, Case{"started from the menu", {}}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        SetUp();
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QString folder = prefix.path() + "/lib/Orvela";
        // The programs started again by the install step are no children of
        // the test: whatever still runs from the prefix at the end is ended.
        struct EndLeftovers
        {
            QString folder;
            ~EndLeftovers()
            {
                for (const QString& line : ProcessesRunningFrom(folder))
                    ::kill(pid_t(line.section(' ', 0, 0).toInt()), SIGKILL);
            }
        } endLeftovers{folder};
        QString output;
        ASSERT_EQ(RunInstallScript({prefix.path()}, &output), 0) << output.toStdString();
        NoScheduleNoCheck();
        ASSERT_TRUE(QDir().mkpath(env.DataHome() + "/Kestrune/Orvela"));

        XvfbServer x(320, 240);
        ASSERT_TRUE(x.IsRunning());
        QProcess program;
        program.setProcessEnvironment(Session());
        program.start(folder + "/Orvela", c.arguments);
        ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
        QProcess activator;
        activator.setProcessEnvironment(Session());
        activator.start(folder + "/orvela-screensaver-activator", {});
        ASSERT_TRUE(activator.waitForStarted(kDeadlineMs));
        ASSERT_TRUE(WaitUntil([&] { return ProcessesRunningFrom(folder).size() == 2; }))
            << ProcessesRunningFrom(folder).join(", ").toStdString();
        // The tray program answers a second start (its single-instance socket is up).
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(env.RuntimeDir() + "/Orvela.instance"); }))
            << "the tray program did not come up";

        // A newer build: every installed file is older than the build's, so
        // the install step replaces them all.
        for (const char* name : {"Orvela", "orvela-screensaver-activator", "Orvela.scr", "Farlo", "Pollmate"}) {
            const struct timespec times[2] = {{978307200, 0}, {978307200, 0}}; // 1 January 2001
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder + "/" + name).constData(), times, 0), 0) << name;
        }
        const qint64 oldProgram = program.processId();
        const qint64 oldActivator = activator.processId();
        ASSERT_EQ(RunInstallScript({prefix.path()}, &output), 0) << output.toStdString();

        EXPECT_TRUE(program.waitForFinished(kDeadlineMs)) << "the old tray program still runs";
        EXPECT_TRUE(activator.waitForFinished(kDeadlineMs)) << "the old activator still runs";
        QStringList running;
        EXPECT_TRUE(WaitUntil([&] {
            running = ProcessesRunningFrom(folder);
            return running.size() == 2;
        })) << running.join(", ").toStdString();
        QStringList names;
        for (const QString& line : running) {
            const QString pid = line.section(' ', 0, 0);
            SCOPED_TRACE(line.toStdString());
            names << QFileInfo(line.section(' ', 1)).fileName();
            EXPECT_NE(pid.toLongLong(), oldProgram);
            EXPECT_NE(pid.toLongLong(), oldActivator);
            EXPECT_FALSE(QFileInfo("/proc/" + pid + "/exe").symLinkTarget().endsWith(" (deleted)"));
            // The file it runs is the one installed now.
            EXPECT_EQ(RunningFile(pid), RunningFile(line.section(' ', 1)));
            // On the session's display, with the session's hives.
            QFile environment("/proc/" + pid + "/environ");
            ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
            const QList<QByteArray> variables = environment.readAll().split('\0');
            EXPECT_TRUE(variables.contains("DISPLAY=" + qgetenv("DISPLAY")));
            EXPECT_TRUE(variables.contains("ORVELA_USER_HIVE=" + qgetenv("ORVELA_USER_HIVE")));
            QFile commandLine("/proc/" + pid + "/cmdline");
            ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
            const QList<QByteArray> arguments = commandLine.readAll().split('\0');
            if (names.last() == "Orvela") {
                EXPECT_EQ(arguments.contains("/startup"), c.arguments.contains("/startup"));
            }
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{"Orvela", "orvela-screensaver-activator"}));

        // The uninstall ends the programs started again.
        ASSERT_EQ(RunInstallScript({"--uninstall", prefix.path()}, &output), 0) << output.toStdString();
        EXPECT_TRUE(WaitUntil([&] { return ProcessesRunningFrom(folder).isEmpty(); }))
            << ProcessesRunningFrom(folder).join(", ").toStdString();
        Stop(program);
        Stop(activator);
    }
}

// scripts/install without ORVELA_BUILD_DIR installs the build that is
// there (build-release/ after scripts/run, build/ after scripts/build, the
// newer of the two) and builds only when there is none. The build and
// cmake are stand-ins that write down how they were called.
TEST(InstallScript, InstallsTheBuildThatExists)
{
    struct Case
    {
        const char* name;
        QStringList builds; // oldest first
        QString buildDir;   // ORVELA_BUILD_DIR, or empty
        QString installed;  // the folder cmake --install is given
        bool buildsFirst;   // scripts/build runs first
    };
    const Case cases[] = {
        {"after scripts/run", {"build-release"}, "", "build-release", false},
        {"after scripts/build", {"build"}, "", "build", false},
        {"both, the test build newer", {"build-release", "build"}, "", "build", false},
        {"both, the release build newer", {"build", "build-release"}, "", "build-release", false},
        {"the named one wins", {"custom", "build-release"}, "custom", "custom", false},
        {"none yet", {}, "", "build-release", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        const QString tree = env.Root() + "/tree";
        const QString log = env.Root() + "/calls.log";
        ASSERT_TRUE(QDir().mkpath(tree + "/scripts"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVELA_SOURCE_DIR) + "/scripts/install", tree + "/scripts/install"));
        const QByteArray recorder =
            "#!/bin/sh\necho \"$(basename \"$0\") ORVELA_BUILD_DIR=$ORVELA_BUILD_DIR $*\" >> \"" +
            QFile::encodeName(log) + "\"\n";
        auto script = [](const QString& path, const QByteArray& text) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
            file.close();
            ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        };
        script(tree + "/scripts/build", recorder + "exit 0\n");
        // cmake fails after writing down its call: the install goes no further.
        script(env.Root() + "/bin/cmake", recorder + "exit 1\n");
        qint64 second = 978307200; // 1 January 2001, one minute more for each newer build
        for (const QString& build : c.builds) {
            const QString program = tree + "/" + build + "/Orvela/Orvela";
            script(program, "#!/bin/sh\n");
            const struct timespec times[2] = {{second, 0}, {second, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(program).constData(), times, 0), 0);
            second += 60;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", env.Root() + "/bin:" + environment.value("PATH"));
        environment.remove("ORVELA_BUILD_DIR");
        if (!c.buildDir.isEmpty())
            environment.insert("ORVELA_BUILD_DIR", c.buildDir);
        QProcess install;
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(tree + "/scripts/install", {env.Root() + "/prefix"});
        ASSERT_TRUE(install.waitForFinished(kDeadlineMs));
        QFile calls(log);
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly)) << install.readAll().toStdString();
        const QStringList lines = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
        QStringList expected;
        if (c.buildsFirst)
            expected << "build ORVELA_BUILD_DIR=build-release -DORVELA_BUILD_TESTS=OFF -DORVELA_BUILD_BENCH=OFF";
        expected << "cmake ORVELA_BUILD_DIR=" + c.buildDir + " --install " + c.installed + " --prefix " + env.Root() +
                        "/prefix --strip";
        EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}
