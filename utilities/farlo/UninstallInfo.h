// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>
#include <QStringList>

// The uninstall description that the product's uninstaller hands to Farlo:
// which data folders belong to the product, the language and the product's
// identifier for the feedback page.
struct CUninstallInfo
{
    QStringList programDataFolders; // below the common company folder
    QStringList appDataFolders;     // below the user's company folder
    QString Language;
    QString AppID;
    QString AppName;
    QString AppVersion;

    bool IsFrench() const { return Language.compare(u"french", Qt::CaseInsensitive) == 0; }
};

// Reads the description file. False only when the file cannot be read (a
// missing path, a missing or unreadable file, or a folder); any other
// content gives an empty or partial description and true.
bool ReadUninstallDescription(const QString& filePath, CUninstallInfo& info);

// The description path from the command-line tokens ("/udescfilepath" then
// the path; the last occurrence wins); empty when absent.
QString FindDescriptionPath(const QStringList& tokens);

// <common application data>/Kestrune and <user application data>/Kestrune;
// empty when the special folder cannot be found.
QString GetCommonCompanyFolder();
QString GetUserCompanyFolder();

// The folder a description name stands for below a company folder, or an
// empty string when the name must not be deleted: an empty name, ".", "..",
// an absolute name, a name with a ".." component, a missing company folder,
// or a path of which some component (the company folder included) is a
// symbolic link. The company folder itself is never returned.
QString ResolveDataFolder(const QString& companyFolder, const QString& name);

// Deletes the product's data folders named by the description, common ones
// first, in file order, then the company folders when that left them empty.
// Never follows a link; failures are not reported. Returns the folders it
// deleted (or tried to).
QStringList EraseUninstallDataFolders(const CUninstallInfo& info);

// The feedback page on the maker's web server.
QString BuildFeedbackUrl(const QString& webServer, const QString& appId, bool french);
