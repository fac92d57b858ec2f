// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>

#include "platform/system/UrlOpener.h"

class ResourceDialog;

// A static text turned into a web link: drawn underlined in the link colour,
// in the hover colour while the mouse is over the text and in the visited
// colour once opened; a hand cursor over the text (not over the blank rest of
// the control), the address as tooltip, and a click on the text opens the
// address through the URL opener.
//
// The link is reached with Tab and followed with Enter or Space, shows a
// focus rectangle while it has the focus, and assistive technology reads it
// as a link that can be followed (its "press" action).
//
// Addresses count as coming from outside the program unless SetURL says
// otherwise, so only http and https addresses open: an address taken from a
// downloaded answer can never start a local program. A refused or failed
// open leaves the link unvisited; nothing is shown to the user.
class CPZHyperLinkCtrl : public QLabel
{
    Q_OBJECT
  public:
    explicit CPZHyperLinkCtrl(QWidget* parent = nullptr);

    // Puts a link in place of the static text `id` of a template dialog,
    // keeping its place, text and alignment; the text becomes the first
    // address (binding a control by data exchange). Null when there is no
    // such control.
    static CPZHyperLinkCtrl* Bind(ResourceDialog* dialog, int id);

    // Takes the text as first address when none is set yet, applies the font
    // and the colours (what binding a template control does).
    bool InitControl();

    void SetURL(const QString& url, UrlOrigin origin = UrlOrigin::Outside);
    QString GetURL() const { return m_url; }
    void SetColors(const QColor& link, const QColor& visited, const QColor& hover);
    QColor GetLinkColor() const { return m_linkColor; }
    QColor GetVisitedColor() const { return m_visitedColor; }
    QColor GetHoverColor() const { return m_hoverColor; }
    void SetVisited(bool visited);
    bool GetVisited() const { return m_visited; }
    void SetLinkCursor(const QCursor& cursor) { m_cursor = cursor; }
    QCursor GetLinkCursor() const { return m_cursor; }
    void SetUnderline(bool underline);
    bool GetUnderline() const { return m_underline; }
    void SetUserFlag(int flag) { m_userFlag = flag; }
    int GetUserFlag() const { return m_userFlag; }
    void SetOpenOnClick(bool on) { m_openOnClick = on; }
    // An icon link (not a text control) reacts over its whole area.
    void SetTextControl(bool on) { m_textControl = on; }
    bool IsTextControl() const { return m_textControl; }

    // Opens the address; true when it was opened.
    virtual bool GotoURL(const QString& url);
    // Whether a point (control coordinates) lies over the text.
    bool IsMouseOverText(const QPoint& position) const;
    bool IsMouseOver() const { return m_mouseOver; }
    // The colour the text is drawn in now.
    QColor CurrentColor() const;
    // Follows the link as a click on its text does (the keyboard's and
    // assistive technology's way).
    void Follow();

  signals:
    // The text was clicked (the parent's click notification).
    void linkClicked();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void ApplyColor();
    void SetMouseOver(bool over);

    QString m_url;
    UrlOrigin m_origin = UrlOrigin::Outside;
    QColor m_linkColor = QColor(0, 0, 255);
    QColor m_hoverColor = QColor(255, 0, 0);
    QColor m_visitedColor = QColor(128, 0, 128);
    QCursor m_cursor = QCursor(Qt::PointingHandCursor);
    bool m_openOnClick = true;
    bool m_underline = true;
    bool m_mouseOver = false;
    bool m_visited = false;
    bool m_textControl = true;
    int m_userFlag = 0;
};
