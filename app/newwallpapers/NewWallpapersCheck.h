// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>

#include <QString>

class CMainFrame;
struct FrameDialogs;

// The check for new wallpapers: the maker's download server publishes a
// small XML document whose LatestWallpaperID element holds the number of the
// newest wallpaper; when it is higher than the number stored in the settings
// (or the user asked), the new number is stored and the frame is asked to
// show the new-wallpapers window.

// The address of the check document on the download server.
QString GetNewWallpapersCheckUrl();

// Reads the newest wallpaper number from the check document: the last child
// named LatestWallpaperID of the document element, read as a decimal number.
// True, with `number` written, only when the text is an XML document and
// that element starts with a number; false otherwise (number untouched).
bool ParseLatestWallpaperID(int& number, const QString& text);

// Downloads the check document and parses it. False for a failed download,
// an answer whose HTTP status is not 2xx, a document without the number, and
// a download abandoned because `cancel` was set. Runs on a worker thread.
bool DownloadLatestWallpaperID(int& number, const QString& url, const std::atomic<bool>* cancel = nullptr);

// The body of the new-wallpapers worker (runs on that worker thread): the
// check above; when the window is due, records the numbers in the frame's
// new-wallpapers record and posts the request for the window to the frame.
void RunNewWallpapersCheck(CMainFrame& frame, bool forced);

// Fills the frame's hooks of the check and of the window.
void InstallNewWallpapersHooks(FrameDialogs& dialogs);
