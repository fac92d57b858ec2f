// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/settings/Settings.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include <QDateTime>
#include <QFileInfo>

#include "lib/PZRegistryManager.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Locations.h"
#include "platform/core/RegistryStore.h"
#include "platform/system/ScreensaverControl.h"

namespace {

// Reads and writes the user's settings and turns their stored forms into the values the program
// uses. The profile functions place a section below kSettingsKey and fall back on a default. On
// top of them, word tables turn stored words into numbers and back, and time stamps pass through
// ParseTimeStamp and FormatTimeStamp. The language and the desktop values are read through
// CPZRegistryManager instead. The screensaver mode builds on GetSystemScreensaverPath, which gives
// a path only while something exists there. Values are not cached here, so each getter asks the
// store again.
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

QString SectionKey(const QString& section)
{
    // An empty section means the settings key itself; adding the backslash regardless would name a
    // different key.
    return section.isEmpty() ? kSettingsKey : kSettingsKey + QLatin1Char('\\') + section;
}

RegistryStore UserStore()
{
    return RegistryStore(RegistryHive::CurrentUser);
}

// Maps a stored word to its number: the first equal word (exact, with case)
// wins; no equal word gives the default.
struct WordTable
{
    // Only a reference is kept, so the setting must live at least as long as the table.
    const TextSetting& setting;
    // The list does not own its words. Their array lives as long as the table because the table is
    // initialised directly from braces; with a constructor taking the list, the array would be
    // gone once construction ended.
    std::initializer_list<std::pair<int, const char*>> words;
    int defaultNumber;
};

int ReadWord(const WordTable& table)
{
    // A missing value comes back as the setting's default word and is looked up like a stored one.
    // The table's default number therefore serves only words that the table does not hold, such as
    // "cycle" where "Cycle" is expected.
    const QString word = GetProfileString(table.setting);
    for (const auto& [number, text] : table.words) {
        if (word == QLatin1String(text))
            return number;
    }
    return table.defaultNumber;
}

void WriteWord(const WordTable& table, int number)
{
    // Starting from the default word means that a number the table does not know stores that
    // default rather than an empty or stale word.
    QString word = QString::fromLatin1(table.setting.defaultValue);
    for (const auto& [known, text] : table.words) {
        if (known == number)
            word = QString::fromLatin1(text);
    }
    WriteProfileString(table.setting, word);
}

const WordTable kUpdateStyleWords{Setting::Wallpapers::WallpaperUpdateStyle,
                                  {{WallpaperUpdateStyleCycle, "Cycle"}, {WallpaperUpdateStyleCollage, "Collage"}},
                                  WallpaperUpdateStyleCycle};
const WordTable kLayoutWords{Setting::Wallpapers::WallpaperMultiScreenLayout,
                             {{WallpaperLayoutExtend, "Extend"}, {WallpaperLayoutMirror, "Mirror"}},
                             WallpaperLayoutExtend};
const WordTable kPositionWords{Setting::Wallpapers::WallpaperPosition,
                               {{WallpaperPositionStretchSmart, "StretchSmart"},
                                {WallpaperPositionStretchFillScreen, "StretchFillScreen"},
                                {WallpaperPositionTileIdentical, "TileIdentical"},
                                {WallpaperPositionTileFlip, "TileFlip"},
                                {WallpaperPositionCenter, "Center"}},
                               WallpaperPositionStretchSmart};
const WordTable kFillWords{Setting::Wallpapers::WallpaperEmptySpaceFill,
                           {{WallpaperFillGlobalTint, "GlobalTint"},
                            {WallpaperFillCustomColor, "CustomColor"},
                            {WallpaperFillRandomColor, "RandomColor"},
                            {WallpaperFillTileIdentical, "TileIdentical"},
                            {WallpaperFillTileFlip, "TileFlip"}},
                           WallpaperFillGlobalTint};
// Centre has no word in the table: whatever is neither "Left" nor "Right" reads as
// InfoTextAlignCenter.
const WordTable kAlignWords{Setting::Wallpapers::InfoTextAlign,
                            {{InfoTextAlignLeft, "Left"}, {InfoTextAlignRight, "Right"}},
                            InfoTextAlignCenter};

} // namespace

// ---- Profile functions -------------------------------------------------

int GetProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const std::optional<uint32_t> value = UserStore().ReadDword(SectionKey(section), entry);
    // The test is for a stored value, not for a nonzero one, so a stored 0 is returned as 0. The
    // store holds unsigned numbers: -1 is written as 4294967295 and the cast turns it back into
    // -1.
    return value ? static_cast<int>(*value) : defaultValue;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return UserStore().WriteDword(SectionKey(section), entry, static_cast<uint32_t>(value));
}

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue)
{
    const std::optional<QString> value = UserStore().ReadString(SectionKey(section), entry);
    // A stored empty text counts as a value and is returned empty; the default serves only when
    // nothing could be read.
    return value ? *value : defaultValue;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return UserStore().WriteString(SectionKey(section), entry, value);
}

int GetProfileInt(const IntSetting& setting)
{
    return GetProfileInt(QString::fromLatin1(setting.section), QString::fromLatin1(setting.entry),
                         setting.defaultValue);
}

bool WriteProfileInt(const IntSetting& setting, int value)
{
    return WriteProfileInt(QString::fromLatin1(setting.section), QString::fromLatin1(setting.entry), value);
}

QString GetProfileString(const TextSetting& setting)
{
    return GetProfileString(QString::fromLatin1(setting.section), QString::fromLatin1(setting.entry),
                            QString::fromLatin1(setting.defaultValue));
}

bool WriteProfileString(const TextSetting& setting, const QString& value)
{
    return WriteProfileString(QString::fromLatin1(setting.section), QString::fromLatin1(setting.entry), value);
}

// ---- Words ---------------------------------------------------------------

int GetWallpaperUpdateStyle()
{
    return ReadWord(kUpdateStyleWords);
}

void SetWallpaperUpdateStyle(int style)
{
    WriteWord(kUpdateStyleWords, style);
}

int GetWallpaperMultiScreenLayout()
{
    return ReadWord(kLayoutWords);
}

void SetWallpaperMultiScreenLayout(int layout)
{
    WriteWord(kLayoutWords, layout);
}

int GetWallpaperPosition()
{
    return ReadWord(kPositionWords);
}

void SetWallpaperPosition(int position)
{
    WriteWord(kPositionWords, position);
}

int GetWallpaperEmptySpaceFill()
{
    return ReadWord(kFillWords);
}

void SetWallpaperEmptySpaceFill(int fill)
{
    WriteWord(kFillWords, fill);
}

int GetInfoTextAlign()
{
    return ReadWord(kAlignWords);
}

// ---- Time stamps ---------------------------------------------------------

int TextToInt(QStringView text)
{
    qsizetype i = 0;
    // Skips the space and the characters from tab to carriage return (codes 9 to 13), the white
    // space that atoi skips in the C locale.
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    // One sign at most is taken: "+-5" gives 0, because the digit loop stops at the second sign.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // The value is held at 2147483648, one above the largest int, so that "-2147483648" still
        // comes out exactly. Holding it at each digit also keeps a long row of digits from
        // overflowing the 64-bit value; "99999999999" ends as 2147483647 after the clamp.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            value = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 GetCurrentTime()
{
    return CurrentClock()->Now();
}

qint64 ParseTimeStamp(const QString& text)
{
    // The clock is read once, so the fallback and the upper limit at the end are the same moment.
    const qint64 now = GetCurrentTime();
    // Year, month, day, hour and minute take 4+2+2+2+2 = 12 characters; anything after them is
    // ignored.
    if (text.size() < 12)
        return now;

    // Each field is read from its own characters only, so a short field can
    // never borrow digits from the next one.
    const QStringView view(text);
    // "201511100930" gives 2015, 11, 10, 9 and 30. A field without digits reads as 0, which the
    // test below refuses for year, month and day but accepts for hour and minute.
    const int year = TextToInt(view.mid(0, 4));
    const int month = TextToInt(view.mid(4, 2));
    const int day = TextToInt(view.mid(6, 2));
    const int hour = TextToInt(view.mid(8, 2));
    const int minute = TextToInt(view.mid(10, 2));
    // The day is checked against 31 for every month. mktime carries the excess over, so 31
    // February 2015 becomes 3 March.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || hour < 0 || minute > 59 ||
        minute < 0)
        return now;

    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = 0;
    // A negative value lets mktime work out whether daylight saving time applies at that local
    // time.
    fields.tm_isdst = -1;
    fields.tm_wday = -1; // stays -1 only when the conversion fails
    const std::time_t converted = std::mktime(&fields);
    // -1 is also a real time, one second before the epoch, so the result alone does not prove a
    // failure. A successful mktime sets tm_wday to 0..6, and only a value still at -1 marks the
    // failed conversion.
    if (converted == std::time_t(-1) && fields.tm_wday == -1)
        return now;
    const qint64 result = static_cast<qint64>(converted);
    // A stamp from the future, as after the clock was set back, is cut to now, so the time elapsed
    // since it does not come out negative against this clock reading.
    return result > now ? now : result;
}

QString FormatTimeStamp(qint64 time)
{
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    // localtime_r fills the caller's own structure, so threads do not share a result buffer. It
    // gives null when the year does not fit, and the setting's default text is used then.
    if (!localtime_r(&value, &fields))
        return QString::fromLatin1(Setting::Wallpapers::WallpaperLastUpdateTime.defaultValue);
    // Local time, with the seconds dropped: 10 November 2015, 09:30:45 gives "201511100930", which
    // reads back as 09:30:00. The year is not padded, so the fixed columns of ParseTimeStamp fit
    // years of four digits.
    return QString::asprintf("%d%02d%02d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                             fields.tm_hour, fields.tm_min);
}

qint64 GetWallpaperLastUpdateTime()
{
    return ParseTimeStamp(GetProfileString(Setting::Wallpapers::WallpaperLastUpdateTime));
}

void SetWallpaperLastUpdateTime(qint64 time)
{
    WriteProfileString(Setting::Wallpapers::WallpaperLastUpdateTime, FormatTimeStamp(time));
}

qint64 GetNewWallpapersLastCheckTime()
{
    return ParseTimeStamp(GetProfileString(Setting::NewWallpapersDialog::LastCheckTime));
}

void SetNewWallpapersLastCheckTime(qint64 time)
{
    WriteProfileString(Setting::NewWallpapersDialog::LastCheckTime, FormatTimeStamp(time));
}

qint64 GetLastNewVersionCheckTime()
{
    return ParseTimeStamp(GetProfileString(Setting::VersionUpdates::LastNewVersionCheckTime));
}

void SetLastNewVersionCheckTime(qint64 time)
{
    WriteProfileString(Setting::VersionUpdates::LastNewVersionCheckTime, FormatTimeStamp(time));
}

// ---- Texts and numbers ---------------------------------------------------

QString GetLanguage()
{
    return GetStoredLanguage().value_or(QString::fromLatin1(Setting::Language.defaultValue));
}

std::optional<QString> GetStoredLanguage()
{
    CPZRegistryManager registry;
    QString word;
    // A key that does not open leaves the word empty, which counts below as no stored language.
    if (registry.OpenKey(RegistryHive::CurrentUser, kSettingsKey))
        registry.ReadString(QString::fromLatin1(Setting::Language.entry), word);
    registry.CloseKey();
    // A text longer than 255 characters reads as missing (the default
    // language), as the system screensaver's path does: the program never
    // writes one that long, so it is taken for a damaged value.
    if (word.isEmpty() || word.size() > 255)
        return std::nullopt;
    // Lower case gives one spelling for "French" and "french"; GetHelpFilePath uses the word as a
    // folder name, where case matters on Linux.
    return word.toLower();
}

QString GetActiveWallpaperThemeList()
{
    return GetProfileString(Setting::Wallpapers::ActiveThemeList);
}

QString GetActiveScreensaverThemeList()
{
    return GetProfileString(Setting::Screensavers::ActiveThemeList);
}

QString GetLastAddImagesFolder()
{
    return GetProfileString(Setting::Wallpapers::LastAddImagesFolder);
}

QString GetInfoText()
{
    return GetProfileString(Setting::Wallpapers::InfoText);
}

QString GetInfoFontName()
{
    return GetProfileString(Setting::Wallpapers::InfoFontName);
}

QString GetBackupTargetFolderLastPath()
{
    const TextSetting& setting = Setting::BackupData::BackupTargetFolderLastPath;
    // The setting's own default is passed over, because the desktop folder is known only at run
    // time.
    return GetProfileString(QString::fromLatin1(setting.section), QString::fromLatin1(setting.entry),
                            Locations::DesktopFolder());
}

int GetWallpaperSchedule()
{
    return GetProfileInt(Setting::Wallpapers::Schedule);
}

int GetUpdateSecondInterval()
{
    return GetProfileInt(Setting::Wallpapers::UpdateSecondInterval);
}

int GetNewWallpapersDailyCheckTime()
{
    return GetProfileInt(Setting::NewWallpapersDialog::DailyCheckTime);
}

bool IsPlaceholderServer(const QString& host)
{
    // "host", "host:port" or "[v6]:port": the name is what comes before a port.
    QString name = host.trimmed().toLower();
    // A bracketed IPv6 host has colons of its own, so it is left whole, port included; cutting at
    // its first colon would leave only a fragment.
    if (!name.startsWith(QLatin1Char('['))) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            name.truncate(colon);
    }
    // A full domain name may end in a dot. Left in place, it would make the last section empty and
    // hide the real top-level name.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // An empty host, or one of only dots or only a port, counts as a placeholder.
    if (name.isEmpty())
        return true;
    // Only the last label decides: "a.example:8080" gives "example" and is a placeholder, while
    // "example.a" gives "a" and is not. Both names compared here are reserved top-level domains
    // that no public host can have.
    const QString topLevel = name.section(QLatin1Char('.'), -1);
    return topLevel == QLatin1String("example") || topLevel == QLatin1String("invalid");
}

QString GetDownloadServer()
{
    return GetProfileString(Setting::DownloadServer);
}

void SetDownloadServer(const QString& host)
{
    WriteProfileString(Setting::DownloadServer, host);
}

QString GetWebServer()
{
    return GetProfileString(Setting::WebServer);
}

void SetWebServer(const QString& host)
{
    WriteProfileString(Setting::WebServer, host);
}

// ---- Screensaver values --------------------------------------------------

namespace {

// Linux has no short or long path forms: both are the path itself while the
// file exists, and empty otherwise. Links are not resolved, so the path keeps
// the form the user chose.
QString ExistingFilePath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // QFileInfo::exists follows links, so a link whose target is gone counts as missing. It asks
    // only for existence: a folder passes too.
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

bool IsScreenSaveActive()
{
    CPZRegistryManager registry;
    QString value;
    // Keeps a missing value apart from a stored one, since only a missing value may ask the
    // session.
    bool stored = false;
    if (registry.OpenKey(RegistryHive::CurrentUser, kDesktopKey)) {
        stored = registry.ReadString(QStringLiteral("ScreenSaveActive"), value);
        registry.CloseKey();
    }
    // Only the exact text "1" means on; a stored "0" or empty text means off.
    if (stored)
        return value == QLatin1String("1");
    // Nothing on this system stores the value until the user switches the
    // screensaver on or off here: until then the session's own screensaver
    // tells, so that a new user's menus show the session as it is and do
    // not flip once other desktop values are stored.
    if (const std::optional<int> timeout = CurrentScreensaverControl()->ServerTimeoutSeconds())
        return *timeout > 0;
    // With neither a stored value nor an answer from the server, the screensaver counts as on.
    return true;
}

QString GetSystemScreensaverPath()
{
    CPZRegistryManager registry;
    QString value;
    if (registry.OpenKey(RegistryHive::CurrentUser, kDesktopKey))
        registry.ReadString(QStringLiteral("SCRNSAVE.EXE"), value);
    registry.CloseKey();
    if (value.size() > 255)
        return QString();
    // A stored path whose file has since been removed reads as no screensaver; the stored value
    // itself is left alone.
    return ExistingFilePath(value);
}

void SetSystemScreensaverPath(const QString& path)
{
    // A path that does not exist is stored as empty text, which replaces the former choice instead
    // of keeping it. The outcome of the write is not passed on to the caller.
    UserStore().WriteString(kDesktopKey, QStringLiteral("SCRNSAVE.EXE"), ExistingFilePath(path));
}

namespace {

// Both paths name one file: the same text (without regard to case, as the
// product compares paths), or the same file once links are followed (the
// same device and inode).
bool IsSameExistingFile(const QString& a, const QString& b)
{
    // Two empty paths would pass the text comparison below as equal.
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<FileSystem::FileIdentity> first = FileSystem::IdentityOf(a);
    // The first identity must be present before the comparison: two absent ones compare equal, and
    // two missing files would then count as the same file.
    return first && first == FileSystem::IdentityOf(b);
}

QString OwnScreensaverIn(const QString& folder)
{
    // An unknown folder gives an empty path, not a bare file name that would be looked up in the
    // current folder.
    return folder.isEmpty() ? QString() : JoinPath(folder, QStringLiteral("Orvela.scr"));
}

} // namespace

QString GetOwnScreensaverPath()
{
    // The Windows folder's file wins over the one in the installation folder when both exist.
    const QString inWindowsFolder = OwnScreensaverIn(Locations::WindowsFolder());
    if (!inWindowsFolder.isEmpty() && QFileInfo::exists(inWindowsFolder))
        return inWindowsFolder;
    const QString inInstallFolder = OwnScreensaverIn(Locations::InstallFolder());
    if (!inInstallFolder.isEmpty() && QFileInfo::exists(inInstallFolder))
        return inInstallFolder;
    // Neither file exists here. The answer is where the file would be in the Windows folder, or
    // empty when that folder is unknown, so a path from this function does not prove that the file
    // is there.
    return inWindowsFolder;
}

int GetScreensaverMode()
{
    const QString current = GetSystemScreensaverPath();
    // Without a system screensaver nothing can be ours; two empty paths must
    // not count as equal.
    if (current.isEmpty())
        return ScreensaverModeOther;
    // Ours is the installation's Orvela.scr by whichever name it is given:
    // the Windows folder's Orvela.scr (which the installation makes a link to
    // it), the installation folder's own file, or any other link to either.
    for (const QString& own :
         {OwnScreensaverIn(Locations::WindowsFolder()), OwnScreensaverIn(Locations::InstallFolder())}) {
        // A candidate whose folder is unknown is empty and never matches, so the other one still
        // decides. A link under another name matches by identity, even though the two texts
        // differ.
        if (IsSameExistingFile(own, current))
            return ScreensaverModeOwn;
    }
    return ScreensaverModeOther;
}
