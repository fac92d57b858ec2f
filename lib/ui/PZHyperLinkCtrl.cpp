// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZHyperLinkCtrl.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

#include "platform/ui/ResourceDialog.h"

namespace {

// A link as assistive technology sees it: the link role, its text as name,
// the address as description, and following it as its press action.
class AccessibleHyperLink : public QAccessibleWidget
{
  public:
    explicit AccessibleHyperLink(CPZHyperLinkCtrl* link) : QAccessibleWidget(link, QAccessible::Link) {}

    // An accessible name set on the widget wins over the link's own text; the address serves as
    // both description and value.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? Link()->text() : name;
        }
        if (t == QAccessible::Description || t == QAccessible::Value)
            return Link()->GetURL();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        state.traversed = Link()->GetVisited();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through Follow, so the visited state, the colour and the signal come out as for a
    // click.
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            Link()->Follow();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    CPZHyperLinkCtrl* Link() const { return static_cast<CPZHyperLinkCtrl*>(widget()); }
};

// Null for other classes lets Qt try its remaining factories; the name match is what makes the
// cast valid.
QAccessibleInterface* HyperLinkFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CPZHyperLinkCtrl"))
        return new AccessibleHyperLink(static_cast<CPZHyperLinkCtrl*>(object));
    return nullptr;
}

} // namespace

CPZHyperLinkCtrl::CPZHyperLinkCtrl(QWidget* parent) : QLabel(parent)
{
    // A static initialiser runs once, so the factory is installed with the first link and not
    // again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(HyperLinkFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Reached with Tab, as any control the user can act on.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // Markup in the text is shown literally, which keeps the drawn text the same as the string
    // measured for hit testing.
    setTextFormat(Qt::PlainText);
    InitControl();
}

CPZHyperLinkCtrl* CPZHyperLinkCtrl::Bind(ResourceDialog* dialog, int id)
{
    if (!dialog->Item(id))
        return nullptr;
    return dialog->SubclassItem(id, new CPZHyperLinkCtrl(dialog));
}

bool CPZHyperLinkCtrl::event(QEvent* event)
{
    // Put in place of a template text: initialise from it.
    if (event->type() == ResourceDialog::SubclassedEventType()) {
        // The constructor ran InitControl before there was any text; this second run can take the
        // address from it.
        InitControl();
        return true;
    }
    return QLabel::event(event);
}

void CPZHyperLinkCtrl::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A font given from outside (the template's) keeps the link's underline.
    if (event->type() == QEvent::FontChange && font().underline() != m_underline) {
        // setFont raises FontChange again; that nested call finds the underline already matching
        // and stops there.
        QFont f = font();
        f.setUnderline(m_underline);
        setFont(f);
    }
}

bool CPZHyperLinkCtrl::InitControl()
{
    // An address set earlier is kept, and passing m_origin keeps the origin too.
    if (m_url.isEmpty() && !text().isEmpty())
        SetURL(text(), m_origin);
    SetUnderline(m_underline);
    ApplyColor();
    return true;
}

// Each call replaces the origin as well, so leaving it out returns the link to UrlOrigin::Outside.
// The visited state is not touched.
void CPZHyperLinkCtrl::SetURL(const QString& url, UrlOrigin origin)
{
    m_url = url;
    m_origin = origin;
    setToolTip(url);
}

void CPZHyperLinkCtrl::SetColors(const QColor& link, const QColor& visited, const QColor& hover)
{
    m_linkColor = link;
    m_visitedColor = visited;
    m_hoverColor = hover;
    ApplyColor();
}

void CPZHyperLinkCtrl::SetVisited(bool visited)
{
    m_visited = visited;
    ApplyColor();
}

void CPZHyperLinkCtrl::SetUnderline(bool underline)
{
    // Stored before setFont, because changeEvent compares the new font with m_underline and would
    // put the old underline back.
    m_underline = underline;
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

QColor CPZHyperLinkCtrl::CurrentColor() const
{
    // Hovering wins over visited, so a visited link also changes colour under the mouse.
    if (m_mouseOver)
        return m_hoverColor;
    return m_visited ? m_visitedColor : m_linkColor;
}

void CPZHyperLinkCtrl::ApplyColor()
{
    if (!m_textControl)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, CurrentColor());
    setPalette(p);
    update();
}

bool CPZHyperLinkCtrl::GotoURL(const QString& url)
{
    // Strict parsing rejects a malformed address instead of repairing it. Text such as
    // docs/index.html parses but has no scheme, so it is refused too.
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return false;
    const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener();
    // The opener gets the origin stored by SetURL, whichever address was passed in. Without an
    // opener the result is false.
    return opener && opener->OpenUrl(address, m_origin);
}

bool CPZHyperLinkCtrl::IsMouseOverText(const QPoint& position) const
{
    if (!m_textControl)
        return rect().contains(position);
    // With a control 200 wide and text 80 wide, the hit range is 60 to 140 when centred, 120 to
    // 200 when right-aligned and 0 to 80 otherwise, the right end excluded.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    int left = 0;
    int right = width();
    const Qt::Alignment align = alignment();
    if (align & Qt::AlignHCenter) {
        const int cut = (width() - textWidth) / 2;
        left += cut;
        right -= cut;
    } else if (align & Qt::AlignRight) {
        left = right - textWidth;
    } else {
        right = left + textWidth;
    }
    return position.x() >= left && position.x() < right && position.y() >= 0 && position.y() < height();
}

void CPZHyperLinkCtrl::SetMouseOver(bool over)
{
    // Mouse moves arrive in quick succession; cursor and palette are touched only when the state
    // flips.
    if (over == m_mouseOver)
        return;
    m_mouseOver = over;
    if (over)
        setCursor(m_cursor);
    else
        unsetCursor();
    ApplyColor();
}

void CPZHyperLinkCtrl::mouseMoveEvent(QMouseEvent* event)
{
    SetMouseOver(IsMouseOverText(event->position().toPoint()));
    QLabel::mouseMoveEvent(event);
}

void CPZHyperLinkCtrl::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so the hover state has to be cleared
    // here.
    SetMouseOver(false);
    QLabel::leaveEvent(event);
}

void CPZHyperLinkCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The position is tested at release, so moving off the text with the button held calls the
    // click off.
    if (event->button() != Qt::LeftButton || !IsMouseOverText(event->position().toPoint()))
        return;
    Follow();
}

void CPZHyperLinkCtrl::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the keypad carries KeypadModifier, which is masked out; combinations such
    // as Ctrl+Enter go on to QLabel.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        Follow();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CPZHyperLinkCtrl::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The focus rectangle around the text, where the keyboard acts.
    const int textWidth = std::min(QFontMetrics(font()).horizontalAdvance(text()) + 2, width());
    // The full area remains for a link that is not a text control, unless it is centred or
    // right-aligned. For text 80 wide in a control of 200, the frame is 82 wide and starts at 59
    // when centred or 118 when right-aligned.
    QRect around = rect();
    if (alignment() & Qt::AlignHCenter)
        around = QRect((width() - textWidth) / 2, 0, textWidth, height());
    else if (alignment() & Qt::AlignRight)
        around = QRect(width() - textWidth, 0, textWidth, height());
    else if (m_textControl)
        around = QRect(0, 0, textWidth, height());
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = around;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void CPZHyperLinkCtrl::Follow()
{
    // The result is assigned, not merged, so a failed open also clears an earlier visited state.
    // With opening switched off, the link counts as visited at once and the action is left to
    // linkClicked.
    if (m_openOnClick)
        m_visited = GotoURL(m_url);
    else
        m_visited = true;
    ApplyColor();
    // Emitted last, so slots see the new state; it is sent even when the open failed.
    if (m_textControl)
        emit linkClicked();
}
