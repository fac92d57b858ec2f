// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "lib/ui/PZHyperLinkCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QUrl>

#include "platform/ui/ResourceDialog.h"

CPZHyperLinkCtrl::CPZHyperLinkCtrl(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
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
        QFont f = font();
        f.setUnderline(m_underline);
        setFont(f);
    }
}

bool CPZHyperLinkCtrl::InitControl()
{
    if (m_url.isEmpty() && !text().isEmpty())
        SetURL(text(), m_origin);
    SetUnderline(m_underline);
    ApplyColor();
    return true;
}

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
    m_underline = underline;
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

QColor CPZHyperLinkCtrl::CurrentColor() const
{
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
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return false;
    const std::shared_ptr<IUrlOpener> opener = CurrentUrlOpener();
    return opener && opener->OpenUrl(address, m_origin);
}

bool CPZHyperLinkCtrl::IsMouseOverText(const QPoint& position) const
{
    if (!m_textControl)
        return rect().contains(position);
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
    SetMouseOver(false);
    QLabel::leaveEvent(event);
}

void CPZHyperLinkCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !IsMouseOverText(event->position().toPoint()))
        return;
    if (m_openOnClick)
        m_visited = GotoURL(m_url);
    else
        m_visited = true;
    ApplyColor();
    if (m_textControl)
        emit linkClicked();
}
