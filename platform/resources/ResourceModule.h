// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One program's resources in one language, looked up by numeric id as on
// Windows: the string table, menus, dialog templates, bitmaps and icons.
//
// A module lives in Qt's resource file system under a root folder (the English
// module is compiled into the program, the French one is a binary .rcc file
// registered at run time). Everything is read into memory when the module
// loads, so a loaded module stays valid after its .rcc is unregistered and can
// be read from any thread.
//
// Layout below the root (made by orvela_add_resources from plain sources):
//   *.rc          text resources (STRINGTABLE, MENU, DIALOG blocks); several
//                 files merge, so each piece of a program keeps its own texts
//   bitmaps/<id>.png, icons/<id>.png   images by id
//
// Text resource syntax (commas are optional separators, "//" and "#" start a
// comment, strings take the escapes \n \t \\ \"):
//   STRINGTABLE {
//     1001 "January"
//   }
//   MENU 109 {
//     POPUP "&File" {
//       ITEM 32771 "&Open\tCtrl+O" DEFAULT
//       SEPARATOR
//     }
//   }
//   DIALOG 130 0 0 300 200 {        // id, x, y, width, height in dialog units
//     CAPTION "Settings"
//     FONT 8 "MS Shell Dlg"
//     STYLE NOHELP                  // dialog flags, free words
//     EDIT 1001 "" 7 7 100 14 NUMBER // kind, id, text, x, y, w, h, flags...
//   }
// Where an id is defined (string table entry, MENU, ITEM, DIALOG, control) it
// may be written NAME=number, e.g. EDIT IDC_MINUTES=2033 ...: the build makes
// the names into the program's <Program>ResourceIds.h; here only the number
// counts.

enum class ResControlKind
{
    LText,
    RText,
    CText,
    Edit,
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,
    ListBox,
    ListView,
    TreeView,
    Slider,
    UpDown,
    Progress,
    Picture,
    HyperLink,
    ColorButton,
    MenuButton,
    TimePicker,
    Tab,
    Custom,
};

struct ResMenuItem
{
    enum Kind
    {
        Item,
        Separator,
        Popup
    };
    Kind kind = Item;
    int id = 0;   // command id of an item
    QString text; // shown text; a shortcut text follows a tab
    bool isDefault = false;
    bool checked = false;
    bool grayed = false;
    QList<ResMenuItem> children; // items of a popup
};

struct ResMenu
{
    int id = 0;
    QList<ResMenuItem> items;
};

struct ResDialogControl
{
    ResControlKind kind = ResControlKind::Custom;
    QString kindName; // the word written in the source (the class name of a custom control, if given)
    int id = -1;      // -1 for static texts that no code reads
    QString text;
    QRect rect; // x, y, width, height in dialog units
    QStringList flags;
    bool HasFlag(const QString& flag) const { return flags.contains(flag, Qt::CaseInsensitive); }
};

struct ResDialog
{
    int id = 0;
    QString caption;
    QRect rect; // dialog units
    int fontPointSize = 8;
    QString fontName = QStringLiteral("MS Shell Dlg");
    QStringList styles;
    QList<ResDialogControl> controls;
    bool HasStyle(const QString& style) const { return styles.contains(style, Qt::CaseInsensitive); }
    const ResDialogControl* Control(int controlId) const;
};

class ResourceModule
{
  public:
    // Loads the module found under a resource-system root such as
    // ":/orvela-res/Orvela/en". Returns null and sets *error (file and line)
    // when the root holds no resources or a text resource does not parse.
    static std::shared_ptr<const ResourceModule> Load(const QString& root, const QString& language,
                                                      QString* error = nullptr);

    // Parses text resources into this module; entries with the same id
    // replace earlier ones. Returns false with a message naming the line.
    bool ParseText(const QString& text, const QString& sourceName, QString* error);

    QString Root() const { return m_root; }
    QString Language() const { return m_language; }

    bool HasString(int id) const { return m_strings.contains(id); }
    QString String(int id) const { return m_strings.value(id); }
    const ResMenu* Menu(int id) const;
    const ResDialog* Dialog(int id) const;
    // Decoded images; a null image when the id is not in the module.
    QImage Bitmap(int id) const;
    QImage Icon(int id) const;
    bool HasBitmap(int id) const { return m_bitmaps.contains(id); }
    bool HasIcon(int id) const { return m_icons.contains(id); }

    // Entries that one text file defined and a later file of the same module
    // defined again ("string 5036 in frame.rc and dialogs.rc"); the later one
    // is in force. The class library's own texts may be replaced freely.
    QStringList Duplicates() const { return m_duplicates; }

    QList<int> StringIds() const { return m_strings.keys(); }
    QList<int> MenuIds() const { return m_menus.keys(); }
    QList<int> DialogIds() const { return m_dialogs.keys(); }

  private:
    QString m_root;
    QString m_language;
    QHash<int, QString> m_strings;
    QHash<int, ResMenu> m_menus;
    QHash<int, ResDialog> m_dialogs;
    QHash<int, QByteArray> m_bitmaps; // encoded PNG bytes
    QHash<int, QByteArray> m_icons;
    QHash<QString, QString> m_sources; // "string 5036" -> file that defined it
    QStringList m_duplicates;
};
