// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "utilities/pollmate/VersionCheck.h"

#include <QUrl>

#include "lib/PZInternetSession.h"
#include "lib/PZXMLParser.h"

// Turns the updater's command line into a request to the download server and the server's XML
// answer into a dialog state. Tokens become a VersionCheckParameters, which supplies the query
// values for the request URL. The downloaded text fills a ProductVersionReply, whose release date
// is then compared with the current one to choose the state. The functions share no state and pass
// everything through arguments and return values.
AppLanguage VersionCheckParameters::appLanguage() const
{
    return language.compare(u"french", Qt::CaseInsensitive) == 0 ? AppLanguageFrench : AppLanguageEnglish;
}

std::optional<VersionCheckParameters> ParseVersionCheckParameters(const QStringList& tokens)
{
    // Fourteen is room for the seven keys of the table below with one value each. Only the count
    // is checked, so a key that is absent leaves its field empty, or "en" for the language.
    if (tokens.size() < kPollmateMinimumTokens)
        return std::nullopt;

    VersionCheckParameters params;
    params.language = QStringLiteral("en");
    const struct
    {
        const char16_t* key;
        QString VersionCheckParameters::*member;
    } keys[] = {
        {u"/lang", &VersionCheckParameters::language},
        {u"/name", &VersionCheckParameters::name},
        {u"/appversion", &VersionCheckParameters::appVersion},
        {u"/appversionbeta", &VersionCheckParameters::appVersionBeta},
        {u"/releasedate", &VersionCheckParameters::releaseDate},
        {u"/checkurl", &VersionCheckParameters::checkUrl},
        {u"/homepageurl", &VersionCheckParameters::homePageUrl},
    };
    // Stepping by one token lets a value also serve as a key: "/name", "/lang", "french" sets name
    // to "/lang" and language to "french". The bound keeps i + 1 valid, so a key in last place is
    // ignored.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const QString key = tokens.at(i).trimmed();
        const QString& value = tokens.at(i + 1);
        if (key.compare(u"/autoclose", Qt::CaseInsensitive) == 0) {
            // Unlike the keys, this value must match exactly: "True" gives false.
            params.autoClose = value == u"true";
            continue;
        }
        for (const auto& k : keys) {
            if (key.compare(QStringView(k.key), Qt::CaseInsensitive) == 0) {
                params.*(k.member) = value;
                break;
            }
        }
    }
    return params;
}

static QString EncodeQueryValue(const QString& value)
{
    // '/' stays as it is: release dates and check paths carry it.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

QString BuildVersionCheckUrl(const QString& downloadServer, const VersionCheckParameters& params, AppLanguage language)
{
    // The values go into one arg() call because it substitutes in a single pass. With chained
    // calls, an encoded blank such as "%20" in one value would be taken as a place marker by the
    // next.
    return QStringLiteral("http://") + downloadServer +
           QStringLiteral("/_productversions/%1?language=%2&version=%3&betaversion=%4&releasedate=%5")
               .arg(EncodeQueryValue(params.checkUrl),
                    language == AppLanguageFrench ? QStringLiteral("fr") : QStringLiteral("en"),
                    EncodeQueryValue(params.appVersion), EncodeQueryValue(params.appVersionBeta),
                    EncodeQueryValue(params.releaseDate));
}

VersionCheckState DecideVersionCheckState(bool succeeded, const ProductVersionReply& reply,
                                          const QString& currentReleaseDate)
{
    if (!succeeded)
        return VersionCheckFailed;
    // Text order matches date order only while dates are zero-padded, year first: "2024/10/01"
    // sorts after "2024/09/30" but before "2024/9/30". Equal dates count as up to date, and the
    // version numbers play no part.
    return reply.ReleaseDate.compare(currentReleaseDate, Qt::CaseInsensitive) > 0 ? VersionCheckNewerFound
                                                                                  : VersionCheckUpToDate;
}

QString FormatVersionWithBeta(const QString& version, const QString& beta)
{
    if (beta.isEmpty() || beta == u"0")
        return version;
    return version + QStringLiteral(" (beta ") + beta + QStringLiteral(")");
}

bool ParseProductVersions(const QString& text, ProductVersionReply& reply)
{
    CPZXMLParser parser;
    parser.ParseDocument(text);
    const struct
    {
        const char16_t* name;
        QString ProductVersionReply::*member;
    } leaves[] = {
        {u"Edition", &ProductVersionReply::Edition},
        {u"AppVersion", &ProductVersionReply::AppVersion},
        {u"AppVersionBeta", &ProductVersionReply::AppVersionBeta},
        {u"ReleaseDate", &ProductVersionReply::ReleaseDate},
        {u"HomePageURL", &ProductVersionReply::HomePageURL},
        {u"DownloadURL", &ProductVersionReply::DownloadURL},
    };
    // Leaves of several Product elements merge into the one reply. Fields without a leaf keep what
    // the caller passed in, so a reused reply could pass as valid on its old release date.
    for (const CPZXMLData* versions : parser.GetRoot().GetChildren()) {
        if (versions->GetName() != u"Versions")
            continue;
        for (const CPZXMLData* product : versions->GetChildren()) {
            if (product->GetName() != u"Product")
                continue;
            for (const CPZXMLData* leaf : product->GetChildren()) {
                for (const auto& l : leaves) {
                    if (leaf->GetName() == QStringView(l.name)) {
                        reply.*(l.member) = leaf->GetValue();
                        break;
                    }
                }
            }
        }
    }
    return reply.IsValid();
}

bool DownloadProductVersions(const QString& url, ProductVersionReply& reply, const std::atomic<bool>* cancel)
{
    QString text;
    // The reply is left untouched when the download fails, since parsing is then skipped.
    return DownloadTextDocument(url, text, QStringLiteral("Pollmate"), cancel) && ParseProductVersions(text, reply);
}
