// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

#include "lib/PZXMLData.h"

// One XML document: a root element with an empty name whose first child is
// the document's top element (Wallpapers, Effects, Versions...).
class CPZXMLParser
{
  public:
    CPZXMLParser() = default;
    virtual ~CPZXMLParser() = default;
    CPZXMLParser(const CPZXMLParser&) = delete;
    CPZXMLParser& operator=(const CPZXMLParser&) = delete;

    CPZXMLData& GetRoot() { return m_root; }
    const CPZXMLData& GetRoot() const { return m_root; }

    // Skips a leading "<?xml ... ?>" declaration and reads the rest into the
    // root. False, with an empty tree, when the declaration is not closed or
    // the text nests deeper than CPZXMLData::MaxDepth; a malformed place
    // elsewhere only ends the element that holds it and still gives true.
    bool ParseDocument(const QString& text);

    // Writes `header` (when empty: the line <?xml version="1.0"?> and CR LF)
    // followed by the tree's text to the file with WriteTextFile.
    bool SaveToFile(const QString& header, const QString& filePath) const;

    // The text SaveToFile writes.
    QString ToDocumentText(const QString& header = QString()) const;

  private:
    CPZXMLData m_root;
};
