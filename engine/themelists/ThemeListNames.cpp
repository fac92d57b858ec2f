// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/themelists/ThemeListNames.h"

#include "lib/FileHelpers.h"
#include "platform/core/Locations.h"

namespace {

// The name of the existing list folder that equals the name without regard
// to case; the exact spelling wins over other spellings. Empty when none.
QString FindListFolderName(const QString& listsFolder, const QString& name)
{
    QStringList folders;
    ListSubfolders(listsFolder, folders);
    // A Linux file system can hold "beach" and "Beach" side by side. Searching the whole listing
    // for the exact spelling first makes "Beach" find its own folder even when "beach" is listed
    // earlier.
    if (folders.contains(name, Qt::CaseSensitive))
        return name;
    for (const QString& folder : folders) {
        if (folder.compare(name, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return QString();
}

// True when another list than `ownFolder` carries the name in any case.
bool IsNameTaken(const QString& listsFolder, const QString& name, const QString& ownFolder)
{
    // The default name counts as taken even while no folder carries it: CreateThemeListFolder
    // passes an empty ownFolder, so "orvela" is refused there before the disk is read.
    if (IsDefaultThemeListName(name) && !IsDefaultThemeListName(ownFolder))
        return true;
    QStringList folders;
    ListSubfolders(listsFolder, folders);
    for (const QString& folder : folders) {
        // The own folder is left out by its exact spelling, so "beach" may become "BEACH", but not
        // "Beach" when a separate folder "Beach" exists.
        if (folder != ownFolder && folder.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A new name must not start or end with blanks: "Beach " would sit beside
// "Beach" as a second list that looks the same in every menu.
bool IsAllowedNewName(const QString& name)
{
    // Stricter than IsValidThemeListName, which still accepts such blanks, so an existing folder
    // named that way can be opened, deleted or renamed.
    return IsValidThemeListName(name) && name.trimmed() == name;
}

} // namespace

bool IsValidThemeListName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // The category test also catches the control characters 0x80 to 0x9F.
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool IsDefaultThemeListName(const QString& name)
{
    return name.compare(kDefaultThemeListName, Qt::CaseInsensitive) == 0;
}

QString ResolveThemeListFolder(const QString& listsFolder, const QString& name)
{
    // The name is checked before it is joined: ".." would otherwise give the parent of the lists
    // folder.
    if (listsFolder.isEmpty() || !IsValidThemeListName(name))
        return QString();
    const QString existing = FindListFolderName(listsFolder, name);
    return JoinPath(listsFolder, existing.isEmpty() ? name : existing);
}

void GetThemeListNames(const QString& listsFolder, QStringList& names)
{
    names.clear();
    QStringList folders;
    if (!listsFolder.isEmpty())
        ListSubfolders(listsFolder, folders);
    bool hasDefault = false;
    for (const QString& folder : folders) {
        if (!IsValidThemeListName(folder))
            continue;
        names.append(folder);
        // A folder "ORVELA" is listed in its own spelling and place, and keeps the default name
        // from being added a second time.
        hasDefault = hasDefault || IsDefaultThemeListName(folder);
    }
    if (!hasDefault)
        names.append(kDefaultThemeListName);
}

bool CreateThemeListFolder(const QString& listsFolder, const QString& name)
{
    if (listsFolder.isEmpty() || !IsAllowedNewName(name))
        return false;
    if (IsNameTaken(listsFolder, name, QString()))
        return false;
    const QString folder = JoinPath(listsFolder, name);
    if (FolderExists(folder))
        return false;
    return CreateFolderPath(folder);
}

bool DeleteThemeListFolder(const QString& listsFolder, const QString& name)
{
    if (listsFolder.isEmpty() || !IsValidThemeListName(name) || IsDefaultThemeListName(name))
        return false;
    // The spelling on disk is what gets deleted, so "beach" can remove "Beach". Unlike in
    // ResolveThemeListFolder, no match ends the call instead of giving a path that does not exist.
    const QString existing = FindListFolderName(listsFolder, name);
    if (existing.isEmpty())
        return false;
    return DeleteFolder(JoinPath(listsFolder, existing));
}

bool RenameThemeListFolder(const QString& listsFolder, const QString& oldName, const QString& newName)
{
    if (listsFolder.isEmpty() || !IsValidThemeListName(oldName) || !IsAllowedNewName(newName))
        return false;
    if (IsDefaultThemeListName(oldName))
        return false;
    const QString existing = FindListFolderName(listsFolder, oldName);
    // The spelling found on disk is compared, not oldName: renaming "BEACH" to "beach" is refused
    // as no change when the folder is already "beach".
    if (existing.isEmpty() || existing == newName)
        return false;
    if (IsNameTaken(listsFolder, newName, existing))
        return false;
    return MoveFileWithRetry(JoinPath(listsFolder, existing), JoinPath(listsFolder, newName));
}
