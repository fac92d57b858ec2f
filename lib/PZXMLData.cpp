// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/PZXMLData.h"

namespace {

// Turns a tree of elements into text and back. ParseContent finds a child's tags, adds the child
// with AddChild and calls itself on the slice between them; ToString walks the tree through
// AppendElement. Values are unescaped on reading and escaped on writing, while names are passed
// through as they are.
QString EscapeValue(const QString& value)
{
    QString text = value;
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    return text;
}

QString UnescapeValue(QStringView value)
{
    QString text = value.toString();
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return text;
}

void AppendIndent(QString& out, int level)
{
    for (int i = 0; i < level; ++i)
        out += QChar('\t');
}

// The last line of an element gets no line end here; the caller adds it, which is why both loops
// append CR LF after each child.
void AppendElement(const CPZXMLData& element, int level, QString& out)
{
    const QList<CPZXMLData*>& children = element.GetChildren();
    const QString name = element.GetName();
    if (children.isEmpty()) {
        AppendIndent(out, level);
        out += '<' + name + '>' + EscapeValue(element.GetValue()) + QLatin1String("</") + name + '>';
        return;
    }
    if (name.isEmpty()) {
        // The document's root writes only its children.
        for (const CPZXMLData* child : children) {
            AppendElement(*child, level, out);
            out += QLatin1String("\r\n");
        }
        return;
    }
    AppendIndent(out, level);
    out += '<' + name + QLatin1String(">\r\n");
    for (const CPZXMLData* child : children) {
        // A child sits one tab deeper than its parent, whereas children of the nameless root stay
        // at the root's own level.
        AppendElement(*child, level + 1, out);
        out += QLatin1String("\r\n");
    }
    AppendIndent(out, level);
    out += QLatin1String("</") + name + '>';
}

} // namespace

QString MakeIndent(int count)
{
    return count > 0 ? QString(count, QChar('\t')) : QString();
}

CPZXMLData::~CPZXMLData()
{
    RemoveAllChildren();
}

CPZXMLData* CPZXMLData::AddChild(const QString& name, const QString& value)
{
    auto* child = new CPZXMLData;
    child->m_name = name;
    child->m_value = value;
    m_children.append(child);
    return child;
}

void CPZXMLData::RemoveAllChildren()
{
    // Children are deleted from an explicit work list, so that a deep tree
    // never deepens the stack.
    QList<CPZXMLData*> pending;
    pending.swap(m_children);
    while (!pending.isEmpty()) {
        // Each element taken off hands its children to the list before it is deleted.
        CPZXMLData* element = pending.takeLast();
        pending.append(element->m_children);
        // Without this the destructor would delete the same children again, and they are still on
        // the list.
        element->m_children.clear();
        delete element;
    }
}

QString CPZXMLData::ToString(int level) const
{
    QString out;
    AppendElement(*this, level, out);
    return out;
}

bool CPZXMLData::Parse(const QString& text, const QString& name)
{
    m_name = name;
    bool tooDeep = false;
    // Depth counts from this element, whatever its place in a larger tree.
    const bool ok = ParseContent(text, 0, tooDeep);
    return ok && !tooDeep;
}

// Reads `text` as this element's content. Each child's own result is ignored
// (a malformed place only ends the element that holds it), except when the
// nesting passes MaxDepth: then the whole reading stops at once.
bool CPZXMLData::ParseContent(QStringView text, int depth, bool& tooDeep)
{
    if (text.isEmpty())
        return true;
    qsizetype pos = 0;
    do {
        const qsizetype open = text.indexOf(QChar('<'), pos);
        // No "<" remains, so the content becomes the value; AppendElement writes a value just for
        // elements without children.
        if (open < 0) {
            m_value = UnescapeValue(text);
            return true;
        }
        const qsizetype close = text.indexOf(QChar('>'), open);
        if (close < 0)
            return false;
        const QStringView tag = text.mid(open + 1, close - open - 1);
        if (tag.endsWith(QChar('/'))) {
            QStringView childName = tag.chopped(1);
            // Blanks before the slash are not part of the name: "<Item />" adds "Item".
            while (!childName.isEmpty() && childName.back().isSpace())
                childName.chop(1);
            AddChild(childName.toString(), QString());
            // Continues from the ">" of this tag; the next search for "<" passes over it.
            pos = close;
            continue;
        }
        // The closing tag must repeat everything between the brackets, letter for letter.
        QString closingTag = QStringLiteral("</");
        closingTag.append(tag);
        closingTag.append(QChar('>'));
        const qsizetype end = text.indexOf(closingTag, close);
        if (end < 0)
            return false;
        // Checked before the child is added: 64 nested levels are read, and an opening tag with
        // its closing tag at level 65 stops the reading.
        if (depth + 1 > MaxDepth) {
            tooDeep = true;
            return false;
        }
        CPZXMLData* child = AddChild(tag.toString(), QString());
        child->ParseContent(text.mid(close + 1, end - close - 1), depth + 1, tooDeep);
        // Passes the stop up through every level of the recursion.
        if (tooDeep)
            return false;
        pos = end + tag.size();
    } while (pos < text.size());
    return true;
}
