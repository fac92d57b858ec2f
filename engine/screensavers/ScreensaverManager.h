// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include <QString>
#include <QStringList>

#include "engine/screensavers/ScreensaverPath.h"

class CScreensaverThemeList;
class IProcessStarter;
class IRandomSource;

// The name of the default screensaver theme list, which always exists.
inline constexpr char kDefaultScreensaverThemeListName[] = "Orvela";
// The product's own screensaver program, installed in the Windows folder.
inline constexpr char kOwnScreensaverFileName[] = "Orvela.scr";

// What the screensaver starter needs from the program around it.
struct ScreensaverStarterServices
{
    // The generator of the thread that runs the starter (seeded on that thread).
    IRandomSource* random = nullptr;
    // Starts and waits for the screensaver; null: the process-wide starter.
    IProcessStarter* processStarter = nullptr;
    // Shows a notice (information icon, the program's title as caption). The
    // program routes it to its user-interface thread; null: nothing is shown.
    std::function<void(const QString& text)> showInformation;
    // The running program's file; a screensaver path that is this file (after
    // links) is never started. Empty: the file of this process.
    QString ownProgramPath;
    // The screensaver stays in the caller's process group, so that whatever
    // ends the caller with its group (the session's screensaver activation
    // ends the screensaver program so) ends the screensaver too.
    bool inCallersGroup = false;
};

// The screensaver side of the engine: the data folder, the text shown when no
// screensaver is selected, and the active screensaver theme list. The main
// program's lives in its engine state (CEngineState::Screensavers) and is
// handed to what works on it; the screensaver program has its own.
//
// The three texts are written on the user-interface thread and read by the
// starter on its own thread: every access takes the object's lock, and the
// starter works on one consistent copy taken when it begins.
class CScreensaverManager
{
  public:
    struct Texts
    {
        QString dataFolder;
        QString noScreensaverMessage;
        QString activeThemeListName;
    };

    CScreensaverManager() = default;
    virtual ~CScreensaverManager() = default;
    CScreensaverManager(const CScreensaverManager&) = delete;
    CScreensaverManager& operator=(const CScreensaverManager&) = delete;

    QString GetDataFolder() const;
    QString GetActiveThemeListName() const;
    void SetDataFolder(const QString& folder);
    void SetNoScreensaverMessage(const QString& text);
    void SetActiveThemeListName(const QString& name);
    Texts GetTexts() const;
    void SetTexts(const Texts& texts);

    // Picks a screensaver and runs it with "/s" until it ends (a program of
    // the desktop's collection full screen, until input ends it). When the
    // system screensaver is the product's own (Own mode) the pick is random
    // among the installed screensavers that take part in the active theme
    // list; otherwise (Other mode) it is the system screensaver, and when none
    // is set the no-screensaver message is shown. A start asked while one is
    // under way returns at once. Blocks the calling thread (a worker in the
    // main program, the only thread of the screensaver program).
    void StartScreensaver(const ScreensaverStarterServices& services);
    // True from the entry of StartScreensaver until it returns, on every
    // path. The wallpaper update worker reads it to skip its work while a
    // screensaver start is under way. Any thread.
    bool IsStartUnderWay() const { return m_startUnderWay.load(); }

  private:
    mutable std::mutex m_lock;
    Texts m_texts;
    std::atomic<bool> m_startUnderWay{false};
};

// Theme-list folders (no messages here: callers report failures).

// The folder holding all lists: <data folder>/Screensaver Theme Lists.
QString GetScreensaverThemeListsFolder(const CScreensaverManager& manager);
// The folder of the list named `name`.
QString GetScreensaverThemeListFolder(const CScreensaverManager& manager, const QString& name);

// The names of the list folders, sorted without regard to case; the default
// list is added at the end when no folder carries its name in any case.
void GetScreensaverThemeListNames(const CScreensaverManager& manager, QStringList& names);
// Creates the list's folder; false when it exists or cannot be made.
bool CreateScreensaverThemeList(const CScreensaverManager& manager, const QString& name);
// Deletes the list's folder with its content (never following a link out of
// it); the default list cannot be deleted.
bool DeleteScreensaverThemeList(const CScreensaverManager& manager, const QString& name);
// Renames a list's folder; the default list cannot be renamed, and an
// existing list is never replaced.
bool RenameScreensaverThemeList(const CScreensaverManager& manager, const QString& oldName, const QString& newName);
// How many installed screensavers take part in the named list.
int CountActiveScreensaversInThemeList(const CScreensaverManager& manager, const QString& name);

// Installed screensavers: every *.scr of the Windows folder and of the
// System folder except the product's own (a name containing "orvela.scr"),
// and every program of the desktop's screensaver collection (known by its
// program's path), each active, sorted by display name without regard to
// case.
void EnumerateInstalledScreensavers(CScreensaverPathArray& entries);
// Marks each entry inactive when the list names its path (without regard to
// case), active otherwise.
void ApplyScreensaverThemeList(CScreensaverPathArray& entries, const CScreensaverThemeList& list);
int CountActiveScreensavers(const CScreensaverPathArray& entries);
// The name shown for a screensaver: a collection program's label, else the
// name from the file's version block, else its file title.
QString GetScreensaverDisplayName(const QString& path);
// The file name without a final ".scr" (any case).
QString GetScreensaverFileTitle(const QString& path);
// Display names compared without regard to case (<0, 0, >0).
int CompareScreensaverNames(const CScreensaverPath& a, const CScreensaverPath& b);

// The user's screensaver idle time (Control Panel\Desktop\ScreenSaveTimeOut,
// seconds) in whole minutes, limited to 1..9999. With no value stored, the
// display server's screensaver time-out, which is what blanks the screen then
// (the minimum when the server has none or there is no display).
int GetScreenSaveTimeOutMinutes();
// Stores minutes (limited to 1..9999) x 60 as ScreenSaveTimeOut. A failure
// changes nothing and is not reported.
void SetScreenSaveTimeOutMinutes(int minutes);
