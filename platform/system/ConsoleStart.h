// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

// What every program does before it reaches a window system: its --help and
// --version are answered on standard output, and a start without any display
// (a text console, ssh, a service) is told apart, so that no program waits on
// a window nobody can see.

// True when a window system can be reached: DISPLAY or WAYLAND_DISPLAY names
// one, or QT_QPA_PLATFORM chose a Qt platform on purpose (offscreen, for
// scripts and tests).
bool HasWindowSystem();

// "--help" or "-h" prints usage, "--version" prints "<program> <version>"
// (the FileVersion of the program's own version block), both on standard
// output; the result is then the exit code. None for any other first
// argument.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* usage);

// The line for a start that needs a window and has no display, on standard
// error; returns the exit code (1).
int ReportNoDisplay(const char* program);
