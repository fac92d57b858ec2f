// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/screensavers/ScreensaverThemeList.h"

#include "engine/screensavers/ScreensaverManager.h"
#include "engine/themelists/ThemeListNames.h"
#include "lib/FileHelpers.h"
#include "lib/PZXMLParser.h"
#include "lib/TextFile.h"
#include "platform/core/Locations.h"

// Holds a theme list as the screensavers that are switched off, and moves it to and from one XML
// file per list. The static path functions turn a data folder and a list name into the folder and
// file that Load and Save share. Load adds what the file names to what the object already holds,
// going through AddPath so that a path is held once. Save writes every entry as it stands, without
// looking at its active flag.
CScreensaverThemeList::CScreensaverThemeList(const QString& folder) : dataFolder(folder) {}

QString CScreensaverThemeList::ListFolderPath(const QString& dataFolder, const QString& listName)
{
    // An existing folder whose name differs only in case is the same list.
    return ResolveThemeListFolder(JoinPath(dataFolder, QString::fromLatin1(kScreensaverThemeListsFolderName)),
                                  listName);
}

QString CScreensaverThemeList::ListFilePath(const QString& dataFolder, const QString& listName)
{
    const QString folder = ListFolderPath(dataFolder, listName);
    // An empty folder stays an empty path, which Load takes as nothing to read.
    return folder.isEmpty() ? QString() : JoinPath(folder, QString::fromLatin1(kDisabledScreensaversFileName));
}

bool CScreensaverThemeList::AddPath(const CScreensaverPath& entry)
{
    for (const CScreensaverPath& held : entries) {
        // With /a/x.scr held, /a/X.scr is refused as the same entry.
        if (held.path.compare(entry.path, Qt::CaseInsensitive) == 0)
            return false;
    }
    entries.append(entry);
    return true;
}

bool CScreensaverThemeList::Load(const QString& listName)
{
    // A missing data folder gives an empty path: nothing to read, every
    // installed screensaver takes part.
    const QString filePath = ListFilePath(dataFolder, listName);
    CPZXMLParser document;
    QString text;
    if (!filePath.isEmpty() && ReadTextFile(filePath, text))
        document.ParseDocument(text);

    const CPZXMLData& root = document.GetRoot();
    // Nothing read means nothing added: entries held before the call stay.
    if (root.GetChildCount() < 1)
        return true;
    // The top element is taken whatever its name, as the product always read it.
    const CPZXMLData* top = root.GetChild(0);
    for (const CPZXMLData* record : top->GetChildren()) {
        if (record->GetName() != QLatin1String("ScreensaverPath"))
            continue;
        QString path;
        // When a record has several DiskPath fields, the last one wins.
        for (const CPZXMLData* field : record->GetChildren()) {
            if (field->GetName() == QLatin1String("DiskPath"))
                path = field->GetValue();
        }
        AddPath(CScreensaverPath(path, QString(), false));
    }
    return true;
}

bool CScreensaverThemeList::Save(const QString& listName) const
{
    CPZXMLParser document;
    CPZXMLData* top = document.GetRoot().AddChild(QStringLiteral("Screensavers"), QString());
    for (const CScreensaverPath& entry : entries)
        top->AddChild(QStringLiteral("ScreensaverPath"), QString())->AddChild(QStringLiteral("DiskPath"), entry.path);

    const QString folder = ListFolderPath(dataFolder, listName);
    // Tested before anything is created, so an unresolved list name leaves the disk untouched.
    if (folder.isEmpty())
        return false;
    if (!FolderExists(folder) && !CreateFolderPath(folder))
        return false;
    return document.SaveToFile(QString(), ListFilePath(dataFolder, listName));
}
