// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>
#include <optional>

#include <QString>
#include <QStringList>

// The version check's own logic, apart from its dialog: the parameters the
// main program passes, the request it sends, the answer it reads and the
// state it ends in.

enum AppLanguage
{
    AppLanguageEnglish = 1,
    AppLanguageFrench = 2
};

enum VersionCheckState
{
    VersionCheckChecking = 1,
    VersionCheckNewerFound = 2,
    VersionCheckUpToDate = 3,
    VersionCheckFailed = 4,
};

struct VersionCheckParameters
{
    QString language; // the /lang value as given
    QString name;
    QString appVersion;
    QString appVersionBeta;
    QString releaseDate;
    QString checkUrl;
    QString homePageUrl;
    bool autoClose = false;

    AppLanguage appLanguage() const;
};

struct ProductVersionReply
{
    QString Edition;
    QString AppVersion;
    QString AppVersionBeta;
    QString ReleaseDate;
    QString HomePageURL;
    QString DownloadURL;

    // The answer counts only when it names a release date.
    bool IsValid() const { return !ReleaseDate.isEmpty(); }
};

// The program needs at least this many tokens on its command line.
inline constexpr int kPollmateMinimumTokens = 14;

// Reads the keys and values from the tokens; nothing when there are too few.
// Keys compare without regard to case after trimming; the token after a key
// is its value (untrimmed) and is looked at as a key in its turn; a later
// occurrence overwrites an earlier one.
std::optional<VersionCheckParameters> ParseVersionCheckParameters(const QStringList& tokens);

// The request URL on the download server. Values are percent-encoded only
// where a character could change the request (blanks, '&', '#', '?', non-ASCII
// ...), so that the ordinary request stays byte for byte what the server expects.
QString BuildVersionCheckUrl(const QString& downloadServer, const VersionCheckParameters& params, AppLanguage language);

// Reads the server's answer (Versions/Product/leaf elements, exact case; the
// last occurrence of a leaf wins). Returns the reply's validity.
bool ParseProductVersions(const QString& text, ProductVersionReply& reply);

// The state after a finished check: newer only when the answer's release date
// is greater, as text without regard to case, than the current one.
VersionCheckState DecideVersionCheckState(bool succeeded, const ProductVersionReply& reply,
                                          const QString& currentReleaseDate);

// "1.00" or "1.00 (beta 7)".
QString FormatVersionWithBeta(const QString& version, const QString& beta);

// Downloads and reads the answer (runs on the worker thread). True only when
// the request went through, the body was read whole (at most 1 MiB) and the
// answer names a release date. `cancel` abandons the download at once.
bool DownloadProductVersions(const QString& url, ProductVersionReply& reply, const std::atomic<bool>* cancel = nullptr);
