// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ResourceDialog.h"

#include <cmath>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QTreeWidget>

#include "CommonResourceIds.h"
#include "platform/resources/Resources.h"
#include "platform/ui/AccessibleComboBox.h"
#include "platform/ui/ClickSlider.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MenuButton.h"
#include "platform/ui/PreviewPicture.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/ResImages.h"
#include "platform/ui/UpDownControl.h"

namespace {

ResourceDialog::HelpHook& TheHelpHook()
{
    static ResourceDialog::HelpHook hook;
    return hook;
}

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// A flag written NAME:value, e.g. BITMAP:3015; -1 when absent.
int FlagValue(const ResDialogControl& control, const QString& name)
{
    for (const QString& flag : control.flags) {
        if (flag.startsWith(name + QLatin1Char(':'), Qt::CaseInsensitive)) {
            bool ok = false;
            const int value = flag.mid(name.size() + 1).toInt(&ok);
            if (ok)
                return value;
        }
    }
    return -1;
}

// A '&' that marks no mnemonic is shown once.
QString WithoutMnemonic(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out.append(text[i]);
    }
    return out;
}

constexpr const char* kIdProperty = "orvelaControlId";

// A check box or radio button shows its text on one line: a MULTILINE one
// gets its lines broken at word boundaries to the width beside its mark, as
// the system's multi-line buttons wrap. Line ends already in the text stay.
QString WrapButtonText(const QAbstractButton* button, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    const QStyle* style = button->style();
    const int mark =
        style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, button) +
        style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option,
                           button);
    const int room = button->width() - mark;
    if (room <= 0)
        return text;
    const QFontMetrics metrics(button->font());
    // Measured as shown: a single '&' marks the mnemonic and takes no room.
    const auto width = [&metrics](const QString& words) { return metrics.horizontalAdvance(WithoutMnemonic(words)); };
    QStringList lines;
    for (const QString& given : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && width(longer) > room) {
                lines.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

bool IsTextKind(ResControlKind kind)
{
    return kind == ResControlKind::LText || kind == ResControlKind::RText || kind == ResControlKind::CText;
}

// A label as assistive technology reads it: without the mnemonic marks of a
// label that has them, without the closing colon.
QString LabelName(const QLabel* label, bool mnemonic)
{
    QString name = mnemonic ? WithoutMnemonic(label->text()) : label->text();
    name = name.simplified();
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}

// The name that assistive technology reads for a control the user can reach
// with the keyboard. A control that shows a text of its own (a button, a
// check box) is read by that text. Any other takes, in this order: the
// string its template names with NAME:<id> or TIP:<id> (TIP also shows it as
// the tooltip, for a button that shows only a picture); the static text just
// before it in the template (its label, as a screen reader finds it on
// Windows); the group box just before it. previousLabel and previousGroup
// are the template's control just before this one when it is of that kind.
void NameForAssistiveTechnology(QWidget* widget, const ResDialogControl& control, const QLabel* previousLabel,
                                const QGroupBox* previousGroup)
{
    const int tip = FlagValue(control, QStringLiteral("TIP"));
    if (tip >= 0)
        widget->setToolTip(LoadResString(tip));
    if (widget->focusPolicy() == Qt::NoFocus)
        return;
    const int nameId = FlagValue(control, QStringLiteral("NAME"));
    QString name;
    if (nameId >= 0) {
        name = LoadResString(nameId);
    } else if (tip >= 0) {
        name = LoadResString(tip);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
        return;
    } else if (previousLabel) {
        name = LabelName(previousLabel, previousLabel->buddy() == widget);
    } else if (previousGroup) {
        name = WithoutMnemonic(previousGroup->title()).simplified();
    }
    if (name.isEmpty())
        return;
    widget->setAccessibleName(name);
    // A tree shows no header, yet Qt offers a screen reader its column, named
    // by the model's header text or else by the column's number ("1"): the
    // tree's own name stands for its single column.
    if (auto* tree = qobject_cast<QTreeWidget*>(widget); tree && tree->isHeaderHidden() && tree->columnCount() == 1)
        tree->setHeaderLabel(name);
    // The list that drops down and the edit of an editable drop-down list
    // are parts of the same control.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->view()->setAccessibleName(name);
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
}

} // namespace

ResourceDialog::ResourceDialog(int templateId, QWidget* parent) : QDialog(parent)
{
    const std::optional<ResDialog> found = LoadResDialog(templateId);
    m_templateFound = found.has_value();
    if (found)
        m_template = *found;
    else
        m_template.id = templateId;
    Build();
}

ResourceDialog::ResourceDialog(const ResDialog& dialogTemplate, QWidget* parent)
    : QDialog(parent), m_template(dialogTemplate), m_templateFound(true)
{
    Build();
}

ResourceDialog::~ResourceDialog() = default;

QFont ResourceDialog::TemplateFont(const ResDialog& dialogTemplate)
{
    QString family = dialogTemplate.fontName;
    // The Windows dialog fonts resolve to the metric twin of Arial.
    static const char* const kShellFonts[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif",
                                              "Tahoma",       "Segoe UI",       "Arial"};
    for (const char* shell : kShellFonts) {
        if (family.compare(QLatin1String(shell), Qt::CaseInsensitive) == 0)
            family = QStringLiteral("Liberation Sans");
    }
    QFont font(family);
    font.setPointSize(dialogTemplate.fontPointSize > 0 ? dialogTemplate.fontPointSize : 8);
    return font;
}

QFont ResourceDialog::DialogFont()
{
    ResDialog dialogTemplate;
    dialogTemplate.fontName = QStringLiteral("MS Shell Dlg");
    dialogTemplate.fontPointSize = 8;
    return TemplateFont(dialogTemplate);
}

QSize ResourceDialog::DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The height a line of text takes, rounded up as the system's font
    // height is (a fraction cut off would make a text of one line, 8 units
    // high, a pixel shorter than its own letters).
    const int height = int(std::ceil(QFontMetricsF(font).height()));
    return QSize((width / 26 + 1) / 2, std::max(height, metrics.height()));
}

QRect ResourceDialog::MapDialogRect(const QRect& du) const
{
    const int left = MulDiv(du.x(), m_baseUnits.width(), 4);
    const int top = MulDiv(du.y(), m_baseUnits.height(), 8);
    const int right = MulDiv(du.x() + du.width(), m_baseUnits.width(), 4);
    const int bottom = MulDiv(du.y() + du.height(), m_baseUnits.height(), 8);
    return QRect(left, top, right - left, bottom - top);
}

void ResourceDialog::Build()
{
    setObjectName(QString::number(m_template.id));
    const QFont font = TemplateFont(m_template);
    setFont(font);
    m_baseUnits = DialogBaseUnits(font);
    setWindowTitle(m_template.caption);
    // No "?" button in the title bar: help comes from the Help button and F1.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    QFont bold = font;
    bold.setWeight(QFont::Bold);

    // Drop-down lists are read by their label, not by their value.
    AccessibleComboBox::Install();

    QWidget* previous = nullptr;
    QButtonGroup* radioGroup = nullptr;
    QList<QWidget*> lowered;
    // A text's mnemonic (&Seconds) moves the focus to the next control that
    // takes it, as on Windows.
    QLabel* waitingLabel = nullptr;
    for (qsizetype index = 0; index < m_template.controls.size(); ++index) {
        const ResDialogControl& control = m_template.controls[index];
        QWidget* widget = CreateControl(control, previous);
        if (waitingLabel && widget->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(widget)) {
            waitingLabel->setBuddy(widget);
            waitingLabel = nullptr;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const bool mnemonic = label->text().remove(QLatin1String("&&")).contains(QLatin1Char('&'));
            if (control.HasFlag(QStringLiteral("NOPREFIX")) || !IsTextKind(control.kind)) {
                // Shown as written.
            } else if (mnemonic) {
                if (waitingLabel)
                    waitingLabel->setText(WithoutMnemonic(waitingLabel->text()));
                waitingLabel = label;
            } else {
                label->setText(WithoutMnemonic(label->text()));
            }
        }
        const ResDialogControl* before = index > 0 ? &m_template.controls[index - 1] : nullptr;
        NameForAssistiveTechnology(
            widget, control, before && IsTextKind(before->kind) ? qobject_cast<QLabel*>(previous) : nullptr,
            before && before->kind == ResControlKind::GroupBox ? qobject_cast<QGroupBox*>(previous) : nullptr);
        widget->setObjectName(QString::number(control.id));
        widget->setProperty(kIdProperty, control.id);
        QRect pixels = MapDialogRect(control.rect);
        if (control.kind == ResControlKind::ComboBox) {
            // A combo's template height includes its drop-down list.
            pixels.setHeight(widget->sizeHint().height());
        }
        widget->setGeometry(pixels);
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) &&
            (control.HasFlag(QStringLiteral("MULTILINE")) || button->text().contains(QLatin1Char('\n'))))
            button->setText(WrapButtonText(button, button->text()));
        if (control.HasFlag(QStringLiteral("DISABLED")))
            widget->setEnabled(false);
        if (control.HasFlag(QStringLiteral("HIDDEN")))
            widget->setVisible(false);

        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (!radioGroup || control.HasFlag(QStringLiteral("GROUP"))) {
                radioGroup = new QButtonGroup(this);
                m_radioGroups.append(radioGroup);
            }
            radioGroup->addButton(radio);
        } else {
            radioGroup = nullptr;
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            // CPZFont: the group boxes' titles in a bold copy of the dialog
            // font. The controls "inside" are siblings, so they stay normal.
            group->setFont(bold);
            lowered.append(group);
        }
        if (qobject_cast<QTabBar*>(widget))
            lowered.append(widget);
        previous = widget;
    }
    if (waitingLabel)
        waitingLabel->setText(WithoutMnemonic(waitingLabel->text()));
    // Frames drawn behind the controls they surround, and never catching
    // their clicks.
    for (QWidget* widget : lowered)
        widget->lower();

    const QSize size = MapDialogRect(QRect(QPoint(0, 0), m_template.rect.size())).size();
    if (m_template.HasStyle(QStringLiteral("RESIZE"))) {
        resize(size);
        setMinimumSize(size);
        setSizeGripEnabled(true);
    } else {
        setFixedSize(size);
    }
}

QWidget* ResourceDialog::CreateControl(const ResDialogControl& control, QWidget* previous)
{
    const QString& text = control.text;
    switch (control.kind) {
    case ResControlKind::LText:
    case ResControlKind::RText:
    case ResControlKind::CText: {
        auto* label = new QLabel(this);
        Qt::Alignment align = control.kind == ResControlKind::LText   ? Qt::AlignLeft
                              : control.kind == ResControlKind::RText ? Qt::AlignRight
                                                                      : Qt::AlignHCenter;
        if (control.HasFlag(QStringLiteral("CENTERIMAGE")))
            align |= Qt::AlignVCenter;
        else
            align |= Qt::AlignTop;
        label->setAlignment(align);
        label->setWordWrap(!control.HasFlag(QStringLiteral("NOWRAP")));
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        if (control.HasFlag(QStringLiteral("SUNKEN")) || control.HasFlag(QStringLiteral("BORDER")))
            label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return label;
    }
    case ResControlKind::Edit: {
        if (control.HasFlag(QStringLiteral("MULTILINE"))) {
            auto* edit = new QPlainTextEdit(this);
            edit->setPlainText(text);
            edit->setReadOnly(control.HasFlag(QStringLiteral("READONLY")));
            edit->setTabChangesFocus(true);
            if (!control.HasFlag(QStringLiteral("WORDWRAP")))
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            return edit;
        }
        auto* edit = new QLineEdit(text, this);
        edit->setReadOnly(control.HasFlag(QStringLiteral("READONLY")));
        if (control.HasFlag(QStringLiteral("PASSWORD")))
            edit->setEchoMode(QLineEdit::Password);
        if (control.HasFlag(QStringLiteral("NUMBER"))) {
            // Digits only, as a number edit takes them; the range is checked
            // by the data exchange.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        if (control.HasFlag(QStringLiteral("RIGHT")))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    case ResControlKind::PushButton:
    case ResControlKind::DefPushButton:
    case ResControlKind::MenuButton:
    case ResControlKind::ColorButton: {
        QPushButton* button = nullptr;
        if (control.kind == ResControlKind::MenuButton)
            button = new MenuButton(this);
        else if (control.kind == ResControlKind::ColorButton)
            button = new ColorButton(this);
        else
            button = new QPushButton(this);
        if (control.kind != ResControlKind::ColorButton)
            button->setText(text);
        // Only the template's default push button takes Enter from the
        // dialog's other controls; a focused push button takes it through
        // keyPressEvent. Qt's auto-default would otherwise make the first
        // push button (a "Settings..." that starts a program) the default of
        // a dialog whose template names none.
        button->setAutoDefault(false);
        if (control.kind == ResControlKind::DefPushButton)
            button->setDefault(true);
        int bitmap = FlagValue(control, QStringLiteral("BITMAP"));
        const bool plain = control.kind == ResControlKind::PushButton || control.kind == ResControlKind::DefPushButton;
        if (bitmap < 0 && plain) {
            if (control.id == IDOK)
                bitmap = IDB_OK;
            else if (control.id == IDCANCEL)
                bitmap = IDB_CANCEL;
            else if (control.id == IDHELP)
                bitmap = IDB_HELP;
        }
        if (bitmap >= 0) {
            const QPixmap image = LoadMaskedBitmap(bitmap);
            if (!image.isNull()) {
                button->setIcon(QIcon(image));
                button->setIconSize(image.size());
            }
        }
        if (control.kind != ResControlKind::MenuButton && control.kind != ResControlKind::ColorButton)
            ConnectButton(button, control.id);
        return button;
    }
    case ResControlKind::CheckBox: {
        auto* box = new QCheckBox(text, this);
        box->setTristate(control.HasFlag(QStringLiteral("3STATE")));
        return box;
    }
    case ResControlKind::RadioButton:
        return new QRadioButton(text, this);
    case ResControlKind::GroupBox: {
        auto* group = new QGroupBox(text, this);
        group->setFocusPolicy(Qt::NoFocus);
        return group;
    }
    case ResControlKind::ComboBox: {
        auto* combo = new QComboBox(this);
        combo->setEditable(control.HasFlag(QStringLiteral("DROPDOWN")));
        combo->setProperty("orvelaSorted", control.HasFlag(QStringLiteral("SORT")));
        return combo;
    }
    case ResControlKind::ListBox: {
        auto* list = new QListWidget(this);
        list->setProperty("orvelaSorted", control.HasFlag(QStringLiteral("SORT")));
        return list;
    }
    case ResControlKind::ListView: {
        auto* list = new ReportListView(this);
        list->SetCheckBoxes(control.HasFlag(QStringLiteral("CHECKBOXES")));
        if (control.HasFlag(QStringLiteral("SINGLESEL")))
            list->setSelectionMode(QAbstractItemView::SingleSelection);
        else
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (control.HasFlag(QStringLiteral("NOCOLUMNHEADER")))
            list->setHeaderHidden(true);
        return list;
    }
    case ResControlKind::TreeView: {
        auto* tree = new QTreeWidget(this);
        tree->setHeaderHidden(true);
        return tree;
    }
    case ResControlKind::Slider:
        return new ClickSlider(control.HasFlag(QStringLiteral("VERT")) ? Qt::Vertical : Qt::Horizontal, this);
    case ResControlKind::UpDown: {
        auto* upDown = new UpDownControl(this);
        if (control.HasFlag(QStringLiteral("AUTOBUDDY"))) {
            if (auto* buddy = qobject_cast<QLineEdit*>(previous))
                upDown->SetBuddy(buddy);
        }
        return upDown;
    }
    case ResControlKind::Progress: {
        auto* bar = new QProgressBar(this);
        bar->setTextVisible(false);
        return bar;
    }
    case ResControlKind::Picture: {
        auto* picture = new PreviewPicture(this);
        picture->SetCentered(control.HasFlag(QStringLiteral("CENTERIMAGE")));
        picture->SetFramed(control.HasFlag(QStringLiteral("SUNKEN")) || control.HasFlag(QStringLiteral("BORDER")));
        bool ok = false;
        const int image = text.toInt(&ok);
        if (ok && control.HasFlag(QStringLiteral("ICON")))
            picture->SetPicture(LoadIconResource(image).pixmap(32, 32));
        else if (ok && control.HasFlag(QStringLiteral("BITMAP")))
            picture->SetPicture(LoadMaskedBitmap(image));
        return picture;
    }
    case ResControlKind::HyperLink: {
        // Stands in until the owner puts its link control in place.
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ResControlKind::TimePicker: {
        auto* time = new QTimeEdit(this);
        time->setDisplayFormat(QStringLiteral("H:mm AP"));
        return time;
    }
    case ResControlKind::Tab:
        return new QTabBar(this);
    case ResControlKind::Custom: {
        auto* frame = new QFrame(this);
        if (control.HasFlag(QStringLiteral("BORDER")) || control.HasFlag(QStringLiteral("SUNKEN")))
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return frame;
    }
    }
    return new QWidget(this);
}

void ResourceDialog::ConnectButton(QAbstractButton* button, int id)
{
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
        else if (id == IDHELP || id == m_helpButtonId)
            OnHelp();
        else
            OnCommand(id);
    });
}

QWidget* ResourceDialog::Item(int id) const
{
    const QString name = QString::number(id);
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->objectName() == name && widget->property(kIdProperty).isValid())
            return widget;
    }
    return nullptr;
}

int ResourceDialog::ControlId(const QWidget* control)
{
    if (!control)
        return 0;
    const QVariant id = control->property(kIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

void ResourceDialog::ReplaceItem(int id, QWidget* control)
{
    QWidget* old = Item(id);
    control->setParent(this);
    control->setObjectName(QString::number(id));
    control->setProperty(kIdProperty, id);
    if (!old) {
        QEvent subclassed(SubclassedEventType());
        QCoreApplication::sendEvent(control, &subclassed);
        return;
    }
    control->setGeometry(old->geometry());
    control->setEnabled(old->isEnabled());
    control->setVisible(!old->isHidden());
    control->setFont(old->font());
    if (auto* label = qobject_cast<QLabel*>(old)) {
        if (auto* target = qobject_cast<QLabel*>(control)) {
            target->setText(label->text());
            target->setAlignment(label->alignment());
        }
    }
    // The name and tooltip the template gave go with the place.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(old->accessibleName());
    if (control->toolTip().isEmpty())
        control->setToolTip(old->toolTip());
    control->stackUnder(old);
    QWidget::setTabOrder(old, control);
    old->setParent(nullptr);
    delete old;
    QEvent subclassed(SubclassedEventType());
    QCoreApplication::sendEvent(control, &subclassed);
}

QEvent::Type ResourceDialog::SubclassedEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QList<QAbstractButton*> ResourceDialog::RadioGroup(int firstId) const
{
    QWidget* first = Item(firstId);
    for (QButtonGroup* group : m_radioGroups) {
        const QList<QAbstractButton*> buttons = group->buttons();
        if (!buttons.isEmpty() && buttons.first() == first)
            return buttons;
    }
    return {};
}

int ResourceDialog::DoModal()
{
    return exec();
}

void ResourceDialog::EndDialog(int result)
{
    done(result);
}

bool ResourceDialog::UpdateData(bool saveAndValidate)
{
    DataExchange dx(this, saveAndValidate);
    DoDataExchange(dx);
    if (dx.Failed())
        return false;
    dx.Commit();
    return true;
}

void ResourceDialog::SetHelpHook(HelpHook hook)
{
    TheHelpHook() = std::move(hook);
}

bool ResourceDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void ResourceDialog::DoDataExchange(DataExchange&) {}

void ResourceDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void ResourceDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void ResourceDialog::OnHelp()
{
    if (TheHelpHook())
        TheHelpHook()(m_helpContext.value_or(m_template.id));
}

void ResourceDialog::OnCommand(int) {}

void ResourceDialog::setVisible(bool visible)
{
    if (visible && !m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void ResourceDialog::reject()
{
    if (isWindow())
        OnCancel();
}

void ResourceDialog::keyPressEvent(QKeyEvent* event)
{
    // A page inside another window leaves Enter, Escape and F1 to that window.
    if (!isWindow()) {
        // QWidget's handler passes the key on to the window around the page;
        // QDialog's would take Enter and Escape itself.
        QWidget::keyPressEvent(event); // NOLINT(bugprone-parent-virtual-call)
        return;
    }
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_escapeIsCancel)
            OnCancel();
        return;
    case Qt::Key_F1:
        // Every dialog has help: its own page, else the start page.
        OnHelp();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            if (button->isEnabled())
                button->click();
            return;
        }
        for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->isDefault() && button->isVisible()) {
                if (button->isEnabled())
                    button->click();
                return;
            }
        }
        if (m_enterIsOk)
            OnOK();
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}
