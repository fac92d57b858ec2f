// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>
#include <utility>

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/ui/CommandRouter.h"

class BalloonTip;

// The program's icon in the desktop's notification area (tray).
//
// A right click shows popup 0 of menu resource 109 from the resources in
// force, built anew each time, with its default item in bold; its commands go
// to the owner's command router. A double click posts the default command
// once; other clicks do nothing. The start-up balloon shows once: as a
// notification of the desktop where a notification service runs, else as a
// balloon of our own that points at the icon. Either way the tray keeps the
// program's icon (Qt's balloon would put the information icon in its place on
// a StatusNotifier tray, and draw itself at the top-left corner of the screen
// on an XEmbed tray). Where the desktop has no tray, Create fails and the icon
// stays hidden and removed, but it is watched for: a tray that comes up later
// (a panel that starts after the program at log-on) gets the icon, and so
// does a tray that is restarted. The start-up balloon is not lost meanwhile:
// the notification service shows it at once, and without one it waits for
// the icon to dock and shows by it.
class CPZTrayIcon : public QObject
{
    Q_OBJECT
  public:
    static constexpr int kTrayId = 109; // the icon id and its menu resource

    explicit CPZTrayIcon(QObject* parent = nullptr);
    ~CPZTrayIcon() override;

    void Initialize();
    // The owner whose commands the menu and the double click run.
    void SetTarget(CommandRouter* router) { m_router = router; }

    // Adds the icon with the tooltip (at most 127 characters) and, when
    // balloonText is not empty, a balloon shown once (text at most 255
    // characters, title at most 63). False when no icon could be added.
    bool Create(const QIcon& icon, const QString& balloonText = {}, const QString& balloonTitle = {},
                const QString& tooltip = QStringLiteral("Orvela"));
    void SetMenuDefaultItem(int item, bool byPosition);
    // Shows a message to the user at once, docked icon or not: as a
    // notification of the desktop where a notification service runs, else
    // as our own balloon (by the icon when it is docked, else by the panel
    // or the corner of the screen). Text at most 255 characters, title 63.
    // A message with a key can be taken back by it.
    void ShowMessage(const QString& title, const QString& text, const QString& key = {});
    // Takes back the message shown with the key, where it still shows: the
    // desktop's notification goes (also from the list the desktop keeps),
    // our balloon goes or keeps only the other messages it joined. A message
    // not shown yet is not shown at all.
    void WithdrawMessage(const QString& key);
    bool ShowIcon();
    bool AddIcon();
    bool RemoveIcon();

    bool IsHidden() const { return m_hidden; }
    bool IsRemoved() const { return m_removed; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    // The tray menu while it is shown, else null.
    QMenu* ShownMenu() const { return m_menu; }
    // Our own start-up balloon while it is shown, else null.
    BalloonTip* ShownBalloon() const;

    // The tray menu as the next right click shows it (the caller owns it).
    QMenu* BuildMenu(QWidget* parent = nullptr);
    // The command of the default item (0 when none).
    int DefaultCommand() const;

    // Hook for the menu just before it shows; does nothing here.
    virtual void CustomizeMenu(QMenu* popup);
    // Reaction to a mouse action on the icon; true when handled.
    virtual bool OnTrayNotification(QSystemTrayIcon::ActivationReason reason);

  signals:
    void menuShown(QMenu* menu);

  private:
    // Looks whether a tray has come or gone since the last look and puts
    // the icon into a tray that came.
    void WatchTray();
    // Shows a balloon: as a desktop notification, else our own. byIcon: our
    // own one only by the docked icon, waiting for the icon to dock. key:
    // what takes it back (WithdrawMessage), empty for none.
    void ShowBalloon(const QString& title, const QString& text, bool byIcon, const QString& key = {});
    void ShowOwnBalloonOrWait(const QString& title, const QString& text, bool byIcon, const QString& key = {});
    void ShowOwnBalloon(const QString& title, const QString& text, const QString& key = {});
    // Our balloon anew with the messages it holds now.
    void ShowOwnBalloonParts();
    // Points our balloon at the icon once the tray has laid it out.
    void PlaceBalloon();

    QSystemTrayIcon* m_tray = nullptr;
    QTimer* m_trayWatch = nullptr;
    bool m_wanted = false;        // the owner wants the icon shown
    bool m_trayAvailable = false; // a tray was there at the last look
    QPointer<CommandRouter> m_router;
    QPointer<QMenu> m_menu;
    QPointer<BalloonTip> m_balloon;
    QString m_balloonTitle; // what our balloon shows
    // The messages joined in our balloon, each with its key (may be empty).
    QList<std::pair<QString, QString>> m_balloonParts;
    // The desktop's notifications shown with a key: the id the service gave
    // (0 while its answer is awaited), and whether it was taken back before
    // the answer came.
    struct Notified
    {
        uint id = 0;
        bool withdrawn = false;
    };
    QHash<QString, Notified> m_notified;
    // The start-up balloon (title, text) waiting for the icon to dock.
    std::optional<std::pair<QString, QString>> m_pendingBalloon;
    QTimer* m_balloonPlacer = nullptr;
    int m_balloonLooks = 0; // looks for the icon's place so far
    // Where the shown balloon points: an XEmbed tray may still move the icon
    // while it lays out its icons, and the balloon follows for a while.
    std::optional<QRect> m_balloonAnchor;
    int m_balloonFollows = 0; // looks after the balloon was shown
    bool m_enabled = false;
    bool m_hidden = true;
    bool m_removed = true;
    int m_defaultItem = 0;
    bool m_defaultByPosition = true;
};
