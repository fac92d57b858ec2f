// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/farlo/UninstallInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "lib/FileHelpers.h"
#include "lib/PZXMLParser.h"
#include "lib/TextFile.h"
#include "platform/core/Locations.h"

// Turns the uninstaller's description into a CUninstallInfo and deletes the data folders it names.
// FindDescriptionPath picks the file from the command line, ReadUninstallDescription fills the
// struct, and EraseUninstallDataFolders passes each folder name through ResolveDataFolder, where
// an empty result means the name is skipped. No state is kept between calls: the company folders
// are looked up anew each time. BuildFeedbackUrl stands apart and only puts text together.
bool ReadUninstallDescription(const QString& filePath, CUninstallInfo& info)
{
    if (filePath.isEmpty() || QFileInfo(filePath).isDir())
        return false;
    QString text;
    if (!ReadTextFile(filePath, text))
        return false;

    CPZXMLParser parser;
    parser.ParseDocument(text);
    // The struct is added to, not cleared first: folder names pile up over repeated elements,
    // while for Language, AppID, AppName and AppVersion the last element wins.
    for (const CPZXMLData* top : parser.GetRoot().GetChildren()) {
        if (top->GetName() != u"UninstallInfo")
            continue;
        for (const CPZXMLData* child : top->GetChildren()) {
            const QString name = child->GetName();
            if (name == u"ProgramData" || name == u"AppData") {
                QStringList& folders = name == u"ProgramData" ? info.programDataFolders : info.appDataFolders;
                for (const CPZXMLData* folder : child->GetChildren()) {
                    if (folder->GetName() == u"FolderName")
                        folders.append(folder->GetValue());
                }
            } else if (name == u"Language") {
                info.Language = child->GetValue();
            } else if (name == u"AppID") {
                info.AppID = child->GetValue();
            } else if (name == u"AppName") {
                info.AppName = child->GetValue();
            } else if (name == u"AppVersion") {
                info.AppVersion = child->GetValue();
            }
        }
    }
    return true;
}

QString FindDescriptionPath(const QStringList& tokens)
{
    QString path;
    // Stops one token early, so a switch with nothing after it is ignored: "/udescfilepath a.xml
    // /udescfilepath" still gives a.xml.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens.at(i).trimmed().compare(u"/udescfilepath", Qt::CaseInsensitive) == 0)
            path = tokens.at(i + 1);
    }
    return path;
}

static QString CompanyFolderBelow(const QString& specialFolder)
{
    QString folder = specialFolder;
    // A lone "/" keeps its slash, or the root would turn into an empty path, which means "not
    // found" here.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? QString() : JoinPath(folder, QStringLiteral("Kestrune"));
}

QString GetCommonCompanyFolder()
{
    return CompanyFolderBelow(Locations::CommonAppDataFolder());
}

QString GetUserCompanyFolder()
{
    return CompanyFolderBelow(Locations::UserAppDataFolder());
}

QString ResolveDataFolder(const QString& companyFolder, const QString& name)
{
    if (companyFolder.isEmpty() || name.isEmpty() || name.startsWith(u'/'))
        return {};
    const QStringList pieces = name.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    // Whole pieces are compared, so "..old" passes while "a/../b" is refused. Doubled and trailing
    // slashes are already gone: "a//b/" gives the pieces a and b.
    for (const QString& piece : pieces) {
        if (piece == u"." || piece == u"..")
            return {};
    }
    // Every step from the company folder down must be a real folder, never a
    // link that could lead the deletion somewhere else.
    QString path = companyFolder;
    const QFileInfo company(path);
    if (company.isSymLink() || !company.isDir())
        return {};
    for (const QString& piece : pieces) {
        path = JoinPath(path, piece);
        // A folder that does not exist is no link either, so its path is still returned and later
        // listed as erased.
        if (QFileInfo(path).isSymLink())
            return {};
    }
    return path;
}

QStringList EraseUninstallDataFolders(const CUninstallInfo& info)
{
    QStringList erased;
    const QString common = GetCommonCompanyFolder();
    for (const QString& name : info.programDataFolders) {
        const QString folder = ResolveDataFolder(common, name);
        if (!folder.isEmpty()) {
            DeleteFolder(folder);
            erased << folder;
        }
    }
    const QString user = GetUserCompanyFolder();
    for (const QString& name : info.appDataFolders) {
        const QString folder = ResolveDataFolder(user, name);
        if (!folder.isEmpty()) {
            DeleteFolder(folder);
            erased << folder;
        }
    }
    // A company folder that held nothing but the product's data goes too
    // (only when empty: another product's data, or a link, keeps it).
    if (!erased.isEmpty()) {
        // One erased folder on either side is enough to try both company folders; rmdir refuses a
        // folder that still holds something.
        for (const QString& company : {common, user}) {
            if (!company.isEmpty() && !QFileInfo(company).isSymLink())
                QDir().rmdir(company);
        }
    }
    return erased;
}

QString BuildFeedbackUrl(const QString& webServer, const QString& appId, bool french)
{
    const QString page = QStringLiteral("http://") + webServer + QStringLiteral("/productfeedback/");
    // The three texts go in with a single arg call. The encoded identifier can hold percent signs,
    // as "A&B" becomes "A%26B", and a second arg call would take "%26" for a place marker.
    return QStringLiteral("%1?action=uninstall&productid=%2&lang=%3")
        .arg(page, QString::fromLatin1(QUrl::toPercentEncoding(appId)),
             french ? QStringLiteral("french") : QStringLiteral("english"));
}
