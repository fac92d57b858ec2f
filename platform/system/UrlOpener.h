// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>

#include <QUrl>

// Where an address came from. Addresses from outside the program (a
// downloaded document, a theme-list file) may only open web pages.
enum class UrlOrigin
{
    Program, // built into the program or chosen by the user: any scheme the desktop handles
    Outside, // from outside: http and https only
};

// Opens a web page or a document with the desktop's default handler.
class IUrlOpener
{
  public:
    virtual ~IUrlOpener() = default;
    // False when the address is refused (see UrlOrigin) or the desktop could
    // not open it.
    virtual bool OpenUrl(const QUrl& url, UrlOrigin origin) = 0;
    // Like OpenUrl; when the desktop's handler, once started, says it could
    // not open the address (a desktop without a web browser), `onFailure`
    // runs later on the application's thread. Openers that cannot tell only
    // open.
    virtual bool OpenUrlWatched(const QUrl& url, UrlOrigin origin, std::function<void()> onFailure)
    {
        (void)onFailure;
        return OpenUrl(url, origin);
    }
};

// True when an address of that origin may be opened at all.
bool IsUrlAllowed(const QUrl& url, UrlOrigin origin);

std::shared_ptr<IUrlOpener> CurrentUrlOpener();
std::shared_ptr<IUrlOpener> SetCurrentUrlOpener(std::shared_ptr<IUrlOpener> opener);
