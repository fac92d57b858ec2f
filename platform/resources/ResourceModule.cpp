// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/resources/ResourceModule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Tokenize turns text into these and Parser reads them by position in the line. A token that came
// from a quoted string may hold blanks, commas or braces, or be empty, and still counts as one
// token.
struct Token
{
    QString text;
    // Tells a string from a bare word with the same text: the quoted "{" is plain text and opens
    // no block, and the quoted "5" is refused where a number is wanted.
    bool quoted = false;
};

// A source line that holds at least one token. Tokenize drops blank and comment-only lines, so
// Parser may read tokens[0] without testing for an empty list.
struct Line
{
    // Counted from 1 over the raw text, dropped lines included, so that error messages match what
    // an editor shows.
    int number = 0;
    QList<Token> tokens;
};

// Splits text into lines of tokens: words, quoted strings (with escapes) and
// the braces. Commas separate like blanks.
bool Tokenize(const QString& text, QList<Line>* lines, QString* error)
{
    // Splitting first means a string has to close on the line where it opens. The '\r' of a CRLF
    // file stays at the end of the raw line and is skipped there as a blank.
    const QStringList rawLines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < rawLines.size(); ++n) {
        const QString& raw = rawLines[n];
        Line line;
        line.number = n + 1;
        int i = 0;
        while (i < raw.size()) {
            const QChar c = raw[i];
            if (c.isSpace() || c == QLatin1Char(',')) {
                ++i;
            } else if (c == QLatin1Char('#') || (c == QLatin1Char('/') && raw.mid(i, 2) == QLatin1String("//"))) {
                // The comment runs to the end of the line. This test is reached only where a new
                // token could start, so a '#' or "//" inside a word such as a//b stays part of
                // that word.
                break;
            } else if (c == QLatin1Char('"')) {
                Token token;
                token.quoted = true;
                ++i;
                // Separates a closing quote from running off the end of the line, since the loop
                // below stops for both.
                bool closed = false;
                while (i < raw.size()) {
                    QChar d = raw[i++];
                    if (d == QLatin1Char('"')) {
                        closed = true;
                        break;
                    }
                    if (d == QLatin1Char('\\') && i < raw.size()) {
                        const QChar e = raw[i++];
                        if (e == QLatin1Char('n'))
                            d = QLatin1Char('\n');
                        else if (e == QLatin1Char('t'))
                            d = QLatin1Char('\t');
                        else
                            d = e;
                    }
                    token.text.append(d);
                }
                if (!closed) {
                    *error = QStringLiteral("line %1: unterminated string").arg(line.number);
                    return false;
                }
                // Appended even when the text is empty, because "" still has to fill its place in
                // an entry whose tokens are counted.
                line.tokens.append(token);
            } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
                line.tokens.append({QString(c), false});
                ++i;
            } else {
                const int start = i;
                // Stops at a quote or brace even without a blank before it, so 5"Open" gives two
                // tokens and MENU 7{ gives three. The '|' and '=' do not stop a word, which keeps
                // A|B and NAME=5 whole for the parser to take apart.
                while (i < raw.size() && !raw[i].isSpace() && raw[i] != QLatin1Char(',') &&
                       raw[i] != QLatin1Char('"') && raw[i] != QLatin1Char('{') && raw[i] != QLatin1Char('}'))
                    ++i;
                QString word = raw.mid(start, i - start);
                // BEGIN and END become braces here, so the parser has one block syntax to know.
                // Quoted strings don't pass this way and keep such words as text.
                if (word.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0)
                    word = QStringLiteral("{");
                else if (word.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0)
                    word = QStringLiteral("}");
                line.tokens.append({word, false});
            }
        }
        if (!line.tokens.isEmpty())
            lines->append(line);
    }
    return true;
}

// Pairs the keyword that starts a control line in a DIALOG block with its kind.
struct KindName
{
    const char* name;
    ResControlKind kind;
};

// A keyword missing here makes ParseDialog refuse the line, so a new control kind needs an entry.
// Order doesn't matter, as names are compared whole and regardless of case.
constexpr KindName kKinds[] = {
    {"LTEXT", ResControlKind::LText},
    {"RTEXT", ResControlKind::RText},
    {"CTEXT", ResControlKind::CText},
    {"EDIT", ResControlKind::Edit},
    {"PUSHBUTTON", ResControlKind::PushButton},
    {"DEFPUSHBUTTON", ResControlKind::DefPushButton},
    {"CHECKBOX", ResControlKind::CheckBox},
    {"RADIOBUTTON", ResControlKind::RadioButton},
    {"GROUPBOX", ResControlKind::GroupBox},
    {"COMBOBOX", ResControlKind::ComboBox},
    {"LISTBOX", ResControlKind::ListBox},
    {"LISTVIEW", ResControlKind::ListView},
    {"TREEVIEW", ResControlKind::TreeView},
    {"SLIDER", ResControlKind::Slider},
    {"UPDOWN", ResControlKind::UpDown},
    {"PROGRESS", ResControlKind::Progress},
    {"PICTURE", ResControlKind::Picture},
    {"HYPERLINK", ResControlKind::HyperLink},
    {"COLORBUTTON", ResControlKind::ColorButton},
    {"MENUBUTTON", ResControlKind::MenuButton},
    {"TIMEPICKER", ResControlKind::TimePicker},
    {"TAB", ResControlKind::Tab},
    {"CUSTOM", ResControlKind::Custom},
};

// Leaves *kind untouched when the name is not in the table.
bool KindFromName(const QString& name, ResControlKind* kind)
{
    for (const KindName& k : kKinds) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

// Base 0 lets the prefix choose the notation: 16, 0x10 and 020 all give 16. Text that is no
// number, or one too large for an int, returns false and leaves 0 in *value, so use the value only
// after a true result.
bool ToInt(const Token& token, int* value)
{
    if (token.quoted)
        return false;
    bool ok = false;
    *value = token.text.toInt(&ok, 0);
    return ok;
}

// A C++ identifier of ASCII letters, digits and underscores.
bool IsIdName(QStringView name)
{
    if (name.isEmpty() || name[0].isDigit())
        return false;
    for (const QChar c : name) {
        // Ranges are spelled out because QChar's own letter test also accepts letters outside
        // ASCII.
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

// An id where a resource defines it: a number, or NAME=number. The build
// makes the names into the program's id header; here the number counts.
bool ToId(const Token& token, int* value)
{
    if (token.quoted)
        return false;
    // The first '=' splits name from number: IDS_OPEN=0x10 gives 16, while A=B=1 fails because
    // "B=1" is no number. With blanks around the '=' the tokenizer would have made several tokens,
    // so the form has to be written without them.
    const qsizetype equals = token.text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return ToInt(token, value);
    // Also turns away "=5", whose name part is empty.
    if (!IsIdName(QStringView(token.text).left(equals)))
        return false;
    bool ok = false;
    *value = QStringView(token.text).mid(equals + 1).toInt(&ok, 0);
    return ok;
}

// Recursive descent over the token lines, with m_pos as the one shared cursor. A Parse method
// starts with the cursor on its header line; OpenBlock moves it into the block, and CloseBlock
// past the closing brace. The first error ends the run with its text in m_error. The hashes may be
// partly filled by then, so the caller should discard them after a failure.
class Parser
{
  public:
    Parser(const QList<Line>& lines, QHash<int, QString>* strings, QHash<int, ResMenu>* menus,
           QHash<int, ResDialog>* dialogs)
        : m_lines(lines), m_strings(strings), m_menus(menus), m_dialogs(dialogs)
    {
    }

    // Each pass handles one top-level resource. The parse method it calls has to move m_pos past
    // the whole block, or the loop would meet the same line again.
    bool Run()
    {
        while (m_pos < m_lines.size()) {
            const Line& line = m_lines[m_pos];
            const QString head = line.tokens[0].text.toUpper();
            bool ok = false;
            if (head == QLatin1String("STRINGTABLE"))
                ok = ParseStringTable();
            else if (head == QLatin1String("MENU"))
                ok = ParseMenu();
            else if (head == QLatin1String("DIALOG"))
                ok = ParseDialog();
            else
                return Fail(line, QStringLiteral("unknown resource '%1'").arg(line.tokens[0].text));
            if (!ok)
                return false;
        }
        return true;
    }

    // Why Run failed: the line and what was wrong there.
    const QString& Error() const { return m_error; }

  private:
    // Returns false in every case, so that callers can record the error and leave in one
    // statement.
    bool Fail(const Line& line, const QString& what)
    {
        m_error = QStringLiteral("line %1: %2").arg(line.number).arg(what);
        return false;
    }

    // The header line of a block ends with '{' or the next line is '{'.
    bool OpenBlock(QList<Token>* header)
    {
        // The cursor moves past the header before the brace is looked for. Callers that want to
        // name the header line in a later error take their reference to it beforehand.
        const Line& line = m_lines[m_pos++];
        *header = line.tokens;
        if (!header->isEmpty() && header->last().text == QLatin1String("{") && !header->last().quoted) {
            // The brace is removed so that callers can count header tokens the same way for both
            // layouts: "MENU 7 {" and "MENU 7" with '{' below both give MENU and 7. The keyword
            // stays at index 0.
            header->removeLast();
            return true;
        }
        if (m_pos < m_lines.size() && m_lines[m_pos].tokens.size() == 1 &&
            m_lines[m_pos].tokens[0].text == QLatin1String("{") && !m_lines[m_pos].tokens[0].quoted) {
            ++m_pos;
            return true;
        }
        return Fail(line, QStringLiteral("'{' expected"));
    }

    // Needs m_pos to be within m_lines, which callers test first. The closing brace must stand
    // alone on its line; behind an entry it counts as one more token of that entry.
    bool AtBlockEnd() const
    {
        const Line& line = m_lines[m_pos];
        return line.tokens.size() == 1 && !line.tokens[0].quoted && line.tokens[0].text == QLatin1String("}");
    }

    bool ParseStringTable()
    {
        QList<Token> header;
        if (!OpenBlock(&header))
            return false;
        while (m_pos < m_lines.size() && !AtBlockEnd()) {
            // The cursor moves on before the check, while the reference stays valid because the
            // list of lines isn't changed during parsing.
            const Line& line = m_lines[m_pos++];
            int id = 0;
            if (line.tokens.size() != 2 || !ToId(line.tokens[0], &id) || !line.tokens[1].quoted)
                return Fail(line, QStringLiteral("string entry must be: <id> \"text\""));
            // A repeated id in the same text keeps the last string.
            m_strings->insert(id, line.tokens[1].text);
        }
        return CloseBlock();
    }

    // Called after an entry loop, which stops either at the closing brace or at the end of the
    // lines. So if a line is left, it is the brace and can be skipped unchecked. At the end of the
    // lines there is no line to blame, which is why the message is set without Fail.
    bool CloseBlock()
    {
        if (m_pos >= m_lines.size()) {
            m_error = QStringLiteral("end of file: '}' expected");
            return false;
        }
        ++m_pos;
        return true;
    }

    // Reads entries up to the closing brace but leaves that brace to the caller's CloseBlock.
    // ParseMenu uses it for the top level, and it calls itself for the children of a POPUP, so
    // nesting follows the braces.
    bool ParseMenuItems(QList<ResMenuItem>* items)
    {
        while (m_pos < m_lines.size() && !AtBlockEnd()) {
            // The cursor isn't moved yet, since OpenBlock needs it on the POPUP line. Each branch
            // that goes on therefore has to advance it.
            const Line& line = m_lines[m_pos];
            const QString head = line.tokens[0].text.toUpper();
            ResMenuItem item;
            if (head == QLatin1String("SEPARATOR")) {
                item.kind = ResMenuItem::Separator;
                ++m_pos;
            } else if (head == QLatin1String("POPUP")) {
                QList<Token> header;
                if (!OpenBlock(&header))
                    return false;
                if (header.size() < 2 || !header[1].quoted)
                    return Fail(line, QStringLiteral("POPUP \"text\" expected"));
                item.kind = ResMenuItem::Popup;
                item.text = header[1].text;
                // Flags follow the text: from index 2 here, after POPUP and its text, and from
                // index 3 for ITEM, which also has an id.
                if (!ReadItemFlags(line, header, 2, &item))
                    return false;
                // The children go straight into the local item, which is appended to the list only
                // once its block is closed.
                if (!ParseMenuItems(&item.children) || !CloseBlock())
                    return false;
            } else if (head == QLatin1String("ITEM")) {
                ++m_pos;
                if (line.tokens.size() < 3 || !ToId(line.tokens[1], &item.id) || !line.tokens[2].quoted)
                    return Fail(line, QStringLiteral("ITEM <id> \"text\" expected"));
                item.text = line.tokens[2].text;
                if (!ReadItemFlags(line, line.tokens, 3, &item))
                    return false;
            } else {
                return Fail(line, QStringLiteral("menu entry '%1' unknown").arg(line.tokens[0].text));
            }
            items->append(item);
        }
        return true;
    }

    // Reads flags from index from to the end of the tokens, regardless of case. None at all is
    // fine; an unknown one fails with the given line, so a misspelled flag is not passed over.
    bool ReadItemFlags(const Line& line, const QList<Token>& tokens, int from, ResMenuItem* item)
    {
        for (int i = from; i < tokens.size(); ++i) {
            const QString flag = tokens[i].text.toUpper();
            if (flag == QLatin1String("DEFAULT"))
                item->isDefault = true;
            else if (flag == QLatin1String("CHECKED"))
                item->checked = true;
            else if (flag == QLatin1String("GRAYED"))
                item->grayed = true;
            else
                return Fail(line, QStringLiteral("menu flag '%1' unknown").arg(tokens[i].text));
        }
        return true;
    }

    bool ParseMenu()
    {
        const Line& line = m_lines[m_pos];
        QList<Token> header;
        if (!OpenBlock(&header))
            return false;
        ResMenu menu;
        if (header.size() != 2 || !ToId(header[1], &menu.id))
            return Fail(line, QStringLiteral("MENU <id> expected"));
        if (!ParseMenuItems(&menu.items) || !CloseBlock())
            return false;
        // Stored only after the closing brace was found, so a half-read menu doesn't reach the
        // hash. A second menu with the same id replaces the first.
        m_menus->insert(menu.id, menu);
        return true;
    }

    bool ParseDialog()
    {
        const Line& line = m_lines[m_pos];
        QList<Token> header;
        if (!OpenBlock(&header))
            return false;
        ResDialog dialog;
        // Holds x, y, width and height in the order of the header, as the QRect constructor below
        // takes them.
        int r[4] = {};
        // Six tokens with the keyword: DIALOG 100 0 0 200 120. The size test comes first because
        // the others index into the header.
        if (header.size() != 6 || !ToId(header[1], &dialog.id) || !ToInt(header[2], &r[0]) ||
            !ToInt(header[3], &r[1]) || !ToInt(header[4], &r[2]) || !ToInt(header[5], &r[3]))
            return Fail(line, QStringLiteral("DIALOG <id> <x> <y> <width> <height> expected"));
        dialog.rect = QRect(r[0], r[1], r[2], r[3]);
        while (m_pos < m_lines.size() && !AtBlockEnd()) {
            // Every statement in a dialog takes exactly one line, so the cursor can move on at
            // once.
            const Line& l = m_lines[m_pos++];
            const QString head = l.tokens[0].text.toUpper();
            if (head == QLatin1String("CAPTION")) {
                if (l.tokens.size() != 2 || !l.tokens[1].quoted)
                    return Fail(l, QStringLiteral("CAPTION \"text\" expected"));
                dialog.caption = l.tokens[1].text;
            } else if (head == QLatin1String("FONT")) {
                if (l.tokens.size() != 3 || !ToInt(l.tokens[1], &dialog.fontPointSize) || !l.tokens[2].quoted)
                    return Fail(l, QStringLiteral("FONT <points> \"name\" expected"));
                dialog.fontName = l.tokens[2].text;
            } else if (head == QLatin1String("STYLE")) {
                // A|B arrives as one token and is split here; A | B arrives as three, and the lone
                // '|' yields nothing because empty parts are skipped. Both give A and B, and
                // several STYLE lines add up.
                for (int i = 1; i < l.tokens.size(); ++i)
                    dialog.styles.append(l.tokens[i].text.split(QLatin1Char('|'), Qt::SkipEmptyParts));
            } else {
                ResDialogControl control;
                // Keeps the keyword as written in the source; a CUSTOM control with a class name
                // replaces it below.
                control.kindName = l.tokens[0].text;
                if (!KindFromName(control.kindName, &control.kind))
                    return Fail(l, QStringLiteral("control kind '%1' unknown").arg(l.tokens[0].text));
                // Index of the id token. The text, the four numbers and the flags are found
                // relative to it, so the optional class only has to shift this one value.
                int first = 1;
                int probe = 0;
                // A second token that reads as an id means no class was given. CUSTOM Graph 12 ""
                // 0 0 50 20 makes Graph the kindName and sets first to 2; CUSTOM 12 "" 0 0 50 20
                // keeps CUSTOM and first at 1. The probe value is discarded, as the id is read
                // again further down.
                if (control.kind == ResControlKind::Custom && l.tokens.size() > 1 && !ToId(l.tokens[1], &probe)) {
                    // CUSTOM <class> <id> ...: the class names the control for its dialog.
                    if (l.tokens[1].quoted)
                        return Fail(l, QStringLiteral("CUSTOM [class] <id> expected"));
                    control.kindName = l.tokens[1].text;
                    first = 2;
                }
                int c[4] = {};
                // Id, text and four numbers make six tokens from first on, so seven are needed
                // normally and eight with a class. Testing the size first keeps the index accesses
                // after it in range.
                if (l.tokens.size() < first + 6 || !ToId(l.tokens[first], &control.id) || !l.tokens[first + 1].quoted ||
                    !ToInt(l.tokens[first + 2], &c[0]) || !ToInt(l.tokens[first + 3], &c[1]) ||
                    !ToInt(l.tokens[first + 4], &c[2]) || !ToInt(l.tokens[first + 5], &c[3]))
                    return Fail(l, QStringLiteral("control must be: <kind> <id> \"text\" <x> <y> <w> <h> [flags]"));
                control.text = l.tokens[first + 1].text;
                control.rect = QRect(c[0], c[1], c[2], c[3]);
                // What is left over are flags, split at '|' like styles. They are kept as text and
                // not checked here.
                for (int i = first + 6; i < l.tokens.size(); ++i)
                    control.flags.append(l.tokens[i].text.split(QLatin1Char('|'), Qt::SkipEmptyParts));
                dialog.controls.append(control);
            }
        }
        if (!CloseBlock())
            return false;
        m_dialogs->insert(dialog.id, dialog);
        return true;
    }

    // A reference, not a copy: the list must outlive the parser and stay unchanged, since the
    // methods hold references to its lines while they move on.
    const QList<Line>& m_lines;
    // Index of the next line to read; equal to m_lines.size() at the end of the text.
    int m_pos = 0;
    QHash<int, QString>* m_strings;
    QHash<int, ResMenu>* m_menus;
    QHash<int, ResDialog>* m_dialogs;
    QString m_error;
};

// "3009.png" and "3009-help.png" both give 3009.
bool IdFromImageName(const QString& fileName, int* id)
{
    // Only the last extension is removed, so 3009.old.png leaves "3009.old", which is no number
    // and is refused.
    QString base = QFileInfo(fileName).completeBaseName();
    const int dash = int(base.indexOf(QLatin1Char('-')));
    // A dash at the very start is not a separator, so the name isn't cut down to nothing.
    if (dash > 0)
        base.truncate(dash);
    bool ok = false;
    *id = base.toInt(&ok);
    // Decimal, unlike the ids in the text files: 0100.png has the id 100.
    return ok;
}

// Collects the undecoded bytes of the PNG files in folder by id. A folder that doesn't exist lists
// no names and so counts as having no images; a file that can't be opened ends the reading with an
// error.
bool ReadImages(const QString& folder, QHash<int, QByteArray>* images, QString* error)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        int id = 0;
        // Files whose names give no id are passed over without an error.
        if (!IdFromImageName(name, &id))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot be read").arg(file.fileName());
            return false;
        }
        // When several names give the same id, the last in name order stays: '-' sorts before '.',
        // so 3009.png replaces 3009-help.png.
        images->insert(id, file.readAll());
    }
    return true;
}

} // namespace

// Searches in order of definition, so the first control wins if an id occurs twice. Returns null
// if there is none. The pointer refers into controls and holds only as long as that list is
// unchanged.
const ResDialogControl* ResDialog::Control(int controlId) const
{
    for (const ResDialogControl& c : controls) {
        if (c.id == controlId)
            return &c;
    }
    return nullptr;
}

// Adds the resources of one text to those already in the module, where later texts replace earlier
// entries with the same id. error may be null; otherwise it gets the source name, the line and the
// reason.
bool ResourceModule::ParseText(const QString& text, const QString& sourceName, QString* error)
{
    QList<Line> lines;
    QString message;
    if (!Tokenize(text, &lines, &message)) {
        if (error)
            *error = sourceName + QStringLiteral(", ") + message;
        return false;
    }
    // Parsing fills these local hashes first, so a text with an error leaves the module as it was.
    QHash<int, QString> strings;
    QHash<int, ResMenu> menus;
    QHash<int, ResDialog> dialogs;
    Parser parser(lines, &strings, &menus, &dialogs);
    if (!parser.Run()) {
        if (error)
            *error = sourceName + QStringLiteral(", ") + parser.Error();
        return false;
    }
    const QString file = QFileInfo(sourceName).fileName();
    // A file with this prefix holds shared entries that other files may override, so a clash with
    // it is not noted as a duplicate.
    const bool common = file.startsWith(QLatin1String("00-common-"));
    // The key starts with the kind, so string 5 and menu 5 don't clash. If a.rc and then b.rc
    // define string 5, this notes "string 5 in a.rc and b.rc", and b.rc becomes the recorded
    // source.
    auto note = [&](const QString& what) {
        auto it = m_sources.constFind(what);
        if (it != m_sources.constEnd() && !it.value().startsWith(QLatin1String("00-common-")) && !common)
            m_duplicates.append(QStringLiteral("%1 in %2 and %3").arg(what, it.value(), file));
        // Must come after the check above, because it overwrites the name of the earlier file.
        m_sources.insert(what, file);
    };
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        note(QStringLiteral("string %1").arg(it.key()));
        m_strings.insert(it.key(), it.value());
    }
    for (auto it = menus.constBegin(); it != menus.constEnd(); ++it) {
        note(QStringLiteral("menu %1").arg(it.key()));
        m_menus.insert(it.key(), it.value());
    }
    for (auto it = dialogs.constBegin(); it != dialogs.constEnd(); ++it) {
        note(QStringLiteral("dialog %1").arg(it.key()));
        m_dialogs.insert(it.key(), it.value());
    }
    return true;
}

// Builds the module from the *.rc texts in root and the images in its bitmaps and icons folders.
// Returns null on the first failure, so a caller doesn't get a partly loaded module; a root
// without any of these files gives an empty one. The result is const, which keeps ParseText from
// changing it afterwards.
std::shared_ptr<const ResourceModule> ResourceModule::Load(const QString& root, const QString& language, QString* error)
{
    auto module = std::make_shared<ResourceModule>();
    module->m_root = root;
    module->m_language = language;
    // Passed to ReadImages, which writes its error without a null test, whereas the caller's error
    // pointer may be null.
    QString message;
    QDir dir(root);
    if (!dir.exists()) {
        if (error)
            *error = QStringLiteral("%1: no resources there").arg(root);
        return nullptr;
    }
    // Sorted so that the merge order of several text files is the same everywhere.
    const QStringList texts = dir.entryList({QStringLiteral("*.rc")}, QDir::Files, QDir::Name);
    for (const QString& name : texts) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: cannot be read").arg(file.fileName());
            return nullptr;
        }
        // ParseText has already put the full file path and the line into error, so nothing is
        // added here.
        if (!module->ParseText(QString::fromUtf8(file.readAll()), file.fileName(), error))
            return nullptr;
    }
    if (!ReadImages(dir.filePath(QStringLiteral("bitmaps")), &module->m_bitmaps, &message) ||
        !ReadImages(dir.filePath(QStringLiteral("icons")), &module->m_icons, &message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return module;
}

// Null for an unknown id. The pointer refers into the module's hash, so the caller must keep the
// module alive while using it.
const ResMenu* ResourceModule::Menu(int id) const
{
    auto it = m_menus.constFind(id);
    return it == m_menus.constEnd() ? nullptr : &it.value();
}

// The same terms as for Menu: null if unknown, and valid only while the module lives.
const ResDialog* ResourceModule::Dialog(int id) const
{
    auto it = m_dialogs.constFind(id);
    return it == m_dialogs.constEnd() ? nullptr : &it.value();
}

// Decodes anew on each call, so keep the image if it is needed often. An unknown id gives empty
// bytes and with them a null QImage, as do bytes that can't be decoded; test with isNull().
QImage ResourceModule::Bitmap(int id) const
{
    return QImage::fromData(m_bitmaps.value(id), "PNG");
}

// Works like Bitmap but on the icons folder's images, so the same id can stand for a bitmap and an
// icon.
QImage ResourceModule::Icon(int id) const
{
    return QImage::fromData(m_icons.value(id), "PNG");
}
