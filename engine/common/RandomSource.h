// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstdint>
#include <mutex>

#include <QList>

// Where the wallpaper engine takes its random numbers: the choice of the next
// image, the random fill colour, the collage photo's angle and place, and the
// probability draws of the effects. Every number lies in 0..32767.
//
// The program answers with the user-interface thread's generator (wired by the
// application); tests put a fixed sequence in its place.
class IRandomSource
{
  public:
    virtual ~IRandomSource() = default;
    virtual int Next() = 0;
};

// The C library's classic generator: s = s * 214013 + 2531011, result
// (s >> 16) & 0x7FFF. One object per thread that draws; the screensaver starter
// keeps its own on its own thread.
class CRandomGenerator : public IRandomSource
{
  public:
    explicit CRandomGenerator(std::uint32_t seed = 1) : m_state(seed) {}

    // A generator seeded with the current time, as the program does at start.
    static std::uint32_t TimeSeed();

    void Seed(std::uint32_t seed) { m_state = seed; }
    int Next() override;

  private:
    std::uint32_t m_state;
};

// Answers a fixed sequence again and again (tests, reproducible runs). An empty
// sequence answers 0.
class CSequenceRandomSource : public IRandomSource
{
  public:
    explicit CSequenceRandomSource(QList<int> values = {}) : m_values(std::move(values)) {}

    void SetValues(QList<int> values);
    int Next() override;
    // How many numbers were drawn so far.
    int DrawCount() const;

  private:
    mutable std::mutex m_mutex;
    QList<int> m_values;
    qsizetype m_next = 0;
    int m_drawn = 0;
};

// Draws from a generator that lives on the user-interface thread, from any
// thread: a worker's draw is run on the UI thread (which serves such calls
// from its event loop and inside its waits for workers) and waits for it, so
// every number of the program comes from that one generator, in order.
class CUiThreadRandomSource : public IRandomSource
{
  public:
    explicit CUiThreadRandomSource(IRandomSource& uiThreadGenerator) : m_generator(uiThreadGenerator) {}
    int Next() override;

  private:
    IRandomSource& m_generator;
};

// The engine's random source. Until the application installs its own, a
// time-seeded CRandomGenerator serves. Setting null brings that one back.
IRandomSource& EngineRandomSource();
void SetEngineRandomSource(IRandomSource* source);

// A random index 0..count-1 from the engine's numbers. Up to 32768 entries it is
// one draw modulo count, exactly as the product always chose; a longer list
// combines two draws into a 30-bit number so that every entry can be reached.
int RandomIndex(IRandomSource& random, int count);
