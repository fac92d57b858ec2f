// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/dialogs/settings/SettingsDialog.h"

#include <QLabel>
#include <QTreeWidget>

#include "OrvelaResourceIds.h"
#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "engine/settings/ProductFolders.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ResImages.h"

// Shows four settings pages in one shared place, picked through a tree, and saves them together on
// OK. OnInitDialog creates the pages, ties each to a tree item through a record in m_pages, shows
// the first and loads them all. From then on a change of the tree's current item runs
// ShowSelectedPage, which looks up the records by item. m_currentItem remembers the page being
// shown, which may differ from the tree's current item while a switch is being decided.
CSettingsDialog::CSettingsDialog(QWidget* parent) : ResourceDialog(IDD_SETTINGS, parent)
{
    SetHelpButton(IDC_HELP_BUTTON);
    if (auto* tree = Item<QTreeWidget>(IDC_PAGE_TREE)) {
        tree->setRootIsDecorated(false);
        connect(tree, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectedPage(); });
    }
}

bool CSettingsDialog::OnInitDialog()
{
    ResourceDialog::OnInitDialog();
    setWindowIcon(LoadIconResource(IDI_SETTINGS));
    if (auto* caption = Item<QLabel>(IDC_PAGE_CAPTION)) {
        QFont bold = caption->font();
        bold.setWeight(QFont::Bold);
        caption->setFont(bold);
    }
    // Must come before the table below, which copies the page pointers; they are null until the
    // pages exist.
    CreatePages();

    auto* tree = Item<QTreeWidget>(IDC_PAGE_TREE);
    if (!tree)
        return true;
    const struct
    {
        int textId;
        CPrefPageBaseDialog* page;
    } kTree[] = {{IDS_PAGE_GENERAL, m_generalPage},
                 {IDS_PAGE_NEW_VERSIONS, m_newVersionsPage},
                 {IDS_PAGE_NEW_WALLPAPERS, m_newWallpapersPage},
                 {IDS_PAGE_DESKTOP_WALLPAPER, m_desktopWallpaperPage}};
    QTreeWidgetItem* first = nullptr;
    for (const auto& entry : kTree) {
        const QString text = LoadResString(entry.textId);
        auto* item = new QTreeWidgetItem(tree, QStringList{text});
        AddPage(item, text, entry.page);
        if (!first)
            first = item;
    }
    // Set beforehand so that the handler already knows the first page as the current one. If the
    // tree has that item current already, setCurrentItem emits nothing, and the direct call is
    // what shows the page.
    m_currentItem = first;
    tree->setCurrentItem(first);
    ShowSelectedPage();
    // Pages never opened are loaded too, because OK saves all of them; an unloaded page would
    // write the initial state of its controls over the stored settings.
    for (const PREF_DIALOG_DATA& entry : m_pages)
        entry.page->LoadData();
    return true;
}

void CSettingsDialog::CreatePages()
{
    QRect place;
    // The frame only marks the rectangle the pages share; lowering it keeps it from covering them.
    if (QWidget* frame = Item(IDC_PAGE_FRAME)) {
        place = frame->geometry();
        frame->lower();
    }
    auto make = [&](auto* page) {
        page->setParent(this);
        page->setWindowFlags(Qt::Widget);
        page->setGeometry(place);
        page->hide();
        return page;
    };
    m_generalPage = make(new CSettingsPageGeneral(this));
    m_newVersionsPage = make(new CSettingsPageNewVersions(this));
    m_newWallpapersPage = make(new CSettingsPageNewWallpapers(this));
    m_desktopWallpaperPage = make(new CSettingsPageDesktopWallpaper(this));
    // The pages come after the template's buttons; Tab goes from the tree
    // into the shown page and only then to Help, OK and Cancel.
    // (A page itself takes no focus, so its controls are chained one by one.)
    QWidgetList controls;
    // Collected first and chained afterwards, because setTabOrder rewrites the very focus chain
    // this loop walks. The order of the pages here becomes their Tab order.
    for (QWidget* page : {static_cast<QWidget*>(m_generalPage), static_cast<QWidget*>(m_newVersionsPage),
                          static_cast<QWidget*>(m_newWallpapersPage), static_cast<QWidget*>(m_desktopWallpaperPage)}) {
        // The focus chain is a ring through the whole window, so the walk ends at the first widget
        // outside the page or back at the page itself.
        for (QWidget* w = page->nextInFocusChain(); w != page && page->isAncestorOf(w); w = w->nextInFocusChain()) {
            // Only direct children count; the inner parts of a compound control are left to that
            // control.
            if (w->parentWidget() == page && (w->focusPolicy() & Qt::TabFocus))
                controls.append(w);
        }
    }
    QWidget* previous = Item(IDC_PAGE_TREE);
    // Links neighbours pairwise: for controls a and b the calls are tree to a, then a to b.
    // Without a tree the first control simply starts the chain.
    for (QWidget* control : std::as_const(controls)) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void CSettingsDialog::AddPage(QTreeWidgetItem* item, const QString& caption, CPrefPageBaseDialog* page)
{
    m_pages.append({item, caption, page});
}

// The result points into m_pages and holds only until the next AddPage. A null item matches no
// record, so before the first page is set there is nothing to validate.
const CSettingsDialog::PREF_DIALOG_DATA* CSettingsDialog::FindEntry(const QTreeWidgetItem* item) const
{
    for (const PREF_DIALOG_DATA& entry : m_pages) {
        if (entry.item == item)
            return &entry;
    }
    return nullptr;
}

void CSettingsDialog::ShowSelectedPage()
{
    auto* tree = Item<QTreeWidget>(IDC_PAGE_TREE);
    if (!tree)
        return;
    // A page that holds a wrong value keeps the user on it.
    if (const PREF_DIALOG_DATA* current = FindEntry(m_currentItem); current && !current->page->IsDataValid())
        return;
    // Moves on only after the old page passed its check, so the next switch validates the page
    // that is really shown.
    m_currentItem = tree->currentItem();
    for (const PREF_DIALOG_DATA& entry : m_pages)
        entry.page->hide();
    auto* caption = Item<QLabel>(IDC_PAGE_CAPTION);
    if (caption)
        caption->clear();
    if (const PREF_DIALOG_DATA* entry = FindEntry(m_currentItem)) {
        if (caption)
            caption->setText(entry->caption);
        entry->page->show();
    }
}

bool CSettingsDialog::ValidateAndSavePages()
{
    // All pages are checked before the first one is saved. If the third page refuses, the first
    // two have not been written either, and OnOK leaves the dialog open.
    for (const PREF_DIALOG_DATA& entry : m_pages) {
        if (!entry.page->IsDataValid())
            return false;
    }
    for (const PREF_DIALOG_DATA& entry : m_pages)
        entry.page->SaveData();
    return true;
}

void CSettingsDialog::OnOK()
{
    if (ValidateAndSavePages())
        EndDialog(IDOK);
}

void InstallSettingsDialogHook(FrameDialogs& dialogs)
{
    // DoModal returns only when the dialog has closed, so a local object is enough. Its result is
    // not needed, since OK has already saved by then.
    dialogs.runSettings = [](CMainFrame& frame) {
        CSettingsDialog dialog(&frame);
        dialog.DoModal();
    };
}
