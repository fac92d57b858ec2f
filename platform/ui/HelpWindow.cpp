// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/HelpWindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QUrl>

#include "platform/ui/MessageBox.h"

namespace {

// Shows help pages in a single reusable browser window and describes that window to screen
// readers. ShowPage creates the window when there is none, loads the page and ties the window to
// the active modal dialog through StayAbove; eventFilter unties it when that dialog hides. The
// window deletes itself on closing, and the QPointer returned here then becomes null, so the next
// ShowPage starts afresh. On the accessibility side, HelpWindowFactory makes an
// AccessibleHelpWindow, which scans the document for links on demand and registers an
// AccessibleHelpLink for each, discarding them once the document changes.
QPointer<HelpWindow>& TheWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

// One link of the page shown, as a screen reader finds it: named by its
// text, focused while Tab has it, followed by its press action (as Enter
// does).
class AccessibleHelpLink : public QAccessibleInterface, public QAccessibleActionInterface
{
  public:
    // start and end are document positions, end being just past the last character. They hold only
    // for the document content they were taken from, so the parent drops its links when that
    // changes.
    AccessibleHelpLink(QTextBrowser* browser, QAccessibleInterface* parent, int start, int end)
        : m_browser(browser), m_parent(parent), m_start(start), m_end(end)
    {
    }

    // Turns false once the browser is destroyed, as the QPointer is then null.
    bool isValid() const override { return m_browser; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_parent->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_browser || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(m_start);
        // Moving to m_end last matters for the value: charFormat() describes the character before
        // the cursor, which is then the link's last one.
        cursor.setPosition(m_end, QTextCursor::KeepAnchor);
        if (t == QAccessible::Value)
            return cursor.charFormat().anchorHref();
        return cursor.selectedText();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_browser)
            return {};
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(m_start);
        const QRect first = m_browser->cursorRect(cursor);
        cursor.setPosition(m_end);
        const QRect last = m_browser->cursorRect(cursor);
        // When start and end lie on different lines, their union would also cover text outside the
        // link, so only the caret rectangle at the start is used.
        const QRect area = last.top() == first.top() ? first.united(last) : first;
        // cursorRect() is in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(m_browser->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.linked = true;
        if (!m_browser || !m_browser->isVisible())
            state.invisible = true;
        else if (m_browser->hasFocus() && HasCaret())
            state.focused = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: with two base classes the action part sits at another address than the
        // object, and a void pointer cannot be adjusted afterwards.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !m_browser)
            return;
        // Selects the link just as Tab would, since the browser's Return key follows the link that
        // is selected.
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(m_start);
        cursor.setPosition(m_end, QTextCursor::KeepAnchor);
        m_browser->setTextCursor(cursor);
        // Followed after the request is answered, as Enter on the link does.
        QCoreApplication::postEvent(m_browser, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Tab selects a link's whole text, so the link has the focus exactly when the selection
    // matches its range. This is why Links() joins the parts of a split link into one range.
    bool HasCaret() const
    {
        const QTextCursor cursor = m_browser->textCursor();
        return cursor.hasSelection() && cursor.selectionStart() == m_start && cursor.selectionEnd() == m_end;
    }

    QPointer<QTextBrowser> m_browser;
    QAccessibleInterface* m_parent;
    int m_start;
    int m_end;
};

// The help window as a screen reader reads it: a document (not the label a
// read-only text edit passes for), its text, and its links.
class AccessibleHelpWindow : public QAccessibleWidget, public QAccessibleTextInterface
{
  public:
    explicit AccessibleHelpWindow(QTextBrowser* browser) : QAccessibleWidget(browser, QAccessible::Document)
    {
        // A new page (or a new document) has links of its own.
        QObject::connect(browser->document(), &QTextDocument::contentsChanged, browser,
                         [this] { m_linksKnown = false; });
    }
    ~AccessibleHelpWindow() override { ForgetLinks(); }

    int childCount() const override { return int(Links().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessible::Id>& links = Links();
        // The list holds ids, not pointers; the accessibility cache turns an id into its
        // interface.
        return index >= 0 && index < links.size() ? QAccessible::accessibleInterface(links[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<QAccessible::Id>& links = Links();
        for (qsizetype i = 0; i < links.size(); ++i) {
            if (QAccessible::accessibleInterface(links[i]) == child)
                return int(i);
        }
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // Each link compares its own range with the browser's selection, so at most one of them
        // matches.
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->state().focused)
                return child(i);
        }
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Adds the text interface to what QAccessibleWidget offers; other requests go to the base
        // class.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        // The page's own title comes first, with the window title for a page that has none.
        if (t == QAccessible::Name)
            return Browser()->documentTitle().isEmpty() ? Browser()->windowTitle() : Browser()->documentTitle();
        return QAccessibleWidget::text(t);
    }

    // A text cursor has one selection at most, so an index other than 0 gives the empty range
    // 0..0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = Browser()->textCursor();
        *startOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *endOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return Browser()->textCursor().hasSelection() ? 1 : 0; }
    // There is no room for a second selection, so adding one replaces the current one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        QTextCursor cursor = Browser()->textCursor();
        cursor.clearSelection();
        Browser()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // A fresh cursor is placed and then handed over, because textCursor() returns a copy and
        // changing that alone would not show.
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(Clamped(startOffset));
        cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
        Browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return Browser()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(Clamped(position));
        Browser()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(Clamped(startOffset));
        // A negative end means up to the end of the text.
        cursor.setPosition(Clamped(endOffset < 0 ? characterCount() : endOffset), QTextCursor::KeepAnchor);
        // selectedText() marks paragraph ends with U+2029. Swapping one character for one keeps
        // the length, so offsets into the result still match document positions.
        return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    // Leaves out the document's final paragraph separator: an empty document counts 1 and gives 0.
    int characterCount() const override { return qMax(0, Browser()->document()->characterCount() - 1); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(Clamped(offset));
        const QRect r = Browser()->cursorRect(cursor);
        return QRect(Browser()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // cursorForPosition() yields the nearest position, so a point beside the text still gives
        // a valid offset.
        return Browser()->cursorForPosition(Browser()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int) override
    {
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(Clamped(startIndex));
        // Scrolling works through the text cursor, so this also moves the caret and drops a
        // selection.
        Browser()->setTextCursor(cursor);
        Browser()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

  private:
    QTextBrowser* Browser() const { return static_cast<QTextBrowser*>(widget()); }
    // Offsets come from outside, and setPosition() refuses one beyond the document; both ends of
    // the range are allowed.
    int Clamped(int offset) const { return qBound(0, offset, characterCount()); }

    // The links of the page shown, found again after each change of page.
    const QList<QAccessible::Id>& Links() const
    {
        // The flag catches a changed content, the pointer a document that was exchanged for
        // another. The pointer is only compared, never followed.
        if (m_linksKnown && m_linksOf == Browser()->document())
            return m_links;
        // The accessibility queries are const, yet the first one after a change has to rebuild the
        // cached list.
        auto* self = const_cast<AccessibleHelpWindow*>(this);
        self->ForgetLinks();
        for (QTextBlock block = Browser()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment part = fragment.fragment();
                // An anchor without an address is a target to jump to, not a link to follow.
                if (!part.isValid() || !part.charFormat().isAnchor() || part.charFormat().anchorHref().isEmpty())
                    continue;
                const int start = part.position();
                const int end = start + part.length();
                // A link whose text is split in parts (a word in bold) is one.
                if (!self->m_ranges.isEmpty() && self->m_ranges.last().second == start &&
                    self->m_hrefs.last() == part.charFormat().anchorHref()) {
                    // Parts at 10..14 and 14..19 with the same address become one link 10..19. A
                    // paragraph end takes up a position of its own, so links in separate
                    // paragraphs are not joined.
                    self->m_ranges.last().second = end;
                    continue;
                }
                self->m_ranges.append({start, end});
                self->m_hrefs.append(part.charFormat().anchorHref());
            }
        }
        // Links are made only after the whole scan, since a range can still grow while the next
        // fragment is read.
        for (const auto& [start, end] : std::as_const(self->m_ranges)) {
            // The accessibility cache owns each link from here on.
            auto* link = new AccessibleHelpLink(Browser(), self, start, end);
            // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
            self->m_links.append(QAccessible::registerAccessibleInterface(link));
        }
        self->m_linksKnown = true;
        self->m_linksOf = Browser()->document();
        return m_links;
    }

    void ForgetLinks()
    {
        // Deleted through their ids, because the cache and not this object owns the interfaces.
        for (QAccessible::Id id : std::as_const(m_links))
            QAccessible::deleteAccessibleInterface(id);
        m_links.clear();
        m_ranges.clear();
        m_hrefs.clear();
        m_linksKnown = false;
    }

    QList<QAccessible::Id> m_links;
    // Start and end of each link, in document order; entry i belongs to entry i of m_hrefs and,
    // once the scan is done, of m_links.
    QList<QPair<int, int>> m_ranges;
    QStringList m_hrefs;
    bool m_linksKnown = false;
    const QTextDocument* m_linksOf = nullptr;
};

// Qt asks installed factories by class name; null means that this one has nothing to offer and
// lets Qt look further.
QAccessibleInterface* HelpWindowFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("HelpWindow")) {
        if (auto* window = qobject_cast<HelpWindow*>(object))
            return new AccessibleHelpWindow(window);
    }
    return nullptr;
}

} // namespace

HelpWindow::HelpWindow()
{
    // The static runs the installation once, however many help windows are opened and closed
    // during the program's life.
    static const bool accessible = [] {
        QAccessible::installFactory(HelpWindowFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing destroys the window, which clears the pointer in TheWindow().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setOpenLinks(true);
    setOpenExternalLinks(true);
    // Its size in the units of its screen (whatever the scale factor), never
    // more than nine tenths of the screen's work area, so that a small
    // screen with a panel shows it whole, title bar included.
    QSize size(760, 600);
    // On a work area of 1000 by 600 the bound is 900 by 540, so the window becomes 760 by 540.
    if (const QScreen* screen = this->screen()) {
        const QSize area = screen->availableGeometry().size();
        if (!area.isEmpty())
            size = size.boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10));
    }
    resize(size);
    setWindowTitle(AppTitle());
    // The title follows the page shown.
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = documentTitle();
        setWindowTitle(title.isEmpty() ? AppTitle() : title);
    });
    // Not left behind when the program ends.
    if (qApp)
        connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

// Null while no help window is open; callers must not keep the pointer, as closing the window
// deletes it.
HelpWindow* HelpWindow::Instance()
{
    return TheWindow().data();
}

bool HelpWindow::ShowPage(const QString& helpFilePath)
{
    const QFileInfo file(helpFilePath);
    // Tested before a window is made, so a missing page neither opens an empty window nor replaces
    // the page being shown.
    if (!file.isFile())
        return false;
    if (!TheWindow())
        TheWindow() = new HelpWindow();
    HelpWindow* window = TheWindow();
    window->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // Above the modal dialog that asked for it, where the dialog does not
    // block it; else a window of its own.
    QWidget* modal = QApplication::activeModalWidget();
    // The window cannot be its own parent: if it is itself the active modal widget, it keeps the
    // owner it has.
    window->StayAbove(modal == window ? window->m_owner.data() : modal);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void HelpWindow::StayAbove(QWidget* owner)
{
    // Nothing to do for the same owner, which also spares a visible window the hiding and showing
    // below.
    if (owner == parentWidget())
        return;
    // The filter moves along with the ownership, so that only the present owner's hiding is acted
    // on.
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = owner;
    if (owner)
        owner->installEventFilter(this);
    // Taken before setParent(), which hides the widget; a visible window is then put back in its
    // old place and shown again.
    const bool shown = isVisible();
    const QRect place = geometry();
    // Qt::Window keeps it a top-level window although it has a parent; without the flag it would
    // be embedded in the dialog.
    setParent(owner, windowFlags() | Qt::Window);
    if (shown) {
        setGeometry(place);
        show();
    }
}

// Reacts when the program hides the owner, not when the window system does (a spontaneous event,
// as on minimising). Letting go at that moment matters because a parent destroyed later would take
// the help window with it.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog it stood above goes: the page stays open on its own.
    if (watched == m_owner && event->type() == QEvent::Hide && !event->spontaneous())
        StayAbove(nullptr);
    // The event is only observed, and the owner still receives it unless the base class filters
    // it.
    return QTextBrowser::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Plain Escape closes the window; with a modifier held, the key goes to the browser as usual.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}
