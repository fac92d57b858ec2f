// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Desktops that paint their own background load the file again only when
// its name changes, while the program rewrites one wallpaper file under one
// name. Each update therefore hands the desktop a fresh name in this folder:
// a symbolic link to the wallpaper file (a copy where no link can be made).
// The folder lives in the user's cache folder, so the name stays valid across
// log-ins; links of earlier updates are removed once no desktop program may
// still load them. One object stands for one update: the names it makes tell
// that update from the others.
class WallpaperLinkFolder
{
  public:
    explicit WallpaperLinkFolder(QString folder = DefaultFolder());

    // <cache>/Orvela/Wallpaper
    static QString DefaultFolder();

    QString Folder() const { return m_folder; }

    // A new name that shows the image; empty when none could be made.
    QString MakeLink(const QString& imagePath) const;

    // A new file holding the image as a BMP (a desktop's picture of one
    // monitor); tag goes into its name. Empty when it could not be written.
    QString WriteImage(const QImage& image, const QString& tag) const;

    // The image as a BMP under one name that stays, <folder>/<tag>.bmp, for
    // a desktop that notices a new picture by the file's time stamp (which
    // counts whole seconds): the file is replaced in one step, and its time
    // stamp always moves on. Empty when it could not be written. Earlier
    // links or pictures never remove it.
    QString WriteStableImage(const QImage& image, const QString& tag) const;

    // Removes every earlier link or picture in the folder except those kept.
    void RemoveOthers(const QString& keep) const;
    void RemoveOthers(const QStringList& keep) const;
    // The same, but the names of the newest `earlierUpdates` updates before
    // this one stay too: a desktop program that read its settings before
    // they named the new picture loads what they named then (also again,
    // when its window is resized), and a name removed under it leaves the
    // desktop black.
    void RemoveOthers(const QStringList& keep, int earlierUpdates) const;

  private:
    QString m_folder;
    QString m_stamp; // this update's time, in every name it makes
};
