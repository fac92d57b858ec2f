// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QString>

#include "app/dialogs/settings/SettingsPageDesktopWallpaper.h"
#include "app/dialogs/settings/SettingsPageGeneral.h"
#include "app/dialogs/settings/SettingsPageNewVersions.h"
#include "app/dialogs/settings/SettingsPageNewWallpapers.h"
#include "platform/ui/ResourceDialog.h"

struct FrameDialogs;
class QTreeWidgetItem;

// The program's general preferences: a tree of four pages on the left, the
// selected page on the right. OK lets every page check and then save its
// values (also pages never shown); Cancel and Escape save nothing.
class CSettingsDialog : public ResourceDialog
{
    Q_OBJECT
  public:
    struct PREF_DIALOG_DATA
    {
        QTreeWidgetItem* item = nullptr;
        QString caption;
        CPrefPageBaseDialog* page = nullptr; // not owned
    };

    explicit CSettingsDialog(QWidget* parent = nullptr);

    const QList<PREF_DIALOG_DATA>& Pages() const { return m_pages; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void CreatePages();
    void AddPage(QTreeWidgetItem* item, const QString& caption, CPrefPageBaseDialog* page);
    void ShowSelectedPage();
    bool ValidateAndSavePages();
    const PREF_DIALOG_DATA* FindEntry(const QTreeWidgetItem* item) const;

    QTreeWidgetItem* m_currentItem = nullptr;
    QList<PREF_DIALOG_DATA> m_pages;
    CSettingsPageGeneral* m_generalPage = nullptr;
    CSettingsPageNewVersions* m_newVersionsPage = nullptr;
    CSettingsPageNewWallpapers* m_newWallpapersPage = nullptr;
    CSettingsPageDesktopWallpaper* m_desktopWallpaperPage = nullptr;
};

// Fills the frame's hook of the Settings command.
void InstallSettingsDialogHook(FrameDialogs& dialogs);
