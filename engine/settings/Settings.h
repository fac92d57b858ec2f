// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QString>
#include <QStringView>

// The settings store: every setting of the product lives in the user's
// registry under Software\Kestrune\Orvela, one subkey per section, the
// language at the root. A missing value, or one of another type, reads as its
// default. Accessors hold no state and no cache: each call opens, reads or
// writes and closes the store, so they may run on any thread (the wallpaper
// worker and the screensaver starter call them too).

// The settings key below HKEY_CURRENT_USER.
inline const QString kSettingsKey = QStringLiteral("Software\\Kestrune\\Orvela");

// ---- Profile functions -------------------------------------------------
// Read and write a value of a section of the settings key; an empty section
// is the root of the key. Integers are DWORD values, texts REG_SZ values.

int GetProfileInt(const QString& section, const QString& entry, int defaultValue);
bool WriteProfileInt(const QString& section, const QString& entry, int value);
QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = QString());
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

// One integer or text setting: its section, value name and default.
struct IntSetting
{
    const char* section;
    const char* entry;
    int defaultValue;
};

struct TextSetting
{
    const char* section;
    const char* entry;
    const char* defaultValue;
};

int GetProfileInt(const IntSetting& setting);
bool WriteProfileInt(const IntSetting& setting, int value);
QString GetProfileString(const TextSetting& setting);
bool WriteProfileString(const TextSetting& setting, const QString& value);

// The whole table of settings, by section. Readers that clamp a value
// (CalendarSize 25..100, CalendarPosX/Y and InfoPosY 0..100) do so
// themselves; "exactly 1" and "not 0" flags are as the comments say.
namespace Setting {
inline constexpr TextSetting Language{"", "Language", "english"};
// Host names of the maker's servers (root of the key).
inline constexpr TextSetting DownloadServer{"", "DownloadServer", "download.kestrune.example"};
inline constexpr TextSetting WebServer{"", "WebServer", "www.kestrune.example"};

namespace Wallpapers {
inline constexpr TextSetting ActiveThemeList{"Wallpapers", "ActiveThemeList", "Orvela"};
inline constexpr IntSetting Schedule{"Wallpapers", "Schedule", 1};
inline constexpr IntSetting UpdateSecondInterval{"Wallpapers", "UpdateSecondInterval", 60};
inline constexpr IntSetting UpdateEveryDayAt{"Wallpapers", "UpdateEveryDayAt", 360};
inline constexpr TextSetting WallpaperLastUpdateTime{"Wallpapers", "WallpaperLastUpdateTime", "200101010000"};
inline constexpr TextSetting WallpaperUpdateStyle{"Wallpapers", "WallpaperUpdateStyle", "Cycle"};
inline constexpr TextSetting WallpaperMultiScreenLayout{"Wallpapers", "WallpaperMultiScreenLayout", "Extend"};
inline constexpr TextSetting WallpaperPosition{"Wallpapers", "WallpaperPosition", "StretchSmart"};
inline constexpr TextSetting WallpaperEmptySpaceFill{"Wallpapers", "WallpaperEmptySpaceFill", "GlobalTint"};
inline constexpr IntSetting WallpaperBackgroundCustomColor{"Wallpapers", "WallpaperBackgroundCustomColor", 0};
inline constexpr IntSetting CalendarShow{"Wallpapers", "CalendarShow", 0}; // drawn only when exactly 1
inline constexpr IntSetting CalendarSize{"Wallpapers", "CalendarSize", 75};
inline constexpr IntSetting CalendarPosX{"Wallpapers", "CalendarPosX", 75};
inline constexpr IntSetting CalendarPosY{"Wallpapers", "CalendarPosY", 75};
inline constexpr IntSetting InfoShow{"Wallpapers", "InfoShow", 0}; // drawn only when exactly 1
inline constexpr TextSetting InfoText{"Wallpapers", "InfoText", "$FILENAME_NOEXTENSION"};
inline constexpr TextSetting InfoFontName{"Wallpapers", "InfoFontName", "Arial"};
inline constexpr IntSetting InfoFontSize{"Wallpapers", "InfoFontSize", 100};
inline constexpr TextSetting InfoTextAlign{"Wallpapers", "InfoTextAlign", "Center"};
inline constexpr IntSetting InfoMonitor{"Wallpapers", "InfoMonitor", 0};
inline constexpr IntSetting InfoBarShow{"Wallpapers", "InfoBarShow", 1}; // not 0: shown
inline constexpr IntSetting InfoBarOpacity{"Wallpapers", "InfoBarOpacity", 25};
inline constexpr IntSetting InfoBarColor{"Wallpapers", "InfoBarColor", 0};
inline constexpr IntSetting InfoPosY{"Wallpapers", "InfoPosY", 10};
inline constexpr TextSetting LastAddImagesFolder{"Wallpapers", "LastAddImagesFolder", ""};
inline constexpr IntSetting DoNotUpdateWallpaperScreensaverRunning{"Wallpapers",
                                                                   "DoNotUpdateWallpaperScreensaverRunning", 1};
inline constexpr IntSetting UpdateResolutionChanged{"Wallpapers", "UpdateResolutionChanged", 1};
} // namespace Wallpapers

namespace Screensavers {
inline constexpr TextSetting ActiveThemeList{"Screensavers", "ActiveThemeList", "Orvela"};
} // namespace Screensavers

namespace NewWallpapersDialog {
inline constexpr IntSetting CheckForNewWallpapers{"NewWallpapersDialog", "CheckForNewWallpapers", 1};
inline constexpr IntSetting DailyCheckTime{"NewWallpapersDialog", "DailyCheckTime", 360};
inline constexpr TextSetting LastCheckTime{"NewWallpapersDialog", "LastCheckTime", "200101010000"};
inline constexpr IntSetting LatestWallpaperID{"NewWallpapersDialog", "LatestWallpaperID", 0};
} // namespace NewWallpapersDialog

namespace VersionUpdates {
inline constexpr TextSetting LastNewVersionCheckTime{"VersionUpdates", "LastNewVersionCheckTime", "200101010000"};
} // namespace VersionUpdates

namespace BackupData {
// Default: the user's desktop folder (see GetBackupTargetFolderLastPath).
inline constexpr TextSetting BackupTargetFolderLastPath{"BackupData", "BackupTargetFolderLastPath", ""};
} // namespace BackupData

namespace Settings {
inline constexpr IntSetting StartAtWindowsLogOn{"Settings", "StartAtWindowsLogOn", 1};
inline constexpr IntSetting NewVersionsCheckAuto{"Settings", "NewVersionsCheckAuto", 1};
// 7, 15, 30 or 60; any other value counts as 15.
inline constexpr IntSetting NewVersionsCheckXDays{"Settings", "NewVersionsCheckXDays", 15};
} // namespace Settings
} // namespace Setting

// ---- Numbers stored as words ------------------------------------------

enum WallpaperUpdateStyle : int
{
    WallpaperUpdateStyleCycle = 1,
    WallpaperUpdateStyleCollage = 2,
};

enum WallpaperMultiScreenLayout : int
{
    WallpaperLayoutExtend = 1,
    WallpaperLayoutMirror = 2,
};

enum WallpaperPosition : int
{
    WallpaperPositionStretchSmart = 1,
    WallpaperPositionStretchFillScreen = 2,
    WallpaperPositionTileIdentical = 3,
    WallpaperPositionTileFlip = 4,
    WallpaperPositionCenter = 5,
};

enum WallpaperEmptySpaceFill : int
{
    WallpaperFillGlobalTint = 1,
    WallpaperFillCustomColor = 2,
    WallpaperFillRandomColor = 3,
    WallpaperFillTileIdentical = 4,
    WallpaperFillTileFlip = 5,
};

enum InfoTextAlign : int
{
    InfoTextAlignLeft = 0,
    InfoTextAlignCenter = 1,
    InfoTextAlignRight = 2,
};

// Stored as a number in Wallpapers\Schedule.
enum WallpaperSchedule : int
{
    WallpaperScheduleNever = 0,
    WallpaperScheduleInterval = 1, // every UpdateSecondInterval seconds
    WallpaperScheduleDaily = 2,    // once a day at UpdateEveryDayAt
};

// Computed from SCRNSAVE.EXE, never stored.
enum ScreensaverMode : int
{
    ScreensaverModeOwn = 1,   // the product's Orvela.scr is the system screensaver
    ScreensaverModeOther = 2, // another screensaver, or none
};

// Words compare exactly, with case; an unknown word reads as the default (1),
// and a setter given an unknown number writes the default word.
int GetWallpaperUpdateStyle();
void SetWallpaperUpdateStyle(int style);
int GetWallpaperMultiScreenLayout();
void SetWallpaperMultiScreenLayout(int layout);
int GetWallpaperPosition();
void SetWallpaperPosition(int position);
int GetWallpaperEmptySpaceFill();
void SetWallpaperEmptySpaceFill(int fill);
// "Left" 0, "Right" 2, any other text 1 (Center).
int GetInfoTextAlign();

// ---- Time stamps -------------------------------------------------------
// A point in time is seconds since 1970-01-01 UTC. It is stored as 12 digits
// of local time, "%d%02d%02d%02d%02d" (year, month, day, hour, minute). A
// stored text shorter than 12 characters, with a field out of range, that
// cannot be converted or that lies in the future reads as now.

qint64 GetWallpaperLastUpdateTime();
void SetWallpaperLastUpdateTime(qint64 time);
qint64 GetNewWallpapersLastCheckTime();
void SetNewWallpapersLastCheckTime(qint64 time);
qint64 GetLastNewVersionCheckTime();
void SetLastNewVersionCheckTime(qint64 time);

// The conversions behind them, for the other stored time stamps.
qint64 ParseTimeStamp(const QString& text);
QString FormatTimeStamp(qint64 time);

// The time of the settings (seconds since 1970 UTC): the current clock's
// (platform/core/Clock.h), the system's unless a test replaced it.
qint64 GetCurrentTime();

// ---- Texts and numbers ------------------------------------------------

// The language word in lower case: "english" (also when missing) or "french"
// (any other stored word is returned lower-cased as it is).
QString GetLanguage();
// The stored language word in lower case; nothing when the user never chose
// one (the value is missing, empty or longer than 255 characters).
std::optional<QString> GetStoredLanguage();
QString GetActiveWallpaperThemeList();
QString GetActiveScreensaverThemeList();
QString GetLastAddImagesFolder();
QString GetInfoText();
QString GetInfoFontName();
// Default: the user's desktop folder.
QString GetBackupTargetFolderLastPath();
int GetWallpaperSchedule();
int GetUpdateSecondInterval();
int GetNewWallpapersDailyCheckTime();

// Host names of the maker's download server and web server.
QString GetDownloadServer();
void SetDownloadServer(const QString& host);
QString GetWebServer();
// True when a maker's server setting names no real host: empty, or a name
// under the reserved top-level domains "example" or "invalid" (the shipped
// defaults are such placeholders). Automatic checks ask no such host.
bool IsPlaceholderServer(const QString& host);
void SetWebServer(const QString& host);

// ---- Screensaver values of Control Panel\Desktop -----------------------

// ScreenSaveActive as stored ("1" is on, anything else off). Not stored, the
// session's screensaver tells: on while the display server's idle time is
// above 0, and on when there is no display to ask.
bool IsScreenSaveActive();
// The system screensaver (SCRNSAVE.EXE) as a full path; empty when unset or
// when the file it names no longer exists.
QString GetSystemScreensaverPath();
// Writes the path of an existing file (an empty text for a missing file or
// an empty path).
void SetSystemScreensaverPath(const QString& path);
// Own when SCRNSAVE.EXE names the installation's own screensaver program:
// Orvela.scr of the Windows folder or of the installation folder, by the
// same path (without regard to case) or as the same file (links followed).
// Else Other.
int GetScreensaverMode();
// The path to store when the user chooses the product's own screensaver:
// Orvela.scr of the Windows folder when it is there, else the installation
// folder's Orvela.scr when that is, else the Windows folder's (missing) one.
QString GetOwnScreensaverPath();

// Decimal conversion as the C library's atoi does it: leading blanks, an
// optional sign, then digits up to the first other character; no digits
// give 0. Values beyond the int range are clamped.
int TextToInt(QStringView text);
