// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/screensavers/ScreensaverManager.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QFileInfo>

#include "engine/common/RandomSource.h"
#include "engine/screensavers/ScreensaverThemeList.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/ThemeListNames.h"
#include "lib/FileHelpers.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"
#include "platform/system/FullScreenScreensaverWindow.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/ScreensaverControl.h"
#include "platform/system/SystemScreensavers.h"
#include "platform/system/VersionBlock.h"

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
const QString kTimeOutValue = QStringLiteral("ScreenSaveTimeOut");
constexpr int kMinTimeOutMinutes = 1;
constexpr int kMaxTimeOutMinutes = 9999;

// The path with links resolved, or the path itself when it does not exist.
QString CanonicalOrSelf(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// True when both paths name the same file: the same file after links are
// resolved (compared without regard to case, as the product compares paths),
// or the same device and inode (a hard link).
bool IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (CanonicalOrSelf(a).compare(CanonicalOrSelf(b), Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<FileSystem::FileIdentity> first = FileSystem::IdentityOf(a);
    return first && first == FileSystem::IdentityOf(b);
}

QString RunningProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Marks a start as under way for exactly as long as the object lives; the
// manager's own flag was set by the caller and is cleared here.
class StartUnderWay
{
  public:
    explicit StartUnderWay(std::atomic<bool>& flag) : m_flag(flag) { SetScreensaverStartUnderWay(true); }
    ~StartUnderWay()
    {
        SetScreensaverStartUnderWay(false);
        m_flag.store(false);
    }
    StartUnderWay(const StartUnderWay&) = delete;
    StartUnderWay& operator=(const StartUnderWay&) = delete;

  private:
    std::atomic<bool>& m_flag;
};

QString WithoutTrailingSlashes(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

// ---------------------------------------------------------------- manager

QString CScreensaverManager::GetDataFolder() const
{
    std::lock_guard lock(m_lock);
    return m_texts.dataFolder;
}

QString CScreensaverManager::GetActiveThemeListName() const
{
    std::lock_guard lock(m_lock);
    return m_texts.activeThemeListName;
}

void CScreensaverManager::SetDataFolder(const QString& folder)
{
    std::lock_guard lock(m_lock);
    m_texts.dataFolder = folder;
}

void CScreensaverManager::SetNoScreensaverMessage(const QString& text)
{
    std::lock_guard lock(m_lock);
    m_texts.noScreensaverMessage = text;
}

void CScreensaverManager::SetActiveThemeListName(const QString& name)
{
    std::lock_guard lock(m_lock);
    m_texts.activeThemeListName = name;
}

CScreensaverManager::Texts CScreensaverManager::GetTexts() const
{
    std::lock_guard lock(m_lock);
    return m_texts;
}

void CScreensaverManager::SetTexts(const Texts& texts)
{
    std::lock_guard lock(m_lock);
    m_texts = texts;
}

void CScreensaverManager::StartScreensaver(const ScreensaverStarterServices& services)
{
    bool expected = false;
    if (!m_startUnderWay.compare_exchange_strong(expected, true))
        return;
    const StartUnderWay underWay(m_startUnderWay);

    // One consistent copy: the user may switch the active list meanwhile.
    const Texts texts = GetTexts();

    QString chosenPath;
    if (GetScreensaverMode() == ScreensaverModeOwn) {
        CScreensaverThemeList list(texts.dataFolder);
        list.Load(texts.activeThemeListName);
        CScreensaverPathArray installed;
        EnumerateInstalledScreensavers(installed);
        ApplyScreensaverThemeList(installed, list);

        QStringList candidates;
        for (const CScreensaverPath& entry : installed) {
            if (entry.active)
                candidates.append(entry.path);
        }
        if (candidates.isEmpty())
            return;

        CRandomGenerator fallback(CRandomGenerator::TimeSeed());
        IRandomSource& random = services.random ? *services.random : fallback;
        // The first number after seeding follows the time too closely to be
        // worth much: it is thrown away.
        random.Next();
        chosenPath = candidates.at(RandomIndex(random, int(candidates.size())));
    } else {
        chosenPath = GetSystemScreensaverPath();
        if (chosenPath.isEmpty()) {
            if (services.showInformation)
                services.showInformation(texts.noScreensaverMessage);
            return;
        }
    }

    // Never start this very program again, whatever folder or link names it.
    const QString ownPath = services.ownProgramPath.isEmpty() ? RunningProgramPath() : services.ownProgramPath;
    if (IsSameFile(chosenPath, ownPath))
        return;

    std::shared_ptr<IProcessStarter> holder;
    IProcessStarter* starter = services.processStarter;
    if (!starter) {
        holder = CurrentProcessStarter();
        starter = holder.get();
    }
    if (!starter)
        return;
    // The desktop's own screensavers know no switches: they get a window
    // over every monitor to draw into, and input ends them.
    if (IsSystemScreensaver(chosenPath)) {
        RunSystemScreensaverFullScreen(*starter, chosenPath);
        return;
    }
    const QString commandLine = QLatin1Char('"') + chosenPath + QStringLiteral("\" /s");
    const ProcessId process = services.inCallersGroup ? starter->StartInCallersGroup(chosenPath, commandLine)
                                                      : starter->Start(chosenPath, commandLine);
    if (!process.IsValid())
        return;
    starter->Wait(process, -1);
    // What the screensaver left running (a helper of its own, one that left
    // its process group) ends with it.
    starter->End(process);
}

// ---------------------------------------------------------------- theme-list folders

QString GetScreensaverThemeListsFolder(const CScreensaverManager& manager)
{
    return JoinPath(manager.GetDataFolder(), QString::fromLatin1(kScreensaverThemeListsFolderName));
}

QString GetScreensaverThemeListFolder(const CScreensaverManager& manager, const QString& name)
{
    return CScreensaverThemeList::ListFolderPath(manager.GetDataFolder(), name);
}

void GetScreensaverThemeListNames(const CScreensaverManager& manager, QStringList& names)
{
    names.clear();
    GetThemeListNames(GetScreensaverThemeListsFolder(manager), names);
}

bool CreateScreensaverThemeList(const CScreensaverManager& manager, const QString& name)
{
    return CreateThemeListFolder(GetScreensaverThemeListsFolder(manager), name);
}

bool DeleteScreensaverThemeList(const CScreensaverManager& manager, const QString& name)
{
    return DeleteThemeListFolder(GetScreensaverThemeListsFolder(manager), name);
}

bool RenameScreensaverThemeList(const CScreensaverManager& manager, const QString& oldName, const QString& newName)
{
    return RenameThemeListFolder(GetScreensaverThemeListsFolder(manager), oldName, newName);
}

int CountActiveScreensaversInThemeList(const CScreensaverManager& manager, const QString& name)
{
    CScreensaverThemeList list(manager.GetDataFolder());
    list.Load(name);
    CScreensaverPathArray installed;
    EnumerateInstalledScreensavers(installed);
    ApplyScreensaverThemeList(installed, list);
    return CountActiveScreensavers(installed);
}

// ---------------------------------------------------------------- installed screensavers

void EnumerateInstalledScreensavers(CScreensaverPathArray& entries)
{
    entries.clear();
    for (const QString& location : {Locations::WindowsFolder(), Locations::SystemFolder()}) {
        const QString folder = WithoutTrailingSlashes(location);
        if (folder.isEmpty())
            continue;
        QStringList names;
        ListFiles(folder, QStringLiteral("scr"), names);
        for (const QString& name : names) {
            if (name.toLower().contains(QLatin1String("orvela.scr")))
                continue;
            const QString path = JoinPath(folder, name);
            entries.append(CScreensaverPath(path, GetScreensaverDisplayName(path), true));
        }
    }
    // Linux installs no *.scr: the desktop's own collection is installed
    // screensavers too, each known by its program's path.
    for (const SystemScreensaver& saver : ListSystemScreensavers())
        entries.append(CScreensaverPath(saver.program, saver.displayName, true));
    std::stable_sort(entries.begin(), entries.end(), [](const CScreensaverPath& a, const CScreensaverPath& b) {
        return CompareScreensaverNames(a, b) < 0;
    });
}

void ApplyScreensaverThemeList(CScreensaverPathArray& entries, const CScreensaverThemeList& list)
{
    for (CScreensaverPath& entry : entries) {
        const bool disabled = std::any_of(list.entries.cbegin(), list.entries.cend(), [&](const CScreensaverPath& d) {
            return d.path.compare(entry.path, Qt::CaseInsensitive) == 0;
        });
        entry.active = !disabled;
    }
}

int CountActiveScreensavers(const CScreensaverPathArray& entries)
{
    return int(std::count_if(entries.cbegin(), entries.cend(), [](const CScreensaverPath& e) { return e.active; }));
}

QString GetScreensaverFileTitle(const QString& path)
{
    QString title = GetFileNameFromPath(path);
    if (title.endsWith(QLatin1String(".scr"), Qt::CaseInsensitive))
        title.chop(4);
    return title;
}

QString GetScreensaverDisplayName(const QString& path)
{
    if (const std::optional<QString> name = SystemScreensaverName(path))
        return *name;
    // A file without version block (a script, any other program) is shown
    // under its file title as it stands.
    const std::optional<VersionBlock> block = ReadVersionBlock(path);
    if (!block)
        return GetScreensaverFileTitle(path);

    const QString productName = block->Value(QStringLiteral("ProductName"));
    const QString description = block->Value(QStringLiteral("FileDescription"));
    const QString internalName = block->Value(QStringLiteral("InternalName"));
    QString name;
    if (productName.contains(QLatin1String("Microsoft")) && productName.contains(QLatin1String("Windows"))) {
        name = description;
        if (name.endsWith(QLatin1String(" Screen Saver")))
            name.chop(13);
    } else if (!productName.isEmpty()) {
        name = productName;
    } else if (!description.isEmpty()) {
        name = description;
    } else {
        name = internalName;
    }
    if (name.isEmpty())
        name = GetScreensaverFileTitle(path);
    return name.trimmed();
}

int CompareScreensaverNames(const CScreensaverPath& a, const CScreensaverPath& b)
{
    return a.displayName.compare(b.displayName, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- idle time

int GetScreenSaveTimeOutMinutes()
{
    RegistryStore store(RegistryHive::CurrentUser);
    if (!store.ValueType(kDesktopKey, kTimeOutValue)) {
        // Nothing stored (a new user): the session blanks the screen after
        // the display server's own time-out, so that is the idle time.
        const int seconds = CurrentScreensaverControl()->ServerTimeoutSeconds().value_or(0);
        return std::clamp(seconds / 60, kMinTimeOutMinutes, kMaxTimeOutMinutes);
    }
    QString text = store.ReadString(kDesktopKey, kTimeOutValue).value_or(QString());
    // Like every Windows text value the product reads, a text longer than 255
    // characters counts as unreadable.
    if (text.size() > 255)
        text.clear();
    return std::clamp(TextToInt(text) / 60, kMinTimeOutMinutes, kMaxTimeOutMinutes);
}

void SetScreenSaveTimeOutMinutes(int minutes)
{
    const int limited = std::clamp(minutes, kMinTimeOutMinutes, kMaxTimeOutMinutes);
    RegistryStore store(RegistryHive::CurrentUser);
    store.WriteString(kDesktopKey, kTimeOutValue, QString::number(limited * 60));
}
