// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The screensavers that the Screensavers page and the selection dialog start,
// run for real on a private X server: the preview receives the window id of
// the monitor picture's screen, a window of ours that exists on the display,
// and ends with the preview; settings and the full-screen test get their
// switches. The test runs itself again on the xcb platform for that.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include "OrvelaResourceIds.h"
#include "app/dialogs/screensaver/ScreensaverSelectionDialog.h"
#include "app/pages/PropPageScreensaversDialog.h"
#include "engine/screensavers/ScreensaverManager.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReportListView.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros last, after every Qt header.
#include "platform/system/X11Connection.h"

#include <X11/Xutil.h>

namespace {

constexpr const char* kChildVariable = "ORVELA_SCREENSAVER_PREVIEW_CHILD";
constexpr int kWaitMs = 15000;

// One start of a screensaver script: which file, its process and its switches.
struct Start
{
    QString file;
    qint64 pid = 0;
    QStringList arguments;
};

class ScriptedScreensavers
{
  public:
    explicit ScriptedScreensavers(const TestEnv& env) : m_log(env.Root() + "/starts.log") {}

    // A screensaver that notes each start; a preview stays until it is
    // ended, unless it is one that ends by itself.
    QString Make(const QString& folder, const QString& name, bool previewStays = true) const
    {
        const QString path = folder + "/" + name;
        QDir().mkpath(folder);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "echo \"" +
                   name.toUtf8() + " $$ $*\" >> \"" + m_log.toUtf8() + "\"\n" +
                   QByteArray(previewStays ? "case \"$1\" in /p) exec sleep 120 ;; esac\n" : "") + "exit 0\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QList<Start> Starts() const
    {
        QList<Start> starts;
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return starts;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QStringList words = QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts);
            if (words.size() >= 2)
                starts.append({words[0], words[1].toLongLong(), words.mid(2)});
        }
        return starts;
    }

    // Waits for the n-th start (counted from 1) and gives it.
    Start WaitForStart(qsizetype n) const
    {
        WaitUntil([&] { return Starts().size() >= n; }, kWaitMs);
        const QList<Start> starts = Starts();
        return starts.size() >= n ? starts[n - 1] : Start{};
    }

  private:
    QString m_log;
};

bool ProcessAlive(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

bool WaitGone(qint64 pid)
{
    return WaitUntil([pid] { return !ProcessAlive(pid); }, kWaitMs);
}

// The window exists on the display, is shown, and has the preview's size.
void ExpectViewableWindow(const QString& id, int width, int height)
{
    X11Connection x;
    ASSERT_TRUE(x);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(x.GetDisplay(), id.toULong(), &attributes), 0) << id.toStdString();
    EXPECT_EQ(attributes.width, width);
    EXPECT_EQ(attributes.height, height);
    EXPECT_EQ(attributes.map_state, IsViewable);
}

// What the user sees where the preview lies: the screen's pixels there (read
// from the root window) are the preview's black, not the monitor picture's
// dark grey screen it lies on.
bool PreviewVisibleOnScreen(QWidget* frame)
{
    X11Connection x;
    if (!x)
        return false;
    // The picture's light bezel 6 pixels left of the preview proves that the
    // window is on the screen at all.
    constexpr int kBezel = 6;
    const QPoint origin = frame->mapToGlobal(QPoint(-kBezel, 0));
    XImage* image = XGetImage(x.GetDisplay(), x.Root(), origin.x(), origin.y(), unsigned(frame->width() + kBezel),
                              unsigned(frame->height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool black = (XGetPixel(image, 0, frame->height() / 2) & 0xFFFFFF) != 0;
    for (int y = 8; y < frame->height() - 8; y += 12)
        for (int x0 = 8; x0 < frame->width() - 8; x0 += 12)
            black = black && (XGetPixel(image, kBezel + x0, y) & 0xFFFFFF) == 0;
    XDestroyImage(image);
    return black;
}

void ExpectPreviewVisibleOnScreen(QWidget* frame)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return PreviewVisibleOnScreen(frame); }, 5000))
        << "the monitor picture covers the preview";
}

void Choose(QComboBox* combo, int index)
{
    ASSERT_TRUE(index >= 0 && index < combo->count());
    combo->setFocus();
    combo->setCurrentIndex(index > 0 ? index - 1 : 1);
    QTest::keyClick(combo, index > 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), index);
}

TEST(ScreensaverPreviewChild, PreviewsSettingsAndTestsRunForReal)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by ScreensaverPreview.RunsInsideOurWindowsOnAnXServer";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TestEnv env;
    ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
    SetAppTitle(QStringLiteral("Orvela"));
    CScreensaverManager screensavers;
    screensavers.SetDataFolder(GetDataFolder());
    screensavers.SetActiveThemeListName(QStringLiteral("Orvela"));
    ScriptedScreensavers savers(env);
    const QString a = savers.Make(env.WindowsDir(), "a.scr");
    savers.Make(env.SystemDir(), "b.scr");
    SetSystemScreensaverPath(a);

    {
        // As in the main window: the page is made inside a window that is
        // already on the screen.
        QWidget window;
        window.resize(700, 420);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* made = new CPropPageScreensaversDialog(screensavers, &window);
        made->setWindowFlags(Qt::Widget);
        made->show();
        CPropPageScreensaversDialog& page = *made;
        QTest::qWait(0);

        // The page previews the system screensaver in the monitor picture.
        const Start preview = savers.WaitForStart(1);
        EXPECT_EQ(preview.file, "a.scr");
        ASSERT_EQ(preview.arguments.size(), 2);
        EXPECT_EQ(preview.arguments[0], "/p");
        EXPECT_EQ(preview.arguments[1], QString::number(page.Item(IDC_SCREENSAVER_PREVIEW_FRAME)->winId()));
        ExpectViewableWindow(preview.arguments[1], 152, 112);
        ExpectPreviewVisibleOnScreen(page.Item(IDC_SCREENSAVER_PREVIEW_FRAME));
        EXPECT_TRUE(ProcessAlive(preview.pid));

        // "(None)": the preview ends.
        Choose(page.Item<QComboBox>(IDC_SCREENSAVER_COMBO), 0);
        EXPECT_TRUE(WaitGone(preview.pid));

        Choose(page.Item<QComboBox>(IDC_SCREENSAVER_COMBO), 2);
        const Start second = savers.WaitForStart(2);
        EXPECT_EQ(second.file, "b.scr");
        EXPECT_EQ(second.arguments.value(0), "/p");
        ExpectPreviewVisibleOnScreen(page.Item(IDC_SCREENSAVER_PREVIEW_FRAME));

        page.Item<QAbstractButton>(IDC_SCREENSAVER_SETTINGS)->click();
        const Start settings = savers.WaitForStart(3);
        EXPECT_EQ(settings.file, "b.scr");
        EXPECT_EQ(settings.arguments, QStringList({"/c", QString::number(page.winId())}));
        EXPECT_TRUE(ProcessAlive(second.pid));

        page.Item<QAbstractButton>(IDC_PREVIEW_BUTTON)->click();
        const Start test = savers.WaitForStart(4);
        EXPECT_EQ(test.file, "b.scr");
        EXPECT_EQ(test.arguments, QStringList({"/s"}));
        EXPECT_TRUE(WaitGone(second.pid));
        // The settings and the test end by themselves and are collected.
        EXPECT_TRUE(WaitGone(settings.pid));
        EXPECT_TRUE(WaitGone(test.pid));
    }

    {
        CScreensaverSelectionDialog dialog(screensavers);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.Item<ReportListView>(IDC_SCREENSAVER_LIST);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        const Start preview = savers.WaitForStart(5);
        EXPECT_EQ(preview.file, "a.scr");
        EXPECT_EQ(preview.arguments,
                  QStringList({"/p", QString::number(dialog.Item(IDC_SCREENSAVER_PREVIEW_FRAME)->winId())}));
        ExpectViewableWindow(preview.arguments.value(1), 152, 112);
        ExpectPreviewVisibleOnScreen(dialog.Item(IDC_SCREENSAVER_PREVIEW_FRAME));
        dialog.close();
        EXPECT_TRUE(WaitGone(preview.pid));
    }

    {
        // A preview that has already ended is only collected when it stops.
        savers.Make(env.WindowsDir(), "quick.scr", false);
        CScreensaverSelectionDialog dialog(screensavers);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.Item<ReportListView>(IDC_SCREENSAVER_LIST);
        ASSERT_EQ(list->GetItemText(2, 0), "quick");
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(2));
        const Start quick = savers.WaitForStart(6);
        EXPECT_EQ(quick.file, "quick.scr");
        list->setCurrentItem(list->topLevelItem(0));
        const Start next = savers.WaitForStart(7);
        EXPECT_EQ(next.file, "a.scr");
        ExpectPreviewVisibleOnScreen(dialog.Item(IDC_SCREENSAVER_PREVIEW_FRAME));
        EXPECT_TRUE(WaitGone(quick.pid));
        EXPECT_TRUE(ProcessAlive(next.pid));
        dialog.close();
        EXPECT_TRUE(WaitGone(next.pid));
    }
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

TEST(ScreensaverPreview, RunsInsideOurWindowsOnAnXServer)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    XvfbServer server(800, 600);
    ASSERT_TRUE(server.IsRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.DisplayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ScreensaverPreviewChild.*")});
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
