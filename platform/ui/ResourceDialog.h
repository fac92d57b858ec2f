// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QEvent>
#include <QList>

#include "platform/resources/ResourceModule.h"

class DataExchange;
class QAbstractButton;
class QButtonGroup;

// Command ids of the standard dialog buttons.
enum StandardDialogId : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
    IDHELP = 9
};

// A dialog built from its template in the resource module in force: every
// control of the template is made, placed by converting dialog units to
// pixels from the dialog font as Windows does, and named after its resource
// id (objectName "1001"; find it with Item(IDC_...), the name that the
// program's "<Program>ResourceIds.h" gives the id).
//
// Behaviour shared by every dialog of the programs:
// - OnInitDialog runs once, just before the dialog first shows; the default
//   writes the members into the controls (UpdateData(false)).
// - Button 1 runs OnOK (read the controls back with checks, then close with
//   IDOK), button 2 and Escape and the window's close button run OnCancel,
//   the Help button (9 unless SetHelpButton names another) and F1 run
//   OnHelp; every other button runs OnCommand(id).
// - Enter clicks the focused push button, else the template's default push
//   button (DEFPUSHBUTTON; no other button becomes the default), else runs
//   OnOK (SetEnterIsOk(false) makes Enter do nothing there).
// - Buttons 1, 2 and 9 show the bitmaps IDB_OK, IDB_CANCEL and IDB_HELP
//   (the platform's part of every module, "CommonResourceIds.h") when the
//   module has them; any push button takes another with the flag BITMAP:<id>.
// - Group boxes show a bold copy of the dialog font (CPZFont) without making
//   anything else bold.
// - The template's STYLE RESIZE makes the dialog resizable (never smaller
//   than created); otherwise its size is fixed.
// - DoModal returns IDOK, IDCANCEL or the value given to EndDialog.
// - A page of a tabbed view is a ResourceDialog made a child widget
//   (setWindowFlags(Qt::Widget)); it leaves Enter, Escape and F1 to its window.
class ResourceDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit ResourceDialog(int templateId, QWidget* parent = nullptr);
    // For a template made in code (tests, generated dialogs).
    explicit ResourceDialog(const ResDialog& dialogTemplate, QWidget* parent = nullptr);
    ~ResourceDialog() override;

    int DialogId() const { return m_template.id; }
    const ResDialog& Template() const { return m_template; }
    bool TemplateFound() const { return m_templateFound; }

    int DoModal();
    void EndDialog(int result);

    // The control with that resource id (GetDlgItem), null when there is none.
    QWidget* Item(int id) const;
    template <typename T> T* Item(int id) const { return qobject_cast<T*>(Item(id)); }
    static int ControlId(const QWidget* control);

    // Puts a control of our own in place of a template control (as
    // subclassing a control does): it takes the place, id, text, font,
    // visibility, enabled state and tab position; the template's control is
    // deleted. The control then receives an event of SubclassedEventType()
    // (where a control initialises itself from the template, as
    // PreSubclassWindow). Returns the new control.
    template <typename T> T* SubclassItem(int id, T* control)
    {
        ReplaceItem(id, control);
        return control;
    }
    void ReplaceItem(int id, QWidget* control);
    static QEvent::Type SubclassedEventType();

    // Dialog units to pixels from this dialog's font.
    QRect MapDialogRect(const QRect& dialogUnits) const;
    // Average character width and height of a font as Windows measures them.
    static QSize DialogBaseUnits(const QFont& font);
    // The font a template names, as it resolves here.
    static QFont TemplateFont(const ResDialog& dialogTemplate);
    // The font of the programs' dialogs (their templates' "MS Shell Dlg", 8
    // points), for the windows around them (the main window's menu bar).
    static QFont DialogFont();

    // Moves values between the members and the controls through
    // DoDataExchange. Reading back (true) runs every check; on the first
    // failure the message is shown, the focus goes to that control and no
    // member is written. Returns false when a check failed.
    bool UpdateData(bool saveAndValidate = true);

    void SetEnterIsOk(bool on) { m_enterIsOk = on; }
    void SetEscapeIsCancel(bool on) { m_escapeIsCancel = on; }

    // The help of all dialogs: called with the dialog's help context (its id
    // unless SetHelpContext names another) by the Help button and by F1 in
    // every dialog.
    using HelpHook = std::function<void(int contextId)>;
    static void SetHelpHook(HelpHook hook);
    // The id of this dialog's Help button, where its template does not use 9.
    void SetHelpButton(int id) { m_helpButtonId = id; }
    // The help context the Help button and F1 open.
    void SetHelpContext(int contextId) { m_helpContext = contextId; }

    // The radio buttons of the group that starts with firstId, in order.
    QList<QAbstractButton*> RadioGroup(int firstId) const;

    // OnInitDialog before the first show; Escape and the close button run
    // OnCancel (a page inside a window ignores reject()).
    void setVisible(bool visible) override;
    void reject() override;

  protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnHelp();
    // A button other than OK, Cancel and Help was clicked.
    virtual void OnCommand(int id);

    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Build();
    QWidget* CreateControl(const ResDialogControl& control, QWidget* previous);
    void ConnectButton(QAbstractButton* button, int id);

    ResDialog m_template;
    bool m_templateFound = false;
    bool m_initialized = false;
    bool m_enterIsOk = true;
    bool m_escapeIsCancel = true;
    int m_helpButtonId = IDHELP;
    std::optional<int> m_helpContext;
    QSize m_baseUnits;
    QList<QButtonGroup*> m_radioGroups;
};
