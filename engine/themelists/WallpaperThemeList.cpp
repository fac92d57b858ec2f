// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/themelists/WallpaperThemeList.h"

#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/ThemeListNames.h"
#include "lib/FileHelpers.h"
#include "lib/PZXMLParser.h"
#include "lib/TextFile.h"
#include "platform/core/Locations.h"

namespace {

const QString kPathsFile = QStringLiteral("Wallpapers.xml");
const QString kEffectsFile = QStringLiteral("Effects.xml");
const QString kParametersFile = QStringLiteral("Parameters.xml");

// Reads one list file into the document; the top element, when there is
// one, is the root's first child (its name is not checked).
const CPZXMLData* ReadTopElement(const QString& listName, const QString& fileName, CPZXMLParser& document)
{
    // The returned element belongs to the document, so the caller must keep the document alive
    // while it walks the children. Null stands alike for a name that cannot be a list, a file that
    // was not read and a document without elements.
    const QString folder = GetWallpaperThemeListFolder(listName);
    if (folder.isEmpty())
        return nullptr;
    QString text;
    if (!ReadTextFile(JoinPath(folder, fileName), text, ThemeListFileMaxBytes))
        return nullptr;
    document.ParseDocument(text);
    if (document.GetRoot().GetChildCount() < 1)
        return nullptr;
    return document.GetRoot().GetChild(0);
}

bool WriteListFile(const QString& listName, const QString& fileName, const CPZXMLParser& document)
{
    const QString folder = GetWallpaperThemeListFolder(listName);
    if (folder.isEmpty())
        return false;
    // A list without a folder, such as the default one before its first save, gets it here.
    if (!FolderExists(folder) && !CreateFolderPath(folder))
        return false;
    return document.SaveToFile(QString(), JoinPath(folder, fileName));
}

// A path keeps no trailing separators, but the root folder stays "/".
QString WithoutTrailingSeparators(QString path)
{
    // "/photos//" becomes "/photos". The size test stops at one character, so "/" and "//" both
    // end as "/" and not as an empty path.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

const char* CycleWord(int cycle)
{
    // Loading and saving both take their words from here, so the two cannot drift apart. A number
    // outside the enum gives null, which SaveParameters tests for.
    switch (cycle) {
    case WallpaperCycleRandom:
        return "Random";
    case WallpaperCycleAscending:
        return "Ascending";
    case WallpaperCycleDescending:
        return "Descending";
    default:
        return nullptr;
    }
}

} // namespace

const QSet<QString>& CWallpaperThemeList::PathIndex()
{
    // Only the counts are compared, which keeps the usual call cheap. If a caller appended to
    // paths directly, 3 entries stand against 2 in the set and the set is built anew.
    if (m_pathIndex.size() != paths.size()) {
        m_pathIndex.clear();
        m_pathIndex.reserve(paths.size());
        for (const CWallpaperPath& entry : std::as_const(paths))
            m_pathIndex.insert(entry.diskPath);
    }
    return m_pathIndex;
}

bool CWallpaperThemeList::AddPath(const CWallpaperPath& path)
{
    // PathIndex() first brings the set up to date. The entry then goes into both the list and the
    // set, so their counts stay equal and the next call need not rebuild.
    if (PathIndex().contains(path.diskPath))
        return false;
    paths.append(path);
    m_pathIndex.insert(path.diskPath);
    return true;
}

bool CWallpaperThemeList::RemovePath(const QString& diskPath)
{
    if (!PathIndex().contains(diskPath))
        return false;
    // The set knows no positions, so a hit still needs a linear search; a miss has already
    // returned above.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths.at(i).diskPath == diskPath) {
            paths.removeAt(i);
            // If direct changes put the path in the list twice, one entry stays behind. The counts
            // then differ (1 entry against 0 for a list of just those two), and the next
            // PathIndex() call adds the path again.
            m_pathIndex.remove(diskPath);
            return true;
        }
    }
    return false;
}

bool CWallpaperThemeList::MovePath(int index, int direction)
{
    const qsizetype count = paths.size();
    if (index < 0 || index >= count || (direction != -1 && direction != 1))
        return false;
    const qsizetype other = qsizetype(index) + direction;
    // With 3 entries, moving index 0 up gives -1 and moving index 2 down gives 3; both are
    // refused, so entries do not wrap around.
    if (other < 0 || other >= count)
        return false;
    // A swap leaves the same paths in the list, so the set needs no update.
    paths.swapItemsAt(index, other);
    return true;
}

// The reset has to come first: the loaders append to paths and effects and skip missing fields, so
// entries and values of the list held before would otherwise mix with the new ones.
bool CWallpaperThemeList::Load(const QString& listName)
{
    *this = CWallpaperThemeList();
    // Each result is stored before they are combined; calling the loaders inside one && expression
    // would skip the later files after a false.
    const bool pathsLoaded = LoadPaths(listName);
    const bool effectsLoaded = LoadEffects(listName);
    const bool parametersLoaded = LoadParameters(listName);
    return pathsLoaded && effectsLoaded && parametersLoaded;
}

bool CWallpaperThemeList::LoadPaths(const QString& listName)
{
    CPZXMLParser document;
    const CPZXMLData* top = ReadTopElement(listName, kPathsFile, document);
    if (!top)
        return true;
    for (const CPZXMLData* record : top->GetChildren()) {
        if (record->GetName() != QLatin1String("WallpaperPath"))
            continue;
        CWallpaperPath path;
        for (const CPZXMLData* field : record->GetChildren()) {
            if (field->GetName() == QLatin1String("Type")) {
                // Any other word leaves the type at 0, and the record is dropped below.
                if (field->GetValue() == QLatin1String("Folder"))
                    path.type = WallpaperPathTypeFolder;
                else if (field->GetValue() == QLatin1String("File"))
                    path.type = WallpaperPathTypeFile;
            } else if (field->GetName() == QLatin1String("DiskPath")) {
                // Trimming comes before AddPath, which compares exactly: "/photos/" and "/photos"
                // thus load as one entry, and the first record wins.
                path.diskPath = WithoutTrailingSeparators(field->GetValue());
            }
        }
        if (path.type != 0)
            AddPath(path);
    }
    return true;
}

bool CWallpaperThemeList::SavePaths(const QString& listName) const
{
    CPZXMLParser document;
    // The top element is written even for an empty list, so removing the last path replaces the
    // old records on disk.
    CPZXMLData* top = document.GetRoot().AddChild(QStringLiteral("Wallpapers"), QString());
    for (const CWallpaperPath& path : paths) {
        CPZXMLData* record = top->AddChild(QStringLiteral("WallpaperPath"), QString());
        // An entry with type 0 is written without a Type element, and LoadPaths leaves such a
        // record out.
        if (path.type == WallpaperPathTypeFolder)
            record->AddChild(QStringLiteral("Type"), QStringLiteral("Folder"));
        else if (path.type == WallpaperPathTypeFile)
            record->AddChild(QStringLiteral("Type"), QStringLiteral("File"));
        record->AddChild(QStringLiteral("DiskPath"), path.diskPath);
    }
    return WriteListFile(listName, kPathsFile, document);
}

bool CWallpaperThemeList::LoadEffects(const QString& listName)
{
    CPZXMLParser document;
    const CPZXMLData* top = ReadTopElement(listName, kEffectsFile, document);
    if (!top)
        return true;
    for (const CPZXMLData* record : top->GetChildren()) {
        if (record->GetName() != QLatin1String("Effect"))
            continue;
        CWallpaperEffect effect;
        for (const CPZXMLData* field : record->GetChildren()) {
            if (field->GetName() == QLatin1String("Type"))
                effect.type = GetEffectTypeFromName(field->GetValue());
            else if (field->GetName() == QLatin1String("Probability"))
                effect.probability = TextToInt(field->GetValue());
        }
        // Effects are not checked for duplicates as paths are: the same type may occur several
        // times, each with its own probability. Records of an unknown type are dropped, so the
        // next save no longer contains them.
        if (effect.type != WallpaperEffectUnknown)
            effects.append(effect);
    }
    return true;
}

bool CWallpaperThemeList::SaveEffects(const QString& listName) const
{
    CPZXMLParser document;
    CPZXMLData* top = document.GetRoot().AddChild(QStringLiteral("Effects"), QString());
    for (const CWallpaperEffect& effect : effects) {
        CPZXMLData* record = top->AddChild(QStringLiteral("Effect"), QString());
        // LoadEffects passes this name to GetEffectTypeFromName, so the two functions must agree
        // on the spelling of each type.
        record->AddChild(QStringLiteral("Type"), GetEffectStoredName(effect.type));
        record->AddChild(QStringLiteral("Probability"), QString::number(effect.probability));
    }
    return WriteListFile(listName, kEffectsFile, document);
}

bool CWallpaperThemeList::LoadParameters(const QString& listName)
{
    CPZXMLParser document;
    const CPZXMLData* top = ReadTopElement(listName, kParametersFile, document);
    if (!top)
        return true;
    for (const CPZXMLData* field : top->GetChildren()) {
        const QString name = field->GetName();
        if (name == QLatin1String("LastWallpaperImagePath")) {
            lastWallpaperImagePath = field->GetValue();
        } else if (name == QLatin1String("LastWallpaperImagePathIndex")) {
            lastWallpaperImagePathIndex = TextToInt(field->GetValue());
        } else if (name == QLatin1String("WallpaperCycle")) {
            // The loop needs the enum values to run without gaps from Random to Descending, each
            // with a word in CycleWord. Words match with case; an unknown one leaves the cycle as
            // it was, which after the reset in Load is Random.
            for (int cycle = WallpaperCycleRandom; cycle <= WallpaperCycleDescending; ++cycle) {
                if (field->GetValue() == QLatin1String(CycleWord(cycle)))
                    wallpaperCycle = cycle;
            }
        }
    }
    return true;
}

bool CWallpaperThemeList::SaveParameters(const QString& listName) const
{
    CPZXMLParser document;
    CPZXMLData* top = document.GetRoot().AddChild(QStringLiteral("Parameters"), QString());
    top->AddChild(QStringLiteral("LastWallpaperImagePath"), lastWallpaperImagePath);
    top->AddChild(QStringLiteral("LastWallpaperImagePathIndex"), QString::number(lastWallpaperImagePathIndex));
    // For a number without a word the element is left out, so a later Load gives Random.
    if (const char* word = CycleWord(wallpaperCycle))
        top->AddChild(QStringLiteral("WallpaperCycle"), QString::fromLatin1(word));
    return WriteListFile(listName, kParametersFile, document);
}

QString GetWallpaperThemeListsFolder()
{
    return JoinPath(GetDataFolder(), QStringLiteral("Wallpaper Theme Lists"));
}

QString GetWallpaperThemeListFolder(const QString& listName)
{
    // Loaders and savers both come through here, so saving as "beach" writes into an existing
    // folder "Beach" instead of creating a second one.
    return ResolveThemeListFolder(GetWallpaperThemeListsFolder(), listName);
}

void GetWallpaperThemeListNames(QStringList& names)
{
    GetThemeListNames(GetWallpaperThemeListsFolder(), names);
}

bool CreateWallpaperThemeList(const QString& listName)
{
    // Only the folder is made. The three files appear as each part is saved, and until then
    // loading gives an empty list with default parameters.
    return CreateThemeListFolder(GetWallpaperThemeListsFolder(), listName);
}

bool DeleteWallpaperThemeList(const QString& listName)
{
    return DeleteThemeListFolder(GetWallpaperThemeListsFolder(), listName);
}

bool RenameWallpaperThemeList(const QString& oldName, const QString& newName)
{
    // The savers do not write the list's name into the files, so moving the folder leaves their
    // contents valid.
    return RenameThemeListFolder(GetWallpaperThemeListsFolder(), oldName, newName);
}
