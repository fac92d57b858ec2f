// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// The common ground of the page and window tests: a private environment, the
// main program's resources, fakes at the platform's edges (clock, monitors,
// desktop wallpaper setter, process starter, URL opener, help viewer, the X
// server's screensaver) and, where a test needs it, the real main frame with
// the real view inside, as the program makes them.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/pages/OrvelaView.h"
#include "engine/common/RandomSource.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/app/ui/FakeEdges.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/mock/FakeScreensaverControl.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/LocalTime.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestEnv.h"

namespace pages_test {

inline const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
inline const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
inline constexpr int kWaitMs = 15000;

// Chooses the item of an open menu that carries the command id.
inline void ChooseMenuItem(QWidget* popup, int commandId)
{
    auto* menu = qobject_cast<QMenu*>(popup);
    ASSERT_TRUE(menu) << "no menu open";
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == commandId) {
            ASSERT_TRUE(action->isEnabled()) << "menu item " << commandId << " is grayed";
            menu->setActiveAction(action);
            action->trigger();
            menu->close();
            return;
        }
    }
    FAIL() << "menu item " << commandId << " not found";
}

class PagesTest : public ::testing::Test, protected FakeEdges
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        RegistryStore(RegistryHive::LocalMachine)
            .WriteString(kProductKey, QStringLiteral("InstallDir"), QStringLiteral(ORVELA_INSTALL_TREE));
        m_clock->Set(LocalTime(2026, 3, 10, 10, 0));
        // Two monitors; the left one lies left of and above the primary one,
        // so the virtual desktop starts at (-40, -10) and is 100 x 50.
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(-40, -10, 40, 30, false, "LEFT"),
                                 FakeMonitorSource::Monitor(0, 0, 60, 40, true, "MAIN")});
        m_engineState.RebuildMonitors();
        m_images = m_env.Root() + "/images";
    }

    void TearDown() override
    {
        m_frame.reset();
        m_engineState.Wallpapers().Reset();
        SetFrameDialogs({});
        UseEnglishResources();
        ClearMessageBoxAnswers();
        m_engineState.RebuildMonitors();
    }

    QString MakeImage(const QString& name, QRgb color)
    {
        QDir().mkpath(m_images);
        const QString path = m_images + "/" + name;
        QImage image(6, 4, QImage::Format_RGB888);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A theme list over the given image files.
    static void MakeList(const QString& name, const QStringList& files)
    {
        CWallpaperThemeList list;
        for (const QString& file : files)
            list.paths.append(CWallpaperPath(WallpaperPathTypeFile, file));
        EXPECT_TRUE(list.SavePaths(name));
        EXPECT_TRUE(list.SaveParameters(name));
    }

    // The main frame as the program starts it, with its view.
    CMainFrame& StartFrame()
    {
        m_frame = std::make_unique<CMainFrame>(m_engineState);
        m_frame->SetRandomGenerator(std::make_unique<CSequenceRandomSource>(QList<int>{1, 3, 5, 7}));
        EXPECT_TRUE(m_frame->LoadFrame(false));
        m_view = CreateMainView(*m_frame);
        m_frame->resize(900, 600);
        m_frame->show();
        return *m_frame;
    }

    TestEnv m_env;
    std::unique_ptr<CMainFrame> m_frame;
    COrvelaView* m_view = nullptr;
    QString m_images;
};

} // namespace pages_test
