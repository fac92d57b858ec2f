// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/wallpaper/WallpaperImagesDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "OrvelaResourceIds.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "lib/FileHelpers.h"
#include "lib/ui/FileDialogLanguage.h"
#include "lib/ui/PZDirDialog.h"
#include "platform/image/Image.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResImages.h"

namespace {

constexpr int kIconFolder = 0;
constexpr int kIconPicture = 1;

// The file dialog's filters from the Windows filter text
// "Name|patterns|Name|patterns||": each becomes "Name (pattern pattern)".
QStringList FileDialogFilters(const QString& windowsFilter)
{
    QStringList pieces = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        QString name = pieces[i].trimmed();
        // "JPEG (*.jpg,*.jpeg)": the patterns in the name give way to the
        // list the dialog reads.
        if (name.endsWith(QLatin1Char(')')) && name.lastIndexOf(QLatin1Char('(')) > 0)
            name = name.left(name.lastIndexOf(QLatin1Char('('))).trimmed();
        QStringList patterns = pieces[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (name.isEmpty() || patterns.isEmpty())
            break;
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

// The application's main frame, null when there is none.
CMainFrame* FindWallpaperDialogsFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<CMainFrame*>(widget))
            return frame;
    }
    return nullptr;
}

} // namespace

// ---- The dialog ------------------------------------------------------------

CWallpaperImagesDialog::CWallpaperImagesDialog(CEngineState& state, QWidget* parent, CMainFrame* frame)
    : CThemeListEditDialog(
          state, IDD_WALLPAPER_IMAGES,
          {IDC_EDITED_THEME_LIST, IDC_IMAGE_LIST, IDC_ADD_IMAGES, IDC_DELETE_IMAGES, IDC_MOVE_UP, IDC_MOVE_DOWN},
          parent),
      m_frame(frame)
{
    m_orderCombo = Item<QComboBox>(IDC_ORDER);
    m_preview = Item<PreviewPicture>(IDC_IMAGE_PREVIEW);

    // The list's context menu sends its commands to the dialog.
    m_commands = new CommandRouter(this);
    m_commands->On(ID_ADD_IMAGE_FOLDER, [this] { AddImageFolder(); });
    m_commands->On(ID_ADD_IMAGE_FILES, [this] { AddImageFiles(); });
    m_commands->On(
        ID_DELETE_ITEMS, [this] { OnBnClickedDelete(); }, [this](CommandUI& ui) { OnUpdateDeleteItems(ui); });
    m_commands->On(
        ID_SET_AS_WALLPAPER, [this] { OnSetAsWallpaper(); }, [this](CommandUI& ui) { OnUpdateSetAsWallpaper(ui); });

    if (m_orderCombo)
        connect(m_orderCombo, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeOrder(); });
}

CWallpaperImagesDialog::~CWallpaperImagesDialog() = default;

CMainFrame* CWallpaperImagesDialog::Frame() const
{
    return m_frame ? m_frame : FindWallpaperDialogsFrame();
}

bool CWallpaperImagesDialog::OnInitDialog()
{
    CThemeListEditDialog::OnInitDialog();
    const QIcon icon = LoadIconResource(IDI_IMAGES);
    if (!icon.isNull())
        setWindowIcon(icon);

    const ControlAnchor anchors[] = {
        {IDC_ORDER, kResizeBottomRight, kResizeBottomRight},
        {IDC_IMAGE_LIST_GROUP, kResizeFixed, kResizeBottomRight},
        {IDC_IMAGE_PREVIEW, kResizeBottom, kResizeBottom},
    };
    InitListControls(IDR_ADD_IMAGES_MENU, anchors);

    if (m_entryList) {
        // IDB_FOLDER_AND_PICTURE holds the two row icons side by side: a folder, a picture.
        const QPixmap icons = LoadMaskedBitmap(IDB_FOLDER_AND_PICTURE);
        QList<QIcon> images;
        if (!icons.isNull())
            images << QIcon(icons.copy(0, 0, 16, 16)) << QIcon(icons.copy(16, 0, 16, 16));
        m_entryList->SetImageList(images, QSize(16, 16));
        m_entryList->InsertColumn(0, LoadResString(IDS_FILES_FOLDERS_COLUMN), ListClientWidth(m_entryList));
    }

    if (m_orderCombo) {
        const QSignalBlocker block(m_orderCombo);
        m_orderCombo->clear();
        m_orderCombo->addItem(LoadResString(IDS_ORDER_RANDOM));
        m_orderCombo->addItem(LoadResString(IDS_ORDER_ASCENDING));
        m_orderCombo->addItem(LoadResString(IDS_ORDER_DESCENDING));
    }
    // The order combo shows the loaded list's order (AfterThemeListLoaded).
    ShowFirstThemeList();
    return true;
}

int CWallpaperImagesDialog::EntryCount() const
{
    return int(m_editedList.paths.size());
}

void CWallpaperImagesDialog::SelectOrderItem()
{
    if (!m_orderCombo)
        return;
    const int cycle = m_editedList.wallpaperCycle;
    const QSignalBlocker block(m_orderCombo);
    m_orderCombo->setCurrentIndex(cycle == WallpaperCycleAscending ? 1 : cycle == WallpaperCycleDescending ? 2 : 0);
}

void CWallpaperImagesDialog::FillRow(int row)
{
    const CWallpaperPath& entry = m_editedList.paths[row];
    m_entryList->SetItemText(row, 0, entry.GetDiskPath());
    m_entryList->SetItemImage(row, entry.GetType() == WallpaperPathTypeFolder ? kIconFolder : kIconPicture);
}

bool CWallpaperImagesDialog::SaveEntries()
{
    return m_editedList.SavePaths(GetSelectedThemeListName());
}

void CWallpaperImagesDialog::ShowSelectionPreview()
{
    const QList<int> selected = GetSelectedItems();
    ShowImagePreview(selected.size() == 1 ? m_entryList->GetItemText(selected.first(), 0) : QString());
}

void CWallpaperImagesDialog::OnBnClickedAdd()
{
    if (!m_addButton)
        return;
    switch (m_addButton->MenuResult()) {
    case ID_ADD_IMAGE_FOLDER:
        AddImageFolder();
        break;
    case ID_ADD_IMAGE_FILES:
        AddImageFiles();
        break;
    default:
        break; // the menu closed without a choice
    }
}

void CWallpaperImagesDialog::AddImageFolder()
{
    const QString last = GetLastAddImagesFolder();
    CPZDirDialog browse;
    browse.m_strSelectedPath = last;
    browse.m_strInitialSelection = last;
    if (!browse.DoBrowse(this, LoadResString(IDS_ADD_IMAGE_FOLDER_TITLE)))
        return;
    const QString folder = browse.m_strSelectedPath;
    WriteProfileString(Setting::Wallpapers::LastAddImagesFolder, folder);
    // A folder already listed (in any case) is not added twice.
    m_editedList.AddPath(CWallpaperPath(WallpaperPathTypeFolder, folder));
    AfterEntriesChanged();
}

void CWallpaperImagesDialog::AddImageFiles()
{
    const QString last = GetLastAddImagesFolder();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddImageFilesDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(FileDialogFilters(LoadResString(IDS_IMAGE_FILE_FILTER)));
    UseProgramLanguage(dialog);
    if (!last.isEmpty())
        dialog.setDirectory(last);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    for (const QString& file : files)
        m_editedList.AddPath(CWallpaperPath(WallpaperPathTypeFile, QFileInfo(file).absoluteFilePath()));
    WriteProfileString(Setting::Wallpapers::LastAddImagesFolder,
                       GetFolderFromPath(QFileInfo(files.first()).absoluteFilePath()));
    AfterEntriesChanged();
}

void CWallpaperImagesDialog::RemoveEntries(const QList<int>& rows)
{
    QStringList paths;
    for (int row : rows)
        paths << m_entryList->GetItemText(row, 0);
    for (const QString& path : paths)
        m_editedList.RemovePath(path);
}

void CWallpaperImagesDialog::OnUpdateDeleteItems(CommandUI& ui) const
{
    ui.Enable(!GetSelectedItems().isEmpty());
}

void CWallpaperImagesDialog::OnUpdateSetAsWallpaper(CommandUI& ui) const
{
    const QList<int> selected = GetSelectedItems();
    ui.Enable(selected.size() == 1 && selected.first() < m_editedList.paths.size() &&
              m_editedList.paths[selected.first()].GetType() == WallpaperPathTypeFile);
}

void CWallpaperImagesDialog::OnSetAsWallpaper()
{
    const QList<int> selected = GetSelectedItems();
    if (selected.size() != 1 || selected.first() >= m_editedList.paths.size())
        return;
    const CWallpaperPath& entry = m_editedList.paths[selected.first()];
    if (entry.GetType() != WallpaperPathTypeFile)
        return;
    const QString path = entry.GetDiskPath();
    // The manager is only touched while no update worker runs; the frame
    // accepts the Next command while this dialog is open because an image is
    // pending, and its change shows that image first, whatever list is active.
    CMainFrame* frame = Frame();
    if (frame)
        frame->WaitForWallpaperUpdateWorker();
    m_state.Wallpapers().SetPendingWallpaperPath(path);
    if (frame)
        frame->Router().PostCommand(ID_NEXT_WALLPAPER);
}

void CWallpaperImagesDialog::MoveEntry(int row, int direction)
{
    m_editedList.MovePath(row, direction);
}

void CWallpaperImagesDialog::OnCbnSelchangeOrder()
{
    const int item = m_orderCombo ? m_orderCombo->currentIndex() : -1;
    if (item == 0)
        m_editedList.wallpaperCycle = WallpaperCycleRandom;
    else if (item == 1)
        m_editedList.wallpaperCycle = WallpaperCycleAscending;
    else if (item == 2)
        m_editedList.wallpaperCycle = WallpaperCycleDescending;
    // The wallpaper manager keeps its own copy of the active list and saves
    // it after every change of the wallpaper: the order goes into that copy,
    // and the image shown now (with its index) comes from it, so that
    // neither save undoes the other. The manager is touched only while no
    // update worker runs. Another list's last image is written back as it
    // was loaded.
    if (GetSelectedThemeListName().compare(m_state.Wallpapers().GetActiveThemeListName(), Qt::CaseInsensitive) == 0) {
        if (CMainFrame* frame = Frame())
            frame->WaitForWallpaperUpdateWorker();
        m_state.Wallpapers().SetWallpaperCycle(m_editedList.wallpaperCycle);
        const CWallpaperThemeList& managed = m_state.Wallpapers().GetThemeList();
        m_editedList.lastWallpaperImagePath = managed.lastWallpaperImagePath;
        m_editedList.lastWallpaperImagePathIndex = managed.lastWallpaperImagePathIndex;
    }
    if (!m_editedList.SaveParameters(GetSelectedThemeListName()))
        ReportSaveFailure();
    MarkIfActiveThemeList();
}

void CWallpaperImagesDialog::ClearPreview()
{
    if (m_preview) {
        m_preview->Clear();
        m_preview->resize(0, 0);
    }
    m_resizer.SetControlSize(IDC_IMAGE_PREVIEW, 0, 0);
}

void CWallpaperImagesDialog::ShowImagePreview(const QString& path)
{
    if (!m_preview)
        return;
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        ClearPreview();
        return;
    }
    CxImage image;
    if (!image.LoadImageFile(path, GetImageTypeFromExtension(path))) {
        ClearPreview();
        return;
    }
    // The largest picture of the image's shape inside the hidden frame, whose
    // size stays the same however the dialog is sized.
    const QWidget* boundsFrame = Item(IDC_PREVIEW_BOUNDS);
    const QRect frame = boundsFrame ? boundsFrame->geometry() : m_preview->geometry();
    const EdgeRect bounds = ToEdgeRect(frame);
    EdgeRect target;
    FitRectKeepAspect(target, bounds, EdgeRect{0, 0, image.GetImageWidth(), image.GetImageHeight()});
    if (target.Width() <= 0 || target.Height() <= 0 || !image.ResampleImage(target.Width(), target.Height(), 0)) {
        ClearPreview();
        return;
    }
    m_preview->SetPicture(image.MakeImageBitmap());
    // The picture control takes its bitmap's size at its own top-left corner.
    m_preview->resize(image.GetImageWidth(), image.GetImageHeight());
    m_resizer.SetControlSize(IDC_IMAGE_PREVIEW, image.GetImageWidth(), image.GetImageHeight());
}

void CWallpaperImagesDialog::OnContextMenu(const QPoint& screenPoint)
{
    QMenu* menu = m_commands->BuildContextMenu(IDR_IMAGE_LIST_MENU, 0, this);
    if (!menu)
        return;
    menu->setObjectName(QStringLiteral("ImageListMenu"));
    menu->exec(screenPoint);
    delete menu;
}

bool CWallpaperImagesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_entryList && (watched == m_entryList || watched == m_entryList->viewport())) {
        if (event->type() == QEvent::ContextMenu) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // From the keyboard (Shift+F10, the Menu key) the menu opens at
            // the selected row, not where the mouse happens to be.
            const QPoint at = menuEvent->reason() == QContextMenuEvent::Keyboard
                                  ? m_entryList->mapToGlobal(m_entryList->KeyboardMenuPosition())
                                  : menuEvent->globalPos();
            OnContextMenu(at);
            return true;
        }
    }
    return CThemeListEditDialog::eventFilter(watched, event);
}

void CWallpaperImagesDialog::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the list view has a context menu.
    event->accept();
}

void CWallpaperImagesDialog::FitColumnsToList()
{
    if (m_entryList && m_entryList->columnCount() > 0)
        m_entryList->setColumnWidth(0, ListClientWidth(m_entryList));
}

void CWallpaperImagesDialog::done(int result)
{
    // The dialog's copy of the list (the base) and its preview go with its
    // window.
    if (m_preview)
        m_preview->Clear();
    CThemeListEditDialog::done(result);
}

// ---- The Wallpapers page's button ------------------------------------------

bool RunWallpaperImagesDialog(CEngineState& state, QWidget* parent)
{
    CWallpaperImagesDialog dialog(state, parent);
    dialog.DoModal();
    return dialog.ActiveListEdited();
}
