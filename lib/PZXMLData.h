// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One element of the product's element-only XML dialect: a name, a text value
// and child elements in document order. The element owns its children.
//
// The dialect knows elements and text only; of the entity references only
// "&lt;" and "&gt;". Written text indents each level with one tab and ends
// every line with CR LF. May be used on any thread (one tree per thread).
class CPZXMLData
{
  public:
    // The deepest nesting the reader accepts below the element it starts at:
    // the product's own documents nest three levels; downloaded text that
    // nests deeper is refused instead of exhausting the stack.
    static constexpr int MaxDepth = 64;

    CPZXMLData() = default;
    virtual ~CPZXMLData();
    CPZXMLData(const CPZXMLData&) = delete;
    CPZXMLData& operator=(const CPZXMLData&) = delete;

    // Appends a child with that name and value; the element owns it.
    CPZXMLData* AddChild(const QString& name, const QString& value);

    QString GetName() const { return m_name; }
    QString GetValue() const { return m_value; }
    void SetName(const QString& name) { m_name = name; }
    void SetValue(const QString& value) { m_value = value; }

    int GetChildCount() const { return int(m_children.size()); }
    CPZXMLData* GetChild(int index) const { return m_children.at(index); }
    const QList<CPZXMLData*>& GetChildren() const { return m_children; }

    // Deletes every child.
    void RemoveAllChildren();

    // The element and its subtree as text, indented by `level` tabs. A leaf is
    // one line "<Name>value</Name>" ("<" and ">" of the value escaped); a
    // container opens and closes on lines of their own; the root (empty name)
    // writes only its children, each followed by CR LF.
    QString ToString(int level) const;

    // Sets the name and reads `text` as the element's content. False when the
    // content is malformed (a "<" without ">", an opening tag without its
    // closing tag) or nests deeper than MaxDepth; children read before the
    // fault stay.
    bool Parse(const QString& text, const QString& name);

  private:
    friend class CPZXMLParser;
    bool ParseContent(QStringView text, int depth, bool& tooDeep);

    QString m_name;
    QString m_value;
    QList<CPZXMLData*> m_children;
};

// n tab characters (empty for n <= 0).
QString MakeIndent(int count);
