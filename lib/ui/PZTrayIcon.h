// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QIcon>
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
// does a tray that is restarted.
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
    // Shows the start-up balloon: as a desktop notification, else our own.
    void ShowBalloon(const QString& title, const QString& text);
    void ShowOwnBalloon(const QString& title, const QString& text);
    // Points our balloon at the icon once the tray has laid it out.
    void PlaceBalloon();

    QSystemTrayIcon* m_tray = nullptr;
    QTimer* m_trayWatch = nullptr;
    bool m_wanted = false;        // the owner wants the icon shown
    bool m_trayAvailable = false; // a tray was there at the last look
    QPointer<CommandRouter> m_router;
    QPointer<QMenu> m_menu;
    QPointer<BalloonTip> m_balloon;
    QTimer* m_balloonPlacer = nullptr;
    int m_balloonLooks = 0; // looks for the icon's place so far
    bool m_enabled = false;
    bool m_hidden = true;
    bool m_removed = true;
    int m_defaultItem = 0;
    bool m_defaultByPosition = true;
};
