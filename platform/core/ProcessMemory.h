// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Settles how a program that runs for a whole session uses memory and
// threads; called first thing in main, before any thread is started.
//
// ORVELA_POOLED_THREAD_EXPIRY_MS (tests): how long an idle thread of Qt's
// shared pool waits for work before it ends (Qt's own 30 s otherwise), so
// that a short run sees as many thread lifetimes as a long session does.
void SetUpProcessMemory();
