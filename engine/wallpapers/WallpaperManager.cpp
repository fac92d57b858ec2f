// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/wallpapers/WallpaperManager.h"

#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/common/RandomSource.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RegistryStore.h"

namespace {

// The record of a change under way: the list and the image (with its place
// in the list) that the bitmap being written shows.
struct ChangeRecord
{
    QString list;
    QString image;
    int index = 0;
};

QByteArray ChangeRecordText(const ChangeRecord& record)
{
    const QJsonObject object{{QStringLiteral("list"), record.list},
                             {QStringLiteral("image"), record.image},
                             {QStringLiteral("index"), record.index}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ChangeRecord> ReadChangeRecord(const QString& path)
{
    QByteArray bytes;
    if (!FileSystem::ReadWholeFile(path, bytes, 1 << 20))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (!object.value(QStringLiteral("list")).isString() || !object.value(QStringLiteral("image")).isString())
        return std::nullopt;
    return ChangeRecord{object.value(QStringLiteral("list")).toString(),
                        object.value(QStringLiteral("image")).toString(),
                        object.value(QStringLiteral("index")).toInt()};
}

} // namespace

CWallpaperManager::~CWallpaperManager() = default;

IRandomSource& CWallpaperManager::Random() const
{
    return m_pRandom ? *m_pRandom : EngineRandomSource();
}

bool CWallpaperManager::Initialize()
{
    CheckOwner("Initialize");
    if (!SetActiveThemeList(GetActiveWallpaperThemeList(), false))
        return false;
    // The canvas starts as the last wallpaper written, so that the Desktop page
    // shows it and a Collage goes on from it. A bitmap that cannot be read is
    // treated as missing: a wallpaper without image takes its place.
    const QString bmpPath = GetDesktopWallpaperBmpPath();
    CxImage& canvas = m_wallpaper.Canvas();
    const bool loaded =
        QFileInfo::exists(bmpPath) && canvas.LoadImageFile(bmpPath, ImageTypeBmp) && canvas.IncreaseImageBitDepth(24);
    if (!loaded) {
        // Only the canvas: a black bitmap written now would be what the
        // desktop and the next start show, though no picture was composed.
        canvas.Destroy();
        m_wallpaper.ComposeWithoutImage(QString());
    }
    return true;
}

std::unique_ptr<CWallpaperManager> CWallpaperManager::TakeSnapshot(const CDesktopInfo& monitors) const
{
    std::unique_ptr<CWallpaperManager> snapshot(new CWallpaperManager(*this));
    snapshot->m_snapshotMonitors = std::make_shared<const CDesktopInfo>(monitors);
    snapshot->m_wallpaper.SetDesktopInfo(snapshot->m_snapshotMonitors.get());
    // Never this manager's effects: RenderCurrentWallpaper points the
    // compositor at the snapshot's own list.
    snapshot->m_wallpaper.SetEffects(&snapshot->m_themeList.effects);
    return snapshot;
}

void CWallpaperManager::ApplyUpdate(CWallpaperManager&& snapshot)
{
    CheckOwner("ApplyUpdate");
    if (snapshot.m_listGeneration != m_listGeneration)
        return;
    // A pending image that the change showed is used up; one set since the
    // snapshot was taken still waits.
    if (snapshot.m_pendingWallpaperPath.isEmpty() && m_pendingWallpaperPath == snapshot.m_currentWallpaperPath)
        m_pendingWallpaperPath.clear();
    m_currentWallpaperPath = std::move(snapshot.m_currentWallpaperPath);
    m_currentWallpaperIndex = snapshot.m_currentWallpaperIndex;
    m_history = std::move(snapshot.m_history);
    m_themeList.lastWallpaperImagePath = std::move(snapshot.m_themeList.lastWallpaperImagePath);
    m_themeList.lastWallpaperImagePathIndex = snapshot.m_themeList.lastWallpaperImagePathIndex;
    m_wallpaper.TakeResult(std::move(snapshot.m_wallpaper));
    m_wallpaper.SetEffects(&m_themeList.effects);
}

bool CWallpaperManager::SetActiveThemeList(const QString& name, bool saveOld)
{
    CheckOwner("SetActiveThemeList");
    ++m_listGeneration;
    if (saveOld && !m_activeThemeListName.isEmpty())
        SaveParameters();
    m_activeThemeListName = name;
    WriteProfileString(Setting::Wallpapers::ActiveThemeList, name);

    m_history.clear();
    if (!m_themeList.Load(name))
        return false;

    BuildImageList();
    m_currentWallpaperPath = m_themeList.lastWallpaperImagePath;
    m_currentWallpaperIndex = FindImageIndex(m_currentWallpaperPath);
    if (m_currentWallpaperIndex == -1)
        m_currentWallpaperPath.clear();
    return true;
}

bool CWallpaperManager::SaveParameters() const
{
    if (!m_themeList.SaveParameters(m_activeThemeListName))
        return false;
    // The list now goes on from the image the bitmap shows: the record of
    // the change that wrote the bitmap is no longer needed.
    const QString recordPath = WallpaperChangeRecordPath(GetDesktopWallpaperBmpPath());
    const std::optional<ChangeRecord> record = ReadChangeRecord(recordPath);
    if (record && record->list == m_activeThemeListName && record->image == m_themeList.lastWallpaperImagePath)
        QFile::remove(recordPath);
    return true;
}

void CWallpaperManager::Reset()
{
    CheckOwner("Reset");
    ++m_listGeneration;
    SaveParameters();
    m_imageList.clear();
    m_history.clear();
    m_activeThemeListName.clear();
    m_currentWallpaperPath.clear();
    m_currentWallpaperIndex = -1;
}

void CWallpaperManager::BuildImageList()
{
    CheckOwner("BuildImageList");
    m_imageList.clear();
    for (const CWallpaperPath& entry : m_themeList.paths) {
        if (entry.type == WallpaperPathTypeFolder) {
            QString folder = entry.diskPath;
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            EnumerateImageFiles(m_imageList, folder);
        } else if (entry.type == WallpaperPathTypeFile) {
            m_imageList.append(entry.diskPath);
        }
    }
}

void CWallpaperManager::SetPendingWallpaperPath(const QString& path)
{
    CheckOwner("SetPendingWallpaperPath");
    m_pendingWallpaperPath = path;
}

CDesktopWallpaperObject& CWallpaperManager::GetWallpaper()
{
    CheckOwner("GetWallpaper");
    return m_wallpaper;
}

void CWallpaperManager::SetWallpaperCycle(int cycle)
{
    CheckOwner("SetWallpaperCycle");
    m_themeList.wallpaperCycle = cycle;
}

void CWallpaperManager::SetThemeListPaths(const QList<CWallpaperPath>& paths)
{
    CheckOwner("SetThemeListPaths");
    m_themeList.paths = paths;
}

void CWallpaperManager::SetRandomSource(IRandomSource* random)
{
    CheckOwner("SetRandomSource");
    m_pRandom = random;
}

void CWallpaperManager::SetMonitorTable(const CDesktopInfo* monitors)
{
    CheckOwner("SetMonitorTable");
    m_wallpaper.SetMonitorTable(monitors);
}

int CWallpaperManager::FindImageIndex(const QString& path) const
{
    if (m_imageList.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_imageList.size(); ++i)
        if (m_imageList[i].compare(path, Qt::CaseInsensitive) == 0)
            return int(i);
    return 0;
}

bool CWallpaperManager::IsImageAt(int index, const QString& path) const
{
    if (m_imageList.isEmpty() || index < 0 || index >= m_imageList.size())
        return false;
    return m_imageList[index].compare(path, Qt::CaseInsensitive) == 0;
}

bool CWallpaperManager::ChooseNextImage(int& index, QString& path)
{
    CheckOwner("ChooseNextImage");
    const int n = int(m_imageList.size());
    if (n == 0) {
        path.clear();
        index = -1;
        return false;
    }
    int i = 0;
    switch (m_themeList.wallpaperCycle) {
    case WallpaperCycleRandom:
        i = RandomIndex(Random(), n);
        break;
    case WallpaperCycleAscending:
    case WallpaperCycleDescending:
        i = index;
        if (!IsImageAt(i, path))
            i = FindImageIndex(path);
        if (m_themeList.wallpaperCycle == WallpaperCycleAscending) {
            ++i;
            if (i < 0 || i >= n)
                i = 0;
        } else {
            --i;
            if (i < 0 || i >= n)
                i = n - 1;
        }
        break;
    default:
        i = 0;
        break;
    }
    path = m_imageList[i];
    index = i;
    return true;
}

void CWallpaperManager::AddToHistory(const QString& path)
{
    CheckOwner("AddToHistory");
    m_history.append(path);
    while (m_history.size() > kMaxHistory)
        m_history.removeFirst();
}

void CWallpaperManager::ClearHistory()
{
    CheckOwner("ClearHistory");
    m_history.clear();
}

QString CWallpaperManager::GetLastHistoryEntry() const
{
    return m_history.isEmpty() ? QString() : m_history.last();
}

bool CWallpaperManager::NextWallpaper()
{
    CheckOwner("NextWallpaper");
    const bool collage = GetWallpaperUpdateStyle() == WallpaperUpdateStyleCollage;
    if (!m_pendingWallpaperPath.isEmpty()) {
        if (!collage && !m_currentWallpaperPath.isEmpty())
            AddToHistory(m_currentWallpaperPath);
        m_currentWallpaperPath = m_pendingWallpaperPath;
        m_pendingWallpaperPath.clear();
        RenderCurrentWallpaper(*this);
        return true;
    }
    const QString previous = m_currentWallpaperPath;
    if (!ChooseNextImage(m_currentWallpaperIndex, m_currentWallpaperPath)) {
        RenderCurrentWallpaper(*this);
        m_themeList.lastWallpaperImagePath.clear();
        m_themeList.lastWallpaperImagePathIndex = 0;
        return false;
    }
    if (!collage && !previous.isEmpty())
        AddToHistory(previous);
    RenderCurrentWallpaper(*this);
    return true;
}

bool CWallpaperManager::PreviousWallpaper()
{
    CheckOwner("PreviousWallpaper");
    if (m_history.isEmpty()) {
        m_currentWallpaperPath.clear();
        m_currentWallpaperIndex = -1;
        RenderCurrentWallpaper(*this);
        return false;
    }
    m_currentWallpaperPath = m_history.takeLast();
    m_currentWallpaperIndex = FindImageIndex(m_currentWallpaperPath);
    RenderCurrentWallpaper(*this);
    return true;
}

namespace {

// A regular file that can be read (links followed): not a folder, a FIFO
// or a device.
bool IsImageFileThere(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

// The current image was deleted (or moved) since it was chosen, or is no
// file that can be read: the list's next image that is still there takes
// its place, so that a redraw shows a wallpaper from the list instead of
// failing without a word. When the order keeps choosing missing files (a
// random one may), the first image still there is taken. When none is
// left, the image chosen stays: the compositor cannot load it, so the
// wallpaper stays as it was and the user is told, rather than the picture
// being replaced by black at every change.
void CWallpaperManager::SkipMissingImage()
{
    CheckOwner("SkipMissingImage");
    QString& path = m_currentWallpaperPath;
    int& index = m_currentWallpaperIndex;
    if (path.isEmpty() || IsImageFileThere(path))
        return;
    const QString chosen = path;
    const int chosenIndex = index;
    for (qsizetype tries = m_imageList.size(); tries > 0; --tries) {
        if (!ChooseNextImage(index, path))
            break;
        if (IsImageFileThere(path))
            return;
    }
    for (qsizetype i = 0; i < m_imageList.size(); ++i) {
        if (IsImageFileThere(m_imageList[i])) {
            path = m_imageList[i];
            index = int(i);
            return;
        }
    }
    path = chosen;
    index = chosenIndex;
}

void RenderCurrentWallpaper(CWallpaperManager& manager)
{
    manager.CheckOwner("RenderCurrentWallpaper");
    if (manager.m_currentWallpaperPath.isEmpty())
        manager.ChooseNextImage(manager.m_currentWallpaperIndex, manager.m_currentWallpaperPath);
    manager.SkipMissingImage();
    manager.m_themeList.lastWallpaperImagePath = manager.m_currentWallpaperPath;
    manager.m_themeList.lastWallpaperImagePathIndex = manager.m_currentWallpaperIndex;
    manager.m_wallpaper.SetSourceImagePath(manager.m_currentWallpaperPath);
    manager.m_wallpaper.SetEffects(&manager.m_themeList.effects);
    manager.m_wallpaper.SetBitmapRecord(ChangeRecordText(
        {manager.m_activeThemeListName, manager.m_currentWallpaperPath, manager.m_currentWallpaperIndex}));
    manager.m_wallpaper.UpdateDesktopWallpaper();
    manager.m_wallpaper.SetBitmapRecord({});
}

void RepairInterruptedWallpaperChange()
{
    const QString bitmap = GetDesktopWallpaperBmpPath();
    const QString next = PendingBitmapPath(bitmap);
    const QString recordPath = WallpaperChangeRecordPath(bitmap);
    // A new canvas still beside the bitmap never replaced it: the bitmap and
    // the list both still show the image before that change.
    const bool landed = !QFileInfo::exists(next);
    QFile::remove(next);
    const std::optional<ChangeRecord> record = ReadChangeRecord(recordPath);
    if (landed && record) {
        // The bitmap shows the recorded image; the list was not saved with
        // it yet (the program ended in between): it is now, so that the
        // next change goes on from the picture the desktop shows.
        // A list deleted since is not made again.
        CWallpaperThemeList list;
        const QString folder = GetWallpaperThemeListFolder(record->list);
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && list.LoadParameters(record->list) &&
            (list.lastWallpaperImagePath != record->image || list.lastWallpaperImagePathIndex != record->index)) {
            list.lastWallpaperImagePath = record->image;
            list.lastWallpaperImagePathIndex = record->index;
            if (!list.SaveParameters(record->list))
                return; // tried again at the next start
        }
    }
    QFile::remove(recordPath);
}

bool IsDesktopWallpaperManaged()
{
    const RegistryStore user(RegistryHive::CurrentUser);
    const QString value =
        user.ReadString(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Wallpaper")).value_or(QString());
    return !value.isEmpty() && value.compare(GetDesktopWallpaperBmpPath(), Qt::CaseInsensitive) == 0;
}
