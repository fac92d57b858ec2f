// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/PZXMLParser.h"

#include "lib/TextFile.h"

bool CPZXMLParser::ParseDocument(const QString& text)
{
    QStringView content = text;
    const qsizetype declaration = text.indexOf(QLatin1String("<?xml"));
    if (declaration >= 0) {
        const qsizetype end = text.indexOf(QLatin1String("?>"), declaration);
        if (end < 0)
            return false;
        content = content.mid(end + 2);
    }
    // A malformed place keeps what was read before it; only a document nested
    // beyond the bound is refused as a whole.
    m_root.m_name.clear();
    bool tooDeep = false;
    m_root.ParseContent(content, 0, tooDeep);
    if (tooDeep) {
        m_root.RemoveAllChildren();
        m_root.m_value.clear();
        return false;
    }
    return true;
}

QString CPZXMLParser::ToDocumentText(const QString& header) const
{
    QString text = header.isEmpty() ? QStringLiteral("<?xml version=\"1.0\"?>\r\n") : header;
    text += m_root.ToString(0);
    return text;
}

bool CPZXMLParser::SaveToFile(const QString& header, const QString& filePath) const
{
    return WriteTextFile(filePath, ToDocumentText(header));
}
