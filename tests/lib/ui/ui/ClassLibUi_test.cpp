// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "lib/ui/PZDirDialog.h"
#include "lib/ui/PZFont.h"
#include "lib/ui/PZHyperLinkCtrl.h"
#include "lib/ui/PZTrayIcon.h"
#include "lib/ui/PZWndResizer.h"
#include "platform/ui/BalloonTip.h"
#include "platform/ui/ResourceDialog.h"
#include "tests/mock/FakeUrlOpener.h"
#include "tests/support/TestWait.h"

namespace {

struct Anchor
{
    int topLeft;
    int bottomRight;
    QRect expected; // after growing by dx = 40, dy = 30
};

// Control at (10, 20) size 50 x 16 in a 200 x 100 window.
constexpr Anchor kAnchors[] = {
    {0, 0, QRect(10, 20, 50, 16)}, // stays
    {0, 3, QRect(10, 20, 90, 46)}, // stretches
    {1, 1, QRect(50, 20, 50, 16)}, // keeps its distance to the right edge
    {3, 3, QRect(50, 50, 50, 16)}, // keeps its distance to the bottom-right corner
    {0, 1, QRect(10, 20, 90, 16)}, // widens only
    {2, 2, QRect(10, 50, 50, 16)}, // follows the bottom edge
    {0, 2, QRect(10, 20, 50, 46)}, // grows downwards only
    {7, 3, QRect(0, 0, 100, 66)},  // an unknown mode puts the corner at the origin
};

TEST(WndResizer, AnchorModesMoveControlsAndSizingBackRestoresThem)
{
    for (const Anchor& anchor : kAnchors) {
        SCOPED_TRACE(testing::Message() << anchor.topLeft << "/" << anchor.bottomRight);
        QWidget owner;
        owner.resize(200, 100);
        auto* control = new QLineEdit(&owner);
        control->setObjectName(QStringLiteral("1001"));
        control->setGeometry(10, 20, 50, 16);
        CPZWndResizer resizer;
        resizer.OnSize(300, 300); // before Init: nothing moves
        EXPECT_EQ(control->geometry(), QRect(10, 20, 50, 16));
        resizer.Init(&owner);
        resizer.AddControl(1001, anchor.topLeft, anchor.bottomRight);
        resizer.AddControl(4242, 3, 3); // no such control: skipped
        EXPECT_EQ(resizer.Records().size(), 1);

        owner.resize(240, 130);
        resizer.OnSize(240, 130);
        EXPECT_EQ(control->geometry(), anchor.expected);
        owner.resize(400, 333);
        resizer.OnSize(400, 333);
        owner.resize(200, 100);
        resizer.OnSize(200, 100);
        const QRect restored = anchor.topLeft > 3 ? QRect(0, 0, 60, 36) : QRect(10, 20, 50, 16);
        EXPECT_EQ(control->geometry(), restored);
    }
}

TEST(WndResizer, ControlSizeTakesEffectAtTheNextSize)
{
    // The owner names the control whose size changes; the others keep theirs.
    QWidget owner;
    owner.resize(200, 100);
    auto* picture = new QWidget(&owner);
    picture->setObjectName(QStringLiteral("1077"));
    picture->setGeometry(10, 10, 64, 48);
    auto* other = new QWidget(&owner);
    other->setObjectName(QStringLiteral("1078"));
    other->setGeometry(10, 60, 20, 20);
    CPZWndResizer resizer;
    resizer.Init(&owner);
    resizer.SetControlSize(1077, 10, 10); // nothing recorded yet: no change
    resizer.AddControl(1077, 1, 1);
    resizer.AddControl(1078, 0, 0);
    resizer.SetControlSize(1077, 100, 80);
    resizer.SetControlSize(1099, 5, 5); // no such control: no change
    EXPECT_EQ(picture->geometry(), QRect(10, 10, 64, 48));
    resizer.OnSize(220, 100);
    EXPECT_EQ(picture->geometry(), QRect(30, 10, 100, 80));
    EXPECT_EQ(other->geometry(), QRect(10, 60, 20, 20));
}

TEST(PZFont, GroupBoxTitlesBoldChildrenNot)
{
    QWidget owner;
    auto* group = new QGroupBox(QStringLiteral("Calendar"), &owner);
    auto* inside = new QLineEdit(group);
    auto* beside = new QLineEdit(&owner);
    CPZFont font;
    ASSERT_TRUE(font.CreateForGroupBoxes(&owner));
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(group->font().weight(), QFont::Bold);
    EXPECT_EQ(inside->font().weight(), QFont::Normal);
    EXPECT_EQ(beside->font().weight(), QFont::Normal);
    QWidget empty;
    EXPECT_FALSE(CPZFont().CreateForGroupBoxes(&empty));
}

class HyperLinkTest : public ::testing::Test
{
  protected:
    void SetUp() override { m_previous = SetCurrentUrlOpener(m_opener); }
    void TearDown() override { SetCurrentUrlOpener(m_previous); }
    std::shared_ptr<FakeUrlOpener> m_opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<IUrlOpener> m_previous;
};

// A centred link 200 pixels wide reacts only over its text.
TEST_F(HyperLinkTest, OnlyTheTextIsTheLink)
{
    QWidget parent;
    auto* link = new CPZHyperLinkCtrl(&parent);
    link->setText(QStringLiteral("www.example.com"));
    link->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    link->setGeometry(0, 0, 200, 20);
    const int textWidth = link->fontMetrics().horizontalAdvance(link->text());
    ASSERT_LT(textWidth, 190);
    const int cut = (200 - textWidth) / 2;
    EXPECT_FALSE(link->IsMouseOverText(QPoint(cut - 1, 10)));
    EXPECT_TRUE(link->IsMouseOverText(QPoint(cut, 10)));
    EXPECT_TRUE(link->IsMouseOverText(QPoint(100, 19)));
    EXPECT_TRUE(link->IsMouseOverText(QPoint(200 - cut - 1, 10)));
    EXPECT_FALSE(link->IsMouseOverText(QPoint(200 - cut, 10)));

    link->setAlignment(Qt::AlignLeft);
    EXPECT_TRUE(link->IsMouseOverText(QPoint(0, 5)));
    EXPECT_FALSE(link->IsMouseOverText(QPoint(textWidth, 5)));
    link->setAlignment(Qt::AlignRight);
    EXPECT_TRUE(link->IsMouseOverText(QPoint(199, 5)));
    EXPECT_FALSE(link->IsMouseOverText(QPoint(199 - textWidth, 5)));
    link->SetTextControl(false);
    EXPECT_TRUE(link->IsMouseOverText(QPoint(0, 0)));

    // Colours: link, hover, visited; underlined; tooltip is the address.
    link->SetTextControl(true);
    link->setAlignment(Qt::AlignLeft);
    EXPECT_EQ(link->CurrentColor(), QColor(0, 0, 255));
    EXPECT_TRUE(link->font().underline());
    link->SetURL(QStringLiteral("https://example.com/orvela/"));
    EXPECT_EQ(link->toolTip(), QStringLiteral("https://example.com/orvela/"));
    parent.show();
    QTest::mouseMove(link, QPoint(2, 5));
    EXPECT_EQ(link->CurrentColor(), QColor(255, 0, 0));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(link, QPoint(199, 5));
    EXPECT_EQ(link->CurrentColor(), QColor(0, 0, 255));
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicked(link, &CPZHyperLinkCtrl::linkClicked);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(199, 5)); // beside the text
    EXPECT_TRUE(m_opener->Opened().isEmpty());
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 5));
    EXPECT_EQ(m_opener->Opened(), QList<QUrl>{QUrl(QStringLiteral("https://example.com/orvela/"))});
    EXPECT_TRUE(link->GetVisited());
    EXPECT_EQ(clicked.size(), 1);
}

// An address from outside never starts anything but a web page, and a
// refused address leaves the link unvisited even when it was visited before.
TEST_F(HyperLinkTest, NonWebAddressIsRefused)
{
    static const char* const kRefused[] = {"file:///usr/bin/xterm", "/usr/bin/xterm",      "javascript:alert(1)",
                                           "smb://host/share",      "ftp://example.com/x", ""};
    for (const char* address : kRefused) {
        SCOPED_TRACE(address);
        CPZHyperLinkCtrl link;
        link.setText(QStringLiteral("Download"));
        link.resize(200, 20);
        link.SetURL(QString::fromUtf8(address));
        link.SetVisited(true);
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 5));
        EXPECT_FALSE(link.GetVisited());
    }
    EXPECT_TRUE(m_opener->Opened().isEmpty());

    // Its own address (built into the program) may use another scheme.
    CPZHyperLinkCtrl link;
    link.SetURL(QStringLiteral("mailto:contact@example.com"), UrlOrigin::Program);
    EXPECT_TRUE(link.GotoURL(link.GetURL()));
}

TEST(PZDirDialog, InitialSelectionTitleAndCancel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Backups/2025")));
    const QString initial = dir.filePath(QStringLiteral("Backups"));

    CPZDirDialog browse;
    browse.m_strSelectedPath = initial;
    browse.m_strInitialSelection = initial;
    QString shownTitle;
    QString shownFolder;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        shownTitle = dialog->windowTitle();
        shownFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_FALSE(browse.DoBrowse(nullptr, QString()));
    EXPECT_EQ(shownTitle, QStringLiteral("Open"));
    EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(browse.m_strSelectedPath, initial) << "a cancel keeps the path";

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        shownTitle = dialog->windowTitle();
        dialog->setDirectory(initial);
        dialog->selectFile(QStringLiteral("2025"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(browse.DoBrowse(nullptr, QStringLiteral("Choose a folder")));
    EXPECT_EQ(shownTitle, QStringLiteral("Choose a folder"));
    EXPECT_EQ(browse.m_strSelectedPath, QDir(initial).filePath(QStringLiteral("2025")));
}

// Without a notification area (offscreen) the program runs on without icon.
TEST(PZTrayIcon, NoTrayMeansNoIconAndNoFailure)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray is present";
    CPZTrayIcon tray;
    EXPECT_FALSE(tray.Create(QIcon(), QStringLiteral("Orvela started"), QStringLiteral("Orvela"), QString(200, 'x')));
    EXPECT_EQ(tray.TrayIcon()->toolTip().size(), 127) << "the tooltip is cut at 127 characters";
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_FALSE(tray.ShowIcon());
}

// Messages for the user (failures they must know of) with neither a tray nor a
// notification service: our own balloon shows them at once, and one that
// comes while another is up joins it rather than hiding it. The start-up
// balloon, by contrast, waits for a tray to dock the icon.
TEST(PZTrayIcon, MessagesWithoutTrayOrServiceShowTogetherInOurBalloon)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray is present";
    CPZTrayIcon tray;
    EXPECT_FALSE(tray.Create(QIcon(), QStringLiteral("Orvela started"), QStringLiteral("Orvela")));
    QTest::qWait(50);
    EXPECT_FALSE(tray.ShownBalloon()) << "the start-up balloon did not wait for the tray";

    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The wallpaper could not be saved."));
    ASSERT_EVENTUALLY(tray.ShownBalloon(), 5000);
    tray.ShowMessage(QStringLiteral("Orvela"), QStringLiteral("The settings could not be saved."));
    ASSERT_EVENTUALLY(tray.ShownBalloon(), 5000);
    QStringList texts;
    for (const QLabel* label : tray.ShownBalloon()->findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join('\n');
    EXPECT_TRUE(all.contains("The wallpaper could not be saved.")) << all.toStdString();
    EXPECT_TRUE(all.contains("The settings could not be saved.")) << all.toStdString();
    EXPECT_FALSE(all.contains("Orvela started")) << all.toStdString();
}

} // namespace

namespace {

// A template's static text becomes a link in place: same place and text, the
// text as first address.
TEST(PZHyperLinkBind, TemplateTextBecomesALink)
{
    ResDialog sample;
    sample.id = 900;
    sample.rect = QRect(0, 0, 200, 60);
    ResDialogControl text;
    text.kind = ResControlKind::HyperLink;
    text.id = 5026;
    text.text = QStringLiteral("https://example.com/orvela/");
    text.rect = QRect(10, 10, 150, 10);
    sample.controls.append(text);
    ResourceDialog dialog(sample);
    const QRect place = dialog.Item(5026)->geometry();
    CPZHyperLinkCtrl* link = CPZHyperLinkCtrl::Bind(&dialog, 5026);
    ASSERT_TRUE(link);
    EXPECT_EQ(dialog.Item(5026), link);
    EXPECT_EQ(link->geometry(), place);
    EXPECT_EQ(link->text(), text.text);
    EXPECT_EQ(link->GetURL(), text.text);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(CPZHyperLinkCtrl::Bind(&dialog, 4242), nullptr);

    // Put in place by hand, it initialises itself the same way.
    ResourceDialog other(sample);
    auto* byHand = other.SubclassItem(5026, new CPZHyperLinkCtrl(&other));
    EXPECT_EQ(byHand->GetURL(), text.text);
    EXPECT_TRUE(byHand->font().underline());
}

} // namespace
