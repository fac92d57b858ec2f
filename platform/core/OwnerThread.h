// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <atomic>

#include <QtCore/qnamespace.h>

// The thread that may change an object. An object that one thread owns
// (the engine state's managers: the user-interface thread) must never be
// changed from another: the strings it holds are not guarded, and a race on
// them is invisible to ThreadSanitizer because Qt's own code does the
// writes. Every changing member function calls Check(); in the builds the
// tests run (ORVELA_CHECKED) a call from another thread ends the program
// with the object's and the function's names, so that a test that makes one
// fails in every build, not only under a sanitizer. Release builds keep
// the record and check nothing.
//
// The owner is the thread that constructed the object. A copy has no owner
// until it is first changed: a snapshot taken on one thread and handed to a
// worker belongs to that worker from its first change on.
class COwnerThread
{
  public:
    COwnerThread() noexcept;
    COwnerThread(const COwnerThread&) noexcept : m_owner(nullptr) {}
    COwnerThread& operator=(const COwnerThread&) noexcept { return *this; }
    ~COwnerThread() = default;

#ifdef ORVELA_CHECKED_BUILD
    void Check(const char* object, const char* function) const noexcept;
#else
    void Check(const char*, const char*) const noexcept {}
#endif

  private:
    // The owner's Qt::HANDLE; null while a copy has none yet.
    mutable std::atomic<Qt::HANDLE> m_owner;
};
