// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The wallpaper images dialog driven as the user drives it, over real theme
// lists in a private data folder with small generated images: choosing the
// list, adding folders and files through the Add menu and the file dialogs,
// deleting and moving entries, the cycle order, the preview, "Set as
// wallpaper" through a running main frame, help, resizing and the messages
// of failed saves (logged). Fakes stand only at the edges: monitors, desktop
// wallpaper setter, help viewer, message boxes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "OrvelaResourceIds.h"
#include "app/dialogs/wallpaper/WallpaperImagesDialog.h"
#include "app/frame/FrameIds.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResImages.h"
#include "tests/app/ui/ThemeListDialogFixture.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeHelpViewer.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/FileDialogLook.h"

namespace {

// Drives the images dialog through its controls and compares its rows, order and preview with what
// LoadList reads back from disk. Menus, file dialogs and the dialog run by the hook hold their
// caller until they close, so answers are registered beforehand: ChooseInNextMenu waits for the
// menu, and its beforeChoosing registers the answer to the file dialog that the command then
// opens. SetUp puts fakes in place of the monitors and the wallpaper setter, and TearDown puts the
// previous ones back. Some tests also start a main frame on the same engine state and wait for its
// wallpaperUpdateCompleted signal.
QMenu* ActivePopupMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Finds the first action that carries the command in its data, or returns null. A separator
// carries none and reads as 0, so 0 cannot be used to look up a command.
QAction* MenuAction(QMenu* menu, int command)
{
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

// Chooses a command in the next menu that drops down, with the keyboard.
void ChooseInNextMenu(int command, std::function<void()> beforeChoosing = {})
{
    // Must be called before the click or event that opens the menu. A popup that is not a QMenu
    // gives null in the finder and so does not reach the cast below.
    WhenShown([] { return ActivePopupMenu(); },
              [command, beforeChoosing](QWidget* widget) {
                  auto* menu = static_cast<QMenu*>(widget);
                  QAction* action = MenuAction(menu, command);
                  // Return does nothing on a disabled item and the menu would stay open, so it is
                  // closed and the test fails with the command's number.
                  if (!action || !action->isEnabled()) {
                      ADD_FAILURE() << "menu item " << command << " missing or disabled";
                      menu->close();
                      return;
                  }
                  // The last moment to register an answer for a dialog that the command opens:
                  // Return may run the command, and that dialog would then hold this very line
                  // until it is closed.
                  if (beforeChoosing)
                      beforeChoosing();
                  menu->setActiveAction(action);
                  QTest::keyClick(menu, Qt::Key_Return);
              });
}

// Waits for a modal widget of class T and passes over others, for which qobject_cast gives null.
// The action is copied, as it runs after this function has returned; whatever it captures by
// reference must still be alive then.
template <typename T> void WhenModalShown(std::function<void(T*)> act)
{
    WhenShown([] { return qobject_cast<T*>(QApplication::activeModalWidget()); },
              [act](QWidget* widget) { act(static_cast<T*>(widget)); });
}

// The folder browser: choose `folder`, or cancel with an empty one.
void AnswerFolderBrowser(const QString& folder)
{
    // The folder is captured by value: callers pass temporaries that are gone when the dialog
    // appears.
    WhenModalShown<QFileDialog>([folder](QFileDialog* dialog) {
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed, so that the answer does not hang on the folder view's
        // loading.
        dialog->setDirectory(folder);
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog, so this
        // depends on the dialog not being the platform's native one.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
        // accept is a protected member of QFileDialog, so it is invoked by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Gives the tests one fake monitor of 40 by 30 pixels, a folder for generated images, and a main
// frame on request.
class WallpaperImagesDialogTest : public ThemeListDialogTest
{
  protected:
    void SetUp() override
    {
        ThemeListDialogTest::SetUp();
        m_pictures = m_env.Root() + "/pictures";
        QDir().mkpath(m_pictures);
        // The setters return what they replace, which is kept for TearDown. The monitor has to be
        // set before RebuildMonitors, since the engine takes its monitors from the current source
        // at that moment.
        m_previousMonitors = SetCurrentMonitorSource(m_monitors);
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 40, 30, true, "ONLY")});
        m_engineState.RebuildMonitors();
        m_previousSetter = SetCurrentWallpaperSetter(m_setter);
        // Nothing of the frame runs by itself during a test.
        WriteProfileInt(Setting::Wallpapers::Schedule, 0);
        WriteProfileInt(Setting::NewWallpapersDialog::CheckForNewWallpapers, 0);
        WriteProfileInt(Setting::Settings::NewVersionsCheckAuto, 0);
    }

    // The frame goes first, while the engine state it was built on and the fakes are still in
    // place. The previous setter and monitor source come back last.
    void TearDown() override
    {
        m_frame.reset();
        ThemeListDialogTest::TearDown();
        SetCurrentWallpaperSetter(m_previousSetter);
        SetCurrentMonitorSource(m_previousMonitors);
    }

    // The name may contain a folder, as in "more/b.png", which is created on the way. The image
    // has a single colour and both formats are lossless, so one pixel is enough to tell which
    // image is shown. A name that does not end in .bmp is written as PNG. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QString MakeImage(const QString& name, QRgb color, QSize size = QSize(40, 20))
    {
        const QString path = m_pictures + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(size, QImage::Format_RGB888);
        image.fill(color);
        EXPECT_TRUE(image.save(path, path.endsWith(".bmp") ? "BMP" : "PNG"));
        return path;
    }

    // Saves the paths and the parameters, which are two separate files; the effects are not
    // written. A failed ASSERT leaves this helper, not the test.
    static void SaveList(const QString& name, const QList<CWallpaperPath>& paths, int cycle = WallpaperCycleRandom,
                         const QString& lastImage = QString())
    {
        CWallpaperThemeList list;
        list.paths = paths;
        list.wallpaperCycle = cycle;
        list.lastWallpaperImagePath = lastImage;
        ASSERT_TRUE(list.SavePaths(name));
        ASSERT_TRUE(list.SaveParameters(name));
    }

    // Reads all three parts into a new object, so that the checks compare what is on disk and not
    // what the dialog or the engine holds.
    static CWallpaperThemeList LoadList(const QString& name)
    {
        CWallpaperThemeList list;
        list.LoadPaths(name);
        list.LoadEffects(name);
        list.LoadParameters(name);
        return list;
    }

    static QStringList DiskPaths(const CWallpaperThemeList& list)
    {
        QStringList paths;
        for (const CWallpaperPath& path : list.paths)
            paths << path.GetDiskPath();
        return paths;
    }

    // Makes the list the engine's active one, which is what ActiveListEdited goes by. The
    // ActiveThemeList setting is written separately by the tests and chooses the list on which the
    // dialog starts.
    void Activate(const QString& name) { ASSERT_TRUE(m_engineState.Wallpapers().SetActiveThemeList(name, false)); }

    // The dialog, opened as the page opens it (shown, not run, so that the
    // test can go on driving it).
    std::unique_ptr<CWallpaperImagesDialog> Open(CMainFrame* frame = nullptr)
    {
        // The frame stays null in tests that do not change the wallpaper; those that do pass the
        // one from StartFrame.
        auto dialog = std::make_unique<CWallpaperImagesDialog>(m_engineState, nullptr, frame);
        dialog->show();
        return dialog;
    }

    static ReportListView* Rows(const CWallpaperImagesDialog& dialog)
    {
        return dialog.Item<ReportListView>(IDC_IMAGE_LIST);
    }
    static QComboBox* Order(const CWallpaperImagesDialog& dialog) { return dialog.Item<QComboBox>(IDC_ORDER); }
    static PreviewPicture* Preview(const CWallpaperImagesDialog& dialog)
    {
        return dialog.Item<PreviewPicture>(IDC_IMAGE_PREVIEW);
    }

    static QStringList RowTexts(const CWallpaperImagesDialog& dialog)
    {
        QStringList texts;
        for (int i = 0; i < Rows(dialog)->GetItemCount(); ++i)
            texts << Rows(dialog)->GetItemText(i, 0);
        return texts;
    }

    // Opens the list's context menu with the mouse over the row.
    static void OpenContextMenu(CWallpaperImagesDialog& dialog, int row)
    {
        // visualItemRect is in viewport coordinates, so the event goes to the viewport, with the
        // screen position worked out from the same point. No mouse button is pressed, so the
        // selection stays as it was. The menu's answer must be registered first, since sendEvent
        // returns after the menu has closed.
        ReportListView* rows = Rows(dialog);
        const QPoint at = rows->visualItemRect(rows->topLevelItem(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, rows->viewport()->mapToGlobal(at));
        QApplication::sendEvent(rows->viewport(), &event);
    }

    // The lists and the ActiveThemeList setting must be saved before this call, as the engine has
    // the active list and its last image once the frame is loaded. The frame stays in m_frame
    // until TearDown.
    CMainFrame& StartFrame()
    {
        m_frame = std::make_unique<CMainFrame>(m_engineState);
        EXPECT_TRUE(m_frame->LoadFrame(false));
        return *m_frame;
    }

    QString m_pictures;
    std::shared_ptr<FakeMonitorSource> m_monitors = std::make_shared<FakeMonitorSource>();
    std::shared_ptr<FakeDesktopWallpaperSetter> m_setter = std::make_shared<FakeDesktopWallpaperSetter>();
    // These two hold what was current before SetUp, to be put back by TearDown.
    std::shared_ptr<IMonitorSource> m_previousMonitors;
    std::shared_ptr<IDesktopWallpaperSetter> m_previousSetter;
    // Empty unless the test calls StartFrame.
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(WallpaperImagesDialogTest, OpensOnTheActiveListWithItsEntriesAndOrder)
{
    const QString red = MakeImage("red.png", qRgb(255, 0, 0));
    // A folder and a file, so that both row icons can be checked, and the last of the three
    // orders, so that the combo cannot pass by standing on its first entry.
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFolder, m_pictures), CWallpaperPath(WallpaperPathTypeFile, red)},
             WallpaperCycleDescending);
    SaveList("autumn", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    Activate("Beach");

    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Wallpaper images");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    // A sorted combo: without regard to case; the default list is listed too.
    QStringList names;
    for (int i = 0; i < Lists(*dialog)->count(); ++i)
        names << Lists(*dialog)->itemText(i);
    // Plain character order would put "autumn" last, because capitals come before small letters.
    // "Orvela" is listed although this test does not save it.
    EXPECT_EQ(names, (QStringList{"autumn", "Beach", "Orvela"}));
    EXPECT_EQ(dialog->GetSelectedThemeListName(), "Beach");
    EXPECT_EQ(RowTexts(*dialog), (QStringList{m_pictures, red}));
    EXPECT_EQ(Rows(*dialog)->headerItem()->text(0), "Files / Folders");

    // Row icons: a folder for Folder entries, a picture for File entries.
    const QPixmap icons = LoadMaskedBitmap(IDB_FOLDER_AND_PICTURE);
    ASSERT_FALSE(icons.isNull());
    // The bitmap holds the icons side by side, 16 pixels wide each: the folder starts at x = 0 and
    // the picture at x = 16.
    EXPECT_EQ(Rows(*dialog)->topLevelItem(0)->icon(0).pixmap(16, 16).toImage(), icons.copy(0, 0, 16, 16).toImage());
    EXPECT_EQ(Rows(*dialog)->topLevelItem(1)->icon(0).pixmap(16, 16).toImage(), icons.copy(16, 0, 16, 16).toImage());

    QStringList orders;
    for (int i = 0; i < Order(*dialog)->count(); ++i)
        orders << Order(*dialog)->itemText(i);
    EXPECT_EQ(orders, (QStringList{"Random", "Ascending", "Descending"}));
    EXPECT_EQ(Order(*dialog)->currentIndex(), 2);

    // Nothing selected: only Add, Help and Close work.
    EXPECT_FALSE(Button(*dialog, IDC_DELETE_IMAGES)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    EXPECT_TRUE(Button(*dialog, IDC_ADD_IMAGES)->isEnabled());
    EXPECT_TRUE(Button(*dialog, IDC_HELP_BUTTON)->isEnabled());
    EXPECT_TRUE(Button(*dialog, 2)->isEnabled());
    EXPECT_FALSE(Preview(*dialog)->HasPicture());
    EXPECT_FALSE(dialog->ActiveListEdited());
}

TEST_F(WallpaperImagesDialogTest, StartsOnTheFirstListWhoseNameBeginsWithTheStoredOne)
{
    SaveList("Beach", {});
    SaveList("autumn", {});
    struct Case
    {
        const char* stored;
        const char* selected;
    };
    // "Bea" matches by its beginning and "AUT" does so in another case. "Zebra" matches nothing,
    // so the first entry of the sorted combo, "autumn", is taken.
    constexpr Case kCases[] = {
        {"Beach", "Beach"}, {"beach", "Beach"}, {"Bea", "Beach"}, {"AUT", "autumn"}, {"Zebra", "autumn"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored);
        WriteProfileString(Setting::Wallpapers::ActiveThemeList, c.stored);
        auto dialog = Open();
        EXPECT_EQ(dialog->GetSelectedThemeListName(), c.selected);
    }
}

TEST_F(WallpaperImagesDialogTest, AddsAnImageFolderThroughTheAddMenu)
{
    const QString folder = m_pictures + "/summer";
    // Also creates the folder "summer", which is what the test adds.
    MakeImage("summer/one.png", qRgb(0, 0, 255));
    SaveList("Beach", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    Activate("Beach");
    auto dialog = Open();

    // The browser is cancelled: nothing changes, nothing is remembered.
    const QByteArray before = [&] {
        // The raw bytes are kept, so that the comparison after the cancelled browser also catches
        // a file that was rewritten with other content.
        QFile file(ListFile("Beach", "Wallpapers.xml"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The browser is answered from inside the menu's answer, just before the command is chosen. An
    // empty folder means cancel.
    ChooseInNextMenu(ID_ADD_IMAGE_FOLDER, [] { AnswerFolderBrowser(QString()); });
    Click(*dialog, IDC_ADD_IMAGES);
    EXPECT_EQ(RowTexts(*dialog), QStringList());
    EXPECT_EQ(GetLastAddImagesFolder(), "");
    QFile unchanged(ListFile("Beach", "Wallpapers.xml"));
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), before);
    EXPECT_FALSE(dialog->ActiveListEdited());

    // A folder is chosen: listed, saved, remembered; the active list is marked.
    ChooseInNextMenu(ID_ADD_IMAGE_FOLDER, [folder] { AnswerFolderBrowser(folder); });
    Click(*dialog, IDC_ADD_IMAGES);
    EXPECT_EQ(RowTexts(*dialog), QStringList{folder});
    EXPECT_EQ(GetLastAddImagesFolder(), folder);
    const CWallpaperThemeList saved = LoadList("Beach");
    ASSERT_EQ(saved.paths.size(), 1);
    EXPECT_EQ(saved.paths[0].GetType(), WallpaperPathTypeFolder);
    EXPECT_EQ(saved.paths[0].GetDiskPath(), folder);
    // The mark depends on Activate above, which made Beach the engine's active list.
    EXPECT_TRUE(dialog->ActiveListEdited());

    // The same folder again is not listed twice.
    ChooseInNextMenu(ID_ADD_IMAGE_FOLDER, [folder] { AnswerFolderBrowser(folder); });
    Click(*dialog, IDC_ADD_IMAGES);
    EXPECT_EQ(RowTexts(*dialog), QStringList{folder});
    // The duplicate is kept out of the file as well as out of the rows.
    EXPECT_EQ(DiskPaths(LoadList("Beach")), QStringList{folder});
}

TEST_F(WallpaperImagesDialogTest, AddsImageFilesInTheOrderTheFileDialogHandsThemOut)
{
    const QString first = MakeImage("first.png", qRgb(255, 0, 0));
    // The two files lie in a folder of their own, which the setting below gives as the starting
    // folder, so that the names typed into the dialog need no path.
    const QString b = MakeImage("more/b.png", qRgb(0, 255, 0));
    const QString a = MakeImage("more/a.bmp", qRgb(0, 0, 255));
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFile, first)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    WriteProfileString(Setting::Wallpapers::LastAddImagesFolder, m_pictures + "/more");
    auto dialog = Open();

    // The only row is selected: it is the last one, so Down is disabled.
    ClickRow(*dialog, 0);
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());

    QString shownFolder;
    QStringList filters;
    // Capturing by reference works here because the click below does not return until the menu and
    // the file dialog are closed, while the locals are still alive.
    ChooseInNextMenu(ID_ADD_IMAGE_FILES, [&] {
        WhenModalShown<QFileDialog>([&](QFileDialog* files) {
            shownFolder = files->directory().absolutePath();
            filters = files->nameFilters();
            // Several files are entered as quoted names with spaces between them. "b.png" stands
            // before "a.bmp", so the order typed differs from the alphabetical one.
            files->findChild<QLineEdit*>("fileNameEdit")->setText("\"b.png\" \"a.bmp\"");
            QMetaObject::invokeMethod(files, "accept");
        });
    });
    Click(*dialog, IDC_ADD_IMAGES);

    EXPECT_EQ(shownFolder, m_pictures + "/more");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.first(), "All Supported Files (*.bmp *.jpg *.jpeg *.gif *.png)");
    EXPECT_EQ(filters, (QStringList{"All Supported Files (*.bmp *.jpg *.jpeg *.gif *.png)", "Bitmap (*.bmp)",
                                    "JPEG (*.jpg *.jpeg)", "GIF (*.gif)", "PNG (*.png)"}));
    // The new entries follow the existing one in the order typed: b before a.
    EXPECT_EQ(RowTexts(*dialog), (QStringList{first, b, a}));
    const CWallpaperThemeList saved = LoadList("Beach");
    EXPECT_EQ(DiskPaths(saved), (QStringList{first, b, a}));
    for (const CWallpaperPath& path : saved.paths)
        EXPECT_EQ(path.GetType(), WallpaperPathTypeFile);
    EXPECT_EQ(GetLastAddImagesFolder(), m_pictures + "/more");
    // The first row is still the single selection and now has rows below it.
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{0});
    EXPECT_TRUE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());

    // One file from another folder: that folder is remembered.
    ChooseInNextMenu(ID_ADD_IMAGE_FILES, [&] {
        WhenModalShown<QFileDialog>([&](QFileDialog* files) {
            // The name typed next is looked up in this folder, which is not the one the dialog
            // started in.
            files->setDirectory(m_pictures);
            files->findChild<QLineEdit*>("fileNameEdit")->setText("first.png");
            QMetaObject::invokeMethod(files, "accept");
        });
    });
    Click(*dialog, IDC_ADD_IMAGES);
    // The folder is remembered even though its file was already listed and no row was added.
    EXPECT_EQ(GetLastAddImagesFolder(), m_pictures);
    EXPECT_EQ(RowTexts(*dialog), (QStringList{first, b, a})) << "a listed file is not added twice";
}

TEST_F(WallpaperImagesDialogTest, DeletesTheSelectedEntriesByButtonKeyAndMenu)
{
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << MakeImage(QString("p%1.png").arg(i), qRgb(60 * i, 0, 0));
    // A scoped enum, so that Way::Button does not hide the Button helper used below.
    enum class Way
    {
        Button,
        Key,
        Menu
    };
    for (Way way : {Way::Button, Way::Key, Way::Menu}) {
        SCOPED_TRACE(int(way));
        // Saved again for each way, as the previous one left just two entries.
        SaveList("Beach",
                 {CWallpaperPath(WallpaperPathTypeFile, files[0]), CWallpaperPath(WallpaperPathTypeFile, files[1]),
                  CWallpaperPath(WallpaperPathTypeFile, files[2]), CWallpaperPath(WallpaperPathTypeFile, files[3])});
        WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
        auto dialog = Open();
        ClickRow(*dialog, 1);
        // A single image is selected at this point, so there is a picture that has to be gone at
        // the end.
        EXPECT_TRUE(Preview(*dialog)->HasPicture());
        ClickRow(*dialog, 3, Qt::ControlModifier);
        EXPECT_EQ(dialog->GetSelectedItems(), (QList<int>{1, 3}));
        EXPECT_TRUE(Button(*dialog, IDC_DELETE_IMAGES)->isEnabled());
        switch (way) {
        case Way::Button:
            Click(*dialog, IDC_DELETE_IMAGES);
            break;
        case Way::Key:
            QTest::keyClick(Rows(*dialog), Qt::Key_Delete);
            break;
        case Way::Menu:
            // Registered first, then the menu is opened over row 3, which belongs to the
            // selection.
            ChooseInNextMenu(ID_DELETE_ITEMS);
            OpenContextMenu(*dialog, 3);
            break;
        }
        // Rows 1 and 3 go, 0 and 2 stay. After row 1 is taken out, the old row 3 stands at 2, so a
        // deletion that kept using the old numbers would miss it.
        EXPECT_EQ(RowTexts(*dialog), (QStringList{files[0], files[2]}));
        EXPECT_EQ(DiskPaths(LoadList("Beach")), (QStringList{files[0], files[2]}));
        EXPECT_FALSE(Preview(*dialog)->HasPicture());
    }
}

TEST_F(WallpaperImagesDialogTest, MovesTheSelectedEntryUpAndDown)
{
    const QString a = MakeImage("a.png", qRgb(255, 0, 0));
    const QString b = MakeImage("b.png", qRgb(0, 255, 0));
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFolder, m_pictures), CWallpaperPath(WallpaperPathTypeFile, a),
                       CWallpaperPath(WallpaperPathTypeFile, b)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();

    ClickRow(*dialog, 0);
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled());
    EXPECT_TRUE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    ClickRow(*dialog, 2);
    EXPECT_TRUE(Button(*dialog, IDC_MOVE_UP)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
    // Control adds row 1 to the selected row 2. Row 1 alone could move both ways, so it is the
    // number of rows that turns the buttons off.
    ClickRow(*dialog, 1, Qt::ControlModifier);
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled()) << "several rows selected";
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());

    // Up: the entry, its icon, the selection and the preview move together.
    ClickRow(*dialog, 2);
    Click(*dialog, IDC_MOVE_UP);
    EXPECT_EQ(RowTexts(*dialog), (QStringList{m_pictures, b, a}));
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{1});
    // The current item is separate from the selection and has to follow the moved entry, as the
    // keyboard starts from it.
    EXPECT_EQ(Rows(*dialog)->currentItem(), Rows(*dialog)->topLevelItem(1));
    const CWallpaperThemeList saved = LoadList("Beach");
    EXPECT_EQ(DiskPaths(saved), (QStringList{m_pictures, b, a}));
    EXPECT_EQ(saved.paths[0].GetType(), WallpaperPathTypeFolder);
    ASSERT_TRUE(Preview(*dialog)->HasPicture());
    // Green is the colour of b, so the preview still shows the entry that was moved and not a,
    // which took its old row.
    EXPECT_EQ(Preview(*dialog)->Picture().toImage().pixel(0, 0), qRgb(0, 255, 0));

    // Down past the folder and back.
    Click(*dialog, IDC_MOVE_UP);
    EXPECT_EQ(RowTexts(*dialog), (QStringList{b, m_pictures, a}));
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_UP)->isEnabled());
    // Two steps down take b from row 0 over the folder and over a to row 2, where Down is
    // disabled.
    Click(*dialog, IDC_MOVE_DOWN);
    Click(*dialog, IDC_MOVE_DOWN);
    EXPECT_EQ(DiskPaths(LoadList("Beach")), (QStringList{m_pictures, a, b}));
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{2});
    EXPECT_FALSE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
}

TEST_F(WallpaperImagesDialogTest, PreviewShowsTheSingleSelectedImageInsideTheFrame)
{
    // The shapes are 4 to 1 and 1 to 3, so that the first is limited by the width of any frame
    // less wide than that, and the second by the height of one that is not as narrow.
    const QString wide = MakeImage("wide.png", qRgb(10, 200, 30), QSize(400, 100));
    const QString tall = MakeImage("tall.bmp", qRgb(200, 10, 30), QSize(30, 90));
    const QString broken = m_pictures + "/truncated.png";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The right signature of a PNG with no image behind it, so the file looks like a picture by
    // its name and its first bytes but cannot be read.
    file.write("\x89PNG\r\n\x1a\n not really");
    file.close();
    // Never created: the entry names a file that does not exist.
    const QString missing = m_pictures + "/gone.png";
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFile, wide), CWallpaperPath(WallpaperPathTypeFile, tall),
                       CWallpaperPath(WallpaperPathTypeFolder, m_pictures),
                       CWallpaperPath(WallpaperPathTypeFile, broken), CWallpaperPath(WallpaperPathTypeFile, missing)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    const QSize bounds = dialog->Item(IDC_PREVIEW_BOUNDS)->size();

    struct Case
    {
        int row;
        // A colour made by qRgb has full alpha and is never 0, so even black could not be taken
        // for this mark.
        QRgb color; // 0: no picture
        double aspect;
    };
    // Row 2 is the folder, row 3 the broken file and row 4 the missing one; none of them has a
    // picture to show.
    const Case cases[] = {
        {0, qRgb(10, 200, 30), 4.0}, {1, qRgb(200, 10, 30), 1.0 / 3.0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(*dialog, c.row);
        PreviewPicture* preview = Preview(*dialog);
        if (c.color == 0) {
            EXPECT_FALSE(preview->HasPicture());
            continue;
        }
        ASSERT_TRUE(preview->HasPicture());
        const QSize size = preview->Picture().size();
        // The largest picture of the image's shape inside the frame.
        EXPECT_LE(size.width(), bounds.width());
        EXPECT_LE(size.height(), bounds.height());
        // Touching at least one side while exceeding neither makes it the largest fit. In a frame
        // of 200 by 150, the wide image would become 200 by 50 and the tall one 50 by 150.
        EXPECT_TRUE(size.width() == bounds.width() || size.height() == bounds.height());
        // The tolerance leaves room for rounding to whole pixels.
        EXPECT_NEAR(double(size.width()) / size.height(), c.aspect, 0.05);
        EXPECT_EQ(preview->size(), size) << "the control takes its picture's size";
        EXPECT_EQ(preview->Picture().toImage().pixel(size.width() / 2, size.height() / 2), c.color);
    }

    // Several rows: no preview.
    ClickRow(*dialog, 0);
    ClickRow(*dialog, 1, Qt::ControlModifier);
    EXPECT_FALSE(Preview(*dialog)->HasPicture());

    // A larger dialog: the picture follows the bottom edge and keeps the
    // frame's size.
    ClickRow(*dialog, 0);
    const QRect before = Preview(*dialog)->geometry();
    ResizeWindow(dialog.get(), dialog->size() + QSize(200, 150));
    // The dialog grew by 200 by 150, and the picture moves down by the 150 without moving right or
    // changing size.
    EXPECT_EQ(Preview(*dialog)->geometry(), before.translated(0, 150));
    // Going to another row and back has the picture worked out anew. The same size as before shows
    // that the room for it did not grow with the dialog.
    ClickRow(*dialog, 1);
    ClickRow(*dialog, 0);
    EXPECT_EQ(Preview(*dialog)->size(), before.size());
}

TEST_F(WallpaperImagesDialogTest, OrderIsStoredInTheEditedListOnly)
{
    const QString last = MakeImage("last.png", qRgb(1, 2, 3));
    // The last image is stored in the same file as the order, so it would be lost if saving a new
    // order did not write it back.
    SaveList("Beach", {}, WallpaperCycleRandom, last);
    SaveList("Orvela", {}, WallpaperCycleAscending);
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Orvela");
    Activate("Orvela");
    const QString activeParameters = ListFile("Orvela", "Parameters.xml");
    // Taken before the dialog opens, to show later that the active list's file was not written
    // again, not even with the same content.
    const QDateTime activeWritten = QFileInfo(activeParameters).lastModified();
    auto dialog = Open();

    // Away from the active list, so that the changes below must not set the mark.
    ChooseList(*dialog, "Beach");
    EXPECT_EQ(Order(*dialog)->currentIndex(), 0);
    Order(*dialog)->setFocus();
    QTest::keyClick(Order(*dialog), Qt::Key_Down); // Ascending
    QTest::keyClick(Order(*dialog), Qt::Key_Down); // Descending
    const CWallpaperThemeList beach = LoadList("Beach");
    EXPECT_EQ(beach.wallpaperCycle, WallpaperCycleDescending);
    EXPECT_EQ(beach.lastWallpaperImagePath, last) << "written back as loaded";
    EXPECT_EQ(QFileInfo(activeParameters).lastModified(), activeWritten);
    EXPECT_EQ(LoadList("Orvela").wallpaperCycle, WallpaperCycleAscending);
    EXPECT_FALSE(dialog->ActiveListEdited());

    // The active list: marked, and it stays marked after going elsewhere.
    ChooseList(*dialog, "Orvela");
    EXPECT_EQ(Order(*dialog)->currentIndex(), 1);
    // From Ascending, index 1, one step up leads to Random.
    QTest::keyClick(Order(*dialog), Qt::Key_Up);
    EXPECT_EQ(LoadList("Orvela").wallpaperCycle, WallpaperCycleRandom);
    EXPECT_TRUE(dialog->ActiveListEdited());
    ChooseList(*dialog, "Beach");
    EXPECT_TRUE(dialog->ActiveListEdited());
}

// The dialog and the wallpaper manager both write the active list's
// parameters: the order chosen in the dialog survives the schedule's next
// change of the wallpaper, and the image that change showed survives the
// next choice of order.
TEST_F(WallpaperImagesDialogTest, TheOrderAndTheShownImageSurviveEachOthersSaves)
{
    const QString a = MakeImage("cycle/a.png", qRgb(255, 0, 0));
    const QString b = MakeImage("cycle/b.png", qRgb(0, 255, 0));
    const QString c = MakeImage("cycle/c.png", qRgb(0, 0, 255));
    // The folder holds a, b and c, and a is stored as the last image, so the test starts from a
    // known place although the order is Random.
    SaveList("Orvela", {CWallpaperPath(WallpaperPathTypeFolder, m_pictures + "/cycle")}, WallpaperCycleRandom, a);
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Orvela");
    CMainFrame& frame = StartFrame();
    ASSERT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), a);
    auto dialog = Open(&frame);
    ASSERT_EQ(Lists(*dialog)->currentText(), "Orvela");
    QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
    // Calls the timer's handler directly instead of waiting for the interval, then runs the event
    // loop until the frame reports the change. The spy's wait counts just signals that arrive
    // while it waits. The ASSERT leaves the lambda, not the test.
    auto scheduledChange = [&] {
        frame.Schedule().OnTimer(IDT_UPDATE_INTERVAL);
        ASSERT_TRUE(completed.wait(kWaitMs));
    };

    // The user chooses Ascending, then the schedule changes the wallpaper.
    Order(*dialog)->setFocus();
    QTest::keyClick(Order(*dialog), Qt::Key_Down);
    scheduledChange();
    // Ascending from a gives b. Had the engine kept the order it loaded at the start, the choice
    // would still be random.
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), b) << "the change follows the order just chosen";
    CWallpaperThemeList saved = LoadList("Orvela");
    EXPECT_EQ(saved.wallpaperCycle, WallpaperCycleAscending);
    // The change wrote b as the last image without putting the old order back.
    EXPECT_EQ(saved.lastWallpaperImagePath, b);

    // The schedule changes it again, then the user chooses Descending.
    scheduledChange();
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), c);
    QTest::keyClick(Order(*dialog), Qt::Key_Down);
    saved = LoadList("Orvela");
    EXPECT_EQ(saved.wallpaperCycle, WallpaperCycleDescending);
    // The dialog was opened while a was the last image. Saving its own old copy would bring a
    // back, so the image has to be the one shown since.
    EXPECT_EQ(saved.lastWallpaperImagePath, c);
    // c is the third of a, b and c, counted from 0.
    EXPECT_EQ(saved.lastWallpaperImagePathIndex, 2);

    // The next change goes on from the image shown, in the new order.
    scheduledChange();
    // Descending from c gives b, which shows that both the place and the new order were taken
    // over.
    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), b);
    const QImage composed(GetDesktopWallpaperBmpPath());
    ASSERT_FALSE(composed.isNull());
    // The centre of the composed desktop picture is green, the colour of b, so the change reached
    // the picture itself and not just the stored path.
    EXPECT_EQ(composed.pixel(composed.width() / 2, composed.height() / 2), qRgb(0, 255, 0));
    saved = LoadList("Orvela");
    EXPECT_EQ(saved.wallpaperCycle, WallpaperCycleDescending);
    EXPECT_EQ(saved.lastWallpaperImagePath, b);
    EXPECT_TRUE(m_env.MessageBoxLines().isEmpty());
}

TEST_F(WallpaperImagesDialogTest, SwitchingListsKeepsTheSelectedRowPosition)
{
    const QString a = MakeImage("a.png", qRgb(255, 0, 0));
    const QString b = MakeImage("b.png", qRgb(0, 255, 0));
    const QString c = MakeImage("c.png", qRgb(0, 0, 255));
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFile, a), CWallpaperPath(WallpaperPathTypeFile, b)});
    SaveList("Forest",
             {CWallpaperPath(WallpaperPathTypeFolder, m_pictures), CWallpaperPath(WallpaperPathTypeFile, c),
              CWallpaperPath(WallpaperPathTypeFile, a)},
             WallpaperCycleAscending);
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    ClickRow(*dialog, 1);
    ASSERT_TRUE(Preview(*dialog)->HasPicture());

    ChooseList(*dialog, "Forest");
    EXPECT_EQ(RowTexts(*dialog), (QStringList{m_pictures, c, a}));
    // The row number is kept, not the entry: row 1 is b in Beach and c in Forest, so the preview
    // has to change from green to blue.
    EXPECT_EQ(dialog->GetSelectedItems(), QList<int>{1});
    EXPECT_EQ(Order(*dialog)->currentIndex(), 1);
    ASSERT_TRUE(Preview(*dialog)->HasPicture());
    const QImage shown = Preview(*dialog)->Picture().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(0, 0, 255));
    // Row 1 was the last one in Beach; Forest has a third.
    EXPECT_TRUE(Button(*dialog, IDC_MOVE_DOWN)->isEnabled());
}

TEST_F(WallpaperImagesDialogTest, FailedSavesAreReportedAndTheRowsKeepTheChange)
{
    const QString a = MakeImage("a.png", qRgb(255, 0, 0));
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFile, a)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    Activate("Beach");
    // A folder where the files should go: no write can replace it.
    ASSERT_TRUE(QFile::remove(ListFile("Beach", "Wallpapers.xml")));
    ASSERT_TRUE(QFile::remove(ListFile("Beach", "Parameters.xml")));
    // The files had to be removed first, because a folder cannot be created where a file of that
    // name exists.
    ASSERT_TRUE(QDir().mkpath(ListFile("Beach", "Wallpapers.xml")));
    ASSERT_TRUE(QDir().mkpath(ListFile("Beach", "Parameters.xml")));
    SaveList("Forest", {CWallpaperPath(WallpaperPathTypeFile, a)});
    auto dialog = Open();
    EXPECT_EQ(RowTexts(*dialog), QStringList()) << "an unreadable file loads nothing";

    const QString folder = m_pictures;
    ChooseInNextMenu(ID_ADD_IMAGE_FOLDER, [folder] { AnswerFolderBrowser(folder); });
    Click(*dialog, IDC_ADD_IMAGES);
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList{kSaveFailed});
    // The row stays in the dialog although it was not saved, and the list is marked as edited.
    EXPECT_EQ(RowTexts(*dialog), QStringList{folder});
    EXPECT_TRUE(dialog->ActiveListEdited());

    Order(*dialog)->setFocus();
    QTest::keyClick(Order(*dialog), Qt::Key_Down);
    // The order is stored in another file than the paths, so its failure brings a second message
    // of the same text.
    EXPECT_EQ(m_env.MessageBoxLines(), (QStringList{kSaveFailed, kSaveFailed}));
    EXPECT_TRUE(QFileInfo(ListFile("Beach", "Parameters.xml")).isDir());
}

TEST_F(WallpaperImagesDialogTest, ContextMenuOffersSetAsWallpaperForOneImageFileOnly)
{
    const QString a = MakeImage("a.png", qRgb(255, 0, 0));
    const QString b = MakeImage("b.png", qRgb(0, 255, 0));
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFolder, m_pictures), CWallpaperPath(WallpaperPathTypeFile, a),
                       CWallpaperPath(WallpaperPathTypeFile, b)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();

    struct Case
    {
        QList<int> rows;
        bool setAsWallpaper;
        bool deleteItems;
    };
    // No row, a folder, one image file, and two image files. Just the third may be set as
    // wallpaper, while deleting needs no more than some selection.
    const Case cases[] = {
        {{}, false, false},
        {{0}, false, true},
        {{1}, true, true},
        {{1, 2}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        Rows(*dialog)->clearSelection();
        // The first click replaces the selection and the later ones, with Control, add to it.
        for (int i = 0; i < c.rows.size(); ++i)
            ClickRow(*dialog, c.rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        QMap<int, bool> enabled;
        QStringList texts;
        WhenShown([] { return ActivePopupMenu(); },
                  [&](QWidget* widget) {
                      auto* menu = static_cast<QMenu*>(widget);
                      for (QAction* action : menu->actions()) {
                          texts << action->text();
                          // The separator has no command and stays out of the map, though its
                          // empty text is in the list of texts.
                          if (action->data().toInt() != 0)
                              enabled[action->data().toInt()] = action->isEnabled();
                      }
                      QTest::keyClick(menu, Qt::Key_Escape);
                  });
        // With no row selected the menu is opened over row 0, which does not become selected by
        // it, so Delete must be disabled.
        OpenContextMenu(*dialog, c.rows.isEmpty() ? 0 : c.rows.first());
        EXPECT_EQ(texts, (QStringList{"Set as wallpaper", "", "Add image folder", "Add image files", "Delete\tDel"}));
        // value gives false for an id that is not in the map, so a missing item would read as
        // disabled; the comparison of the texts above makes sure that it is there.
        EXPECT_EQ(enabled.value(ID_SET_AS_WALLPAPER), c.setAsWallpaper);
        EXPECT_EQ(enabled.value(ID_DELETE_ITEMS), c.deleteItems);
        EXPECT_TRUE(enabled.value(ID_ADD_IMAGE_FILES));
        EXPECT_TRUE(enabled.value(ID_ADD_IMAGE_FOLDER));
    }
    // The menus were closed with Escape, so no image may be waiting to be shown.
    EXPECT_EQ(m_engineState.Wallpapers().GetPendingWallpaperPath(), "");

    // From the keyboard (the menu key over the list) the same menu opens.
    bool fromKeyboard = false;
    WhenShown([] { return ActivePopupMenu(); },
              [&fromKeyboard](QWidget* widget) {
                  fromKeyboard = MenuAction(static_cast<QMenu*>(widget), ID_SET_AS_WALLPAPER) != nullptr;
                  QTest::keyClick(widget, Qt::Key_Escape);
              });
    // The reason is Keyboard and the event goes to the list itself, not to its viewport as the
    // mouse events do.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), Rows(*dialog)->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(Rows(*dialog), &keyboard);
    EXPECT_TRUE(fromKeyboard);

    // Anywhere else in the dialog there is no menu (one would block here
    // until the watchdog closed it).
    bool popped = false;
    // sendEvent would not return while a menu is open, so the way out is a timer that fires inside
    // the menu's own loop. If no menu opens, no event loop runs before the check and the timer
    // ends with the test, unfired.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&popped] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    watchdog.start(200);
    QComboBox* order = Order(*dialog);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), order->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(order, &event);
    QContextMenuEvent onDialog(QContextMenuEvent::Mouse, QPoint(2, 2), dialog->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(dialog.get(), &onDialog);
    EXPECT_FALSE(popped);
}

TEST_F(WallpaperImagesDialogTest, ShiftF10AndTheMenuKeyOpenTheMenuAtTheSelectedRow)
{
    // Thirty rows, so that row 28 is out of view until the list scrolls to it.
    QList<CWallpaperPath> paths;
    for (int i = 0; i < 30; ++i)
        paths.append(CWallpaperPath(WallpaperPathTypeFile,
                                    MakeImage(QString("%1.png").arg(i, 2, 10, QLatin1Char('0')), qRgb(i, 0, 0))));
    SaveList("Beach", paths);
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    ReportListView* rows = Rows(*dialog);

    struct Case
    {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row; // -1: none selected
    };
    const Case cases[] = {
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, 2},
        {"Menu", Qt::Key_Menu, Qt::NoModifier, 5},
        {"Menu, a row far down the list", Qt::Key_Menu, Qt::NoModifier, 28},
        {"Shift+F10, nothing selected", Qt::Key_F10, Qt::ShiftModifier, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        rows->clearSelection();
        if (c.row >= 0)
            rows->SelectItem(c.row);
        rows->setFocus();
        // Stands for "no menu": if none appears, the lambda does not run and the check below
        // fails.
        QPoint shownAt(-1, -1);
        WhenShown([] { return ActivePopupMenu(); },
                  [&shownAt](QWidget* widget) {
                      shownAt = widget->pos();
                      QTest::keyClick(widget, Qt::Key_Escape);
                  });
        QTest::keyClick(rows, c.key, c.modifiers);
        ASSERT_NE(shownAt, QPoint(-1, -1)) << "no menu opened";
        // Over the selected row (brought into view), never over the column
        // headers; with no row selected, at the top of the rows.
        const QRect area(rows->viewport()->mapToGlobal(QPoint(0, 0)), rows->viewport()->size());
        if (c.row >= 0) {
            // Measured after the menu has closed, when the list has already scrolled the row into
            // view.
            const QRect row = rows->visualItemRect(rows->topLevelItem(c.row));
            const QRect shownRow(rows->viewport()->mapToGlobal(row.topLeft()), row.size());
            EXPECT_TRUE(shownRow.contains(shownAt)) << shownAt.x() << "," << shownAt.y();
            // The centre of the row lies in the visible part, so the row was brought into view and
            // not just given a position outside it.
            EXPECT_TRUE(area.contains(shownRow.center()));
        } else {
            EXPECT_EQ(shownAt, area.topLeft());
        }
    }
}

TEST_F(WallpaperImagesDialogTest, SetAsWallpaperShowsTheImageNextWithoutChangingTheActiveList)
{
    const QString blue = MakeImage("active/blue.png", qRgb(0, 0, 255));
    // 8 by 6 has the same shape as the 40 by 30 monitor.
    const QString red = MakeImage("other/red.png", qRgb(255, 0, 0), QSize(8, 6));
    SaveList("Orvela", {CWallpaperPath(WallpaperPathTypeFile, blue)});
    // Row 0 is the folder and row 1 the file; the command is enabled for an image file alone, so
    // the test uses row 1.
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFolder, m_pictures + "/other"),
                       CWallpaperPath(WallpaperPathTypeFile, red)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Orvela");
    CMainFrame& frame = StartFrame();
    ASSERT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Orvela");
    // As the Wallpapers page opens the dialog: scheduled changes stay away.
    frame.SetWallpaperInterfaceActive(true);

    auto dialog = Open(&frame);
    ChooseList(*dialog, "Beach");
    ClickRow(*dialog, 1);
    // Set up before the command is chosen, so that the end of the update cannot be missed.
    QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
    ChooseInNextMenu(ID_SET_AS_WALLPAPER);
    OpenContextMenu(*dialog, 1);
    // The image is just noted as pending when the menu returns; the change itself happens while
    // the event loop runs in the wait below.
    EXPECT_EQ(m_engineState.Wallpapers().GetPendingWallpaperPath(), red);
    ASSERT_TRUE(completed.wait(kWaitMs));

    EXPECT_EQ(m_engineState.Wallpapers().GetCurrentWallpaperPath(), red);
    EXPECT_EQ(m_engineState.Wallpapers().GetPendingWallpaperPath(), "");
    // The image came from Beach, yet neither the engine nor the setting may switch to that list.
    EXPECT_EQ(m_engineState.Wallpapers().GetActiveThemeListName(), "Orvela");
    EXPECT_EQ(GetActiveWallpaperThemeList(), "Orvela");
    // The desktop was set once, and with the composed bitmap rather than with the chosen file.
    EXPECT_EQ(m_setter->Calls(), QStringList{GetDesktopWallpaperBmpPath()});
    QImage composed(GetDesktopWallpaperBmpPath());
    ASSERT_FALSE(composed.isNull());
    EXPECT_EQ(composed.pixel(composed.width() / 2, composed.height() / 2), qRgb(255, 0, 0));
    EXPECT_FALSE(dialog->ActiveListEdited());
    EXPECT_EQ(m_env.MessageBoxLines(), QStringList()) << "the frame took the change although a dialog is open";
}

TEST_F(WallpaperImagesDialogTest, HelpOpensTheTopicOfTheDialog)
{
    ResourceDialog::SetHelpHook([](int context) { ShowHelp(context); });
    auto dialog = Open();
    Click(*dialog, IDC_HELP_BUTTON);
    QTest::keyClick(Rows(*dialog), Qt::Key_F1);
    const QList<FakeHelpViewer::Call> calls = m_help->Calls();
    // One call comes from the button and one from F1 in the list.
    ASSERT_EQ(calls.size(), 2);
    for (const FakeHelpViewer::Call& call : calls)
        EXPECT_EQ(call.context, IDD_WALLPAPER_IMAGES);
}

TEST_F(WallpaperImagesDialogTest, CloseEscapeAndEnterEndTheDialog)
{
    const QString a = MakeImage("a.png", qRgb(255, 0, 0));
    SaveList("Beach", {CWallpaperPath(WallpaperPathTypeFile, a)});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    struct Case
    {
        const char* way;
        int result;
    };
    // Return ends the dialog as accepted, the other two as cancelled. The changes are saved as
    // they are made, so the result does not decide about them.
    constexpr Case kCases[] = {{"close", IDCANCEL}, {"escape", IDCANCEL}, {"enter", IDOK}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.way);
        // A new dialog for each way, since the one before has ended and is hidden.
        auto dialog = Open();
        ClickRow(*dialog, 0);
        const QString way = c.way;
        if (way == "close")
            Click(*dialog, 2);
        else
            QTest::keyClick(Rows(*dialog), way == "escape" ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), c.result);
        EXPECT_EQ(DiskPaths(LoadList("Beach")), QStringList{a});
    }
}

TEST_F(WallpaperImagesDialogTest, GrowsFromItsInitialSizeWithItsControlsAnchored)
{
    SaveList("Beach", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    const QSize initial = dialog->size();
    EXPECT_EQ(dialog->minimumSize(), initial);
    // Tries to make the dialog 50 pixels smaller each way, which the minimum size has to prevent.
    ResizeWindow(dialog.get(), initial - QSize(50, 50));
    EXPECT_EQ(dialog->size(), initial) << "never smaller than at the start";

    const int ids[] = {IDC_IMAGE_LIST, IDC_IMAGE_LIST_GROUP, IDC_ADD_IMAGES, IDC_DELETE_IMAGES,
                       IDC_MOVE_UP,    IDC_MOVE_DOWN,        IDC_ORDER,      IDC_HELP_BUTTON,
                       IDCANCEL,       IDC_EDITED_THEME_LIST};
    QMap<int, QRect> before;
    for (int id : ids)
        before[id] = dialog->Item(id)->geometry();
    // Different amounts for width and height, so that a control following the wrong edge is
    // noticed.
    const QSize delta(120, 80);
    ResizeWindow(dialog.get(), initial + delta);
    const QRect list = before[IDC_IMAGE_LIST];
    // The list and its frame grow with both edges. The buttons below it go down with the bottom
    // edge, and the order, Help and Close follow the bottom right corner, all keeping their size.
    EXPECT_EQ(dialog->Item(IDC_IMAGE_LIST)->geometry(), list.adjusted(0, 0, delta.width(), delta.height()));
    EXPECT_EQ(dialog->Item(IDC_IMAGE_LIST_GROUP)->geometry(),
              before[IDC_IMAGE_LIST_GROUP].adjusted(0, 0, delta.width(), delta.height()));
    for (int id : {IDC_ADD_IMAGES, IDC_DELETE_IMAGES, IDC_MOVE_UP, IDC_MOVE_DOWN})
        EXPECT_EQ(dialog->Item(id)->geometry(), before[id].translated(0, delta.height())) << id;
    for (int id : {IDC_ORDER, IDC_HELP_BUTTON, int(IDCANCEL)})
        EXPECT_EQ(dialog->Item(id)->geometry(), before[id].translated(delta.width(), delta.height())) << id;
    EXPECT_EQ(dialog->Item(IDC_EDITED_THEME_LIST)->geometry(), before[IDC_EDITED_THEME_LIST]) << "not anchored";
    // The only column fills the whole width of the list, also after it has grown.
    EXPECT_EQ(Rows(*dialog)->columnWidth(0), Rows(*dialog)->maximumViewportSize().width());
}

TEST_F(WallpaperImagesDialogTest, HookReportsWhetherTheActiveListWasEdited)
{
    SaveList("Beach", {});
    SaveList("Orvela", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Orvela");
    Activate("Orvela");
    for (const char* list : {"Beach", "Orvela"}) {
        SCOPED_TRACE(list);
        const QString name = list;
        // Registered before the hook is called, because the hook returns when the dialog is closed
        // by the last click here.
        WhenModalShown<CWallpaperImagesDialog>([name](CWallpaperImagesDialog* dialog) {
            ChooseList(*dialog, name);
            Order(*dialog)->setFocus();
            // Both lists were saved with Random, the default of SaveList, so one step down gives
            // Ascending in each.
            QTest::keyClick(Order(*dialog), Qt::Key_Down);
            Click(*dialog, 2);
        });
        // The edit is saved in both lists, as the next line checks, but reported just for Orvela,
        // the engine's active one.
        EXPECT_EQ(RunWallpaperImagesDialog(m_engineState, nullptr), name == "Orvela");
        EXPECT_EQ(LoadList(name).wallpaperCycle, WallpaperCycleAscending);
    }
}

TEST_F(WallpaperImagesDialogTest, FrenchTextsComeFromTheFrenchResources)
{
    // Loaded before the dialog is opened, so that the title, the orders and the column header are
    // all taken from the French texts.
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    SaveList("Beach", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Images de fond d'écran"));
    EXPECT_EQ(Order(*dialog)->itemText(0), QString::fromUtf8("Aléatoire"));
    EXPECT_EQ(Rows(*dialog)->headerItem()->text(0), "Fichiers / Dossiers");
}

// In French the file dialog of "Add images" shows its dates in French and
// its "Dernière modification" header whole, as the folder dialog does.
TEST_F(WallpaperImagesDialogTest, TheFileDialogShowsFrenchDatesAndHeadersWhole)
{
    const QString image = MakeImage("mer/vague.png", qRgb(0, 0, 255));
    // 18 December 2026: "déc." in French, "Dec" in English.
    QFile file(image);
    // setFileTime needs an open file. ReadWrite keeps the image's content, which WriteOnly alone
    // would cut to nothing.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(10, 0)), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(LoadFrenchResources(QStringLiteral(ORVELA_INSTALL_TREE "/LanguageFrench/Orvela.rcc")));
    SaveList("Beach", {});
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, "Beach");
    // Makes the file dialog start in the folder of the prepared image, so that its row is there to
    // be read.
    WriteProfileString(Setting::Wallpapers::LastAddImagesFolder, m_pictures + "/mer");
    auto dialog = Open();

    ModifiedColumn column;
    ChooseInNextMenu(ID_ADD_IMAGE_FILES, [&] {
        WhenModalShown<QFileDialog>([&](QFileDialog* files) {
            // The column has to be read while the dialog is open, so it is copied into a local and
            // checked after the click. The dialog is then rejected, as the test adds nothing.
            column = ReadModifiedColumn(*files, QStringLiteral("vague.png"));
            files->reject();
        });
    });
    Click(*dialog, IDC_ADD_IMAGES);
    ExpectFrenchFor18December2026(column);
}

} // namespace
