// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every window of the program lies within the work area of its screen, with
// all its buttons on it, from a small netbook screen to a 4K screen at a
// scale factor of 2. The screen's size and the scale factor are fixed when
// Qt starts, so each case runs this program again as a child on a screen of
// its own (the offscreen platform with that screen, QT_SCALE_FACTOR set); the
// child's monitor table holds the device pixels the X server would report.
#include <ostream>

#include <QAbstractButton>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "app/newwallpapers/NewWallpapersDialog.h"
#include "app/pages/OrvelaView.h"
#include "platform/ui/HelpWindow.h"
#include "tests/app/ui/PagesFixture.h"
#include "tests/support/TestWait.h"

namespace {

using namespace pages_test;

const char* const kWindowVariable = "ORVELA_TEST_FIT_WINDOW";
const char* const kDeviceSizeVariable = "ORVELA_TEST_FIT_DEVICE_SIZE";

// Where `window` or one of its shown buttons leaves the work area of the
// window's screen, one line each.
QStringList OutsideTheScreen(QWidget* window)
{
    QStringList faults;
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame))
        faults << QStringLiteral("window %1,%2 %3x%4 outside the work area %5,%6 %7x%8")
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height())
                      .arg(area.x())
                      .arg(area.y())
                      .arg(area.width())
                      .arg(area.height());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(onScreen))
            faults << QStringLiteral("button \"%1\" at %2,%3 off the work area")
                          .arg(button->text())
                          .arg(onScreen.x())
                          .arg(onScreen.y());
    }
    return faults;
}

// Runs in the child only: opens the window the parent named as the program
// opens it and reports what lies off the screen.
class WindowOnItsScreen : public PagesTest
{
  protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kWindowVariable))
            GTEST_SKIP() << "runs as the child of WindowsFitScreen";
        PagesTest::SetUp();
        const QStringList device = qEnvironmentVariable(kDeviceSizeVariable).split('x');
        ASSERT_EQ(device.size(), 2);
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, device[0].toInt(), device[1].toInt(), true, "MAIN")});
        m_engineState.RebuildMonitors();
    }

    void TearDown() override
    {
        if (HelpWindow::Instance())
            delete HelpWindow::Instance();
        PagesTest::TearDown();
    }
};

TEST_F(WindowOnItsScreen, Opens)
{
    const QString which = qEnvironmentVariable(kWindowVariable);
    std::unique_ptr<QWidget> owned;
    QWidget* window = nullptr;
    if (which == "main") {
        m_frame = std::make_unique<CMainFrame>(m_engineState);
        ASSERT_TRUE(m_frame->LoadFrame(false));
        m_view = CreateMainView(*m_frame);
        m_frame->OnShowMainWindowMessage();
        window = m_frame.get();
    } else if (which == "new wallpapers") {
        owned = std::make_unique<CNewWallpapersDialog>(m_engineState.Monitors(), kLanguageEnglish, 0);
        owned->setAttribute(Qt::WA_DeleteOnClose, false);
        owned->show();
        window = owned.get();
    } else if (which == "help") {
        const QString page = m_env.Root() + "/page.html";
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Help</title></head><body><p>Help.</p></body></html>");
        file.close();
        ASSERT_TRUE(HelpWindow::ShowPage(page));
        window = HelpWindow::Instance();
    }
    ASSERT_TRUE(window) << "unknown window " << which.toStdString();
    ASSERT_EVENTUALLY(window->isVisible(), kWaitMs);
    QCoreApplication::processEvents();
    const QStringList faults = OutsideTheScreen(window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

struct FitCase
{
    const char* window;
    int width;
    int height;
    int scale;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.window << " on " << c.width << "x" << c.height << " at scale " << c.scale;
}

class WindowsFitScreen : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(WindowsFitScreen, TheWindowAndItsButtonsLieOnTheScreen)
{
    const FitCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("screens.json");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"MAIN\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96}]}")
                   .arg(c.width)
                   .arg(c.height)
                   .toUtf8());
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    env.insert("QT_SCALE_FACTOR", QString::number(c.scale));
    env.insert(kWindowVariable, c.window);
    env.insert(kDeviceSizeVariable, QStringLiteral("%1x%2").arg(c.width).arg(c.height));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WindowOnItsScreen.Opens"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

const FitCase kCases[] = {
    {"new wallpapers", 1024, 600, 1}, {"new wallpapers", 1920, 1080, 1}, {"new wallpapers", 3840, 2160, 2},
    {"main", 1024, 600, 1},           {"main", 1920, 1080, 1},           {"main", 3840, 2160, 2},
    {"help", 1024, 600, 1},           {"help", 1920, 1080, 1},           {"help", 3840, 2160, 2},
};

INSTANTIATE_TEST_SUITE_P(Screens, WindowsFitScreen, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase>& param) {
                             QString name = QStringLiteral("%1_%2x%3_scale%4")
                                                .arg(QString::fromLatin1(param.param.window))
                                                .arg(param.param.width)
                                                .arg(param.param.height)
                                                .arg(param.param.scale);
                             name.replace(' ', '_');
                             return name.toStdString();
                         });

} // namespace
