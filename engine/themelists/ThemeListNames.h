// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

// Rules shared by the wallpaper and the screensaver theme lists. A list is a
// folder named like the list inside the folder of all lists of its kind, so a
// list name must be a safe folder name, and names are unique without regard
// to case (as on the file systems the product came from).

// The product's own list of each kind: always listed, never deleted or renamed.
inline const QString kDefaultThemeListName = QStringLiteral("Orvela");

// False for an empty or blank name, ".", "..", and names holding "/" or a
// control character: such a name could leave the folder of the lists or
// name no folder at all.
bool IsValidThemeListName(const QString& name);

// True when the name is the default list's, in any case.
bool IsDefaultThemeListName(const QString& name);

// The folder of the list: an existing list folder whose name equals the name
// without regard to case (the exact spelling first), else listsFolder/name.
// Empty for an invalid name or an empty listsFolder.
QString ResolveThemeListFolder(const QString& listsFolder, const QString& name);

// The names of the list folders (sorted without regard to case, invalid
// names left out), then the default name when no folder carries it.
void GetThemeListNames(const QString& listsFolder, QStringList& names);

// Creates the folder of a new list (with every missing level above it).
// False for an invalid name, a name with blanks at its start or end, and
// when a list of that name exists in any case (the default list always
// exists).
bool CreateThemeListFolder(const QString& listsFolder, const QString& name);

// Deletes a list folder with everything in it. False for the default list,
// an invalid name (an empty one never reaches the folder of all lists), a
// list that does not exist, or a failure of the file system.
bool DeleteThemeListFolder(const QString& listsFolder, const QString& name);

// Gives a list another name. False when the old list is the default one or
// does not exist, when the new name is invalid, starts or ends with blanks, or
// is taken by another list in any case (the default one included), or when
// the move fails. Never replaces an existing folder. A change of letter case
// alone is allowed.
bool RenameThemeListFolder(const QString& listsFolder, const QString& oldName, const QString& newName);
