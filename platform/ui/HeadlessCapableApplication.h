// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QApplication>

// The QApplication of a program that also runs without any display (started
// from a text console, over ssh, by a service): it still checks its command
// line and does its work, and what its boxes would say goes to standard
// error, since nobody could see or answer them. Without a window system Qt is
// pointed at its offscreen platform before the application is made (Qt would
// abort otherwise); main() keeps this object for the program's lifetime.
class HeadlessCapableApplication
{
  public:
    HeadlessCapableApplication(int& argc, char** argv);

    // True when no window system could be reached at the start.
    bool Headless() const { return m_headless; }

  private:
    // Declared before the application: set (and the platform chosen) first.
    bool m_headless;
    QApplication m_application;
};
