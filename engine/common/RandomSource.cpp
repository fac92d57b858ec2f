// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/common/RandomSource.h"

#include <atomic>
#include <chrono>

#include "platform/core/UiThreadChannel.h"

// Supplies pseudo-random numbers to the engine through one replaceable source pointer.
// EngineRandomSource hands out the installed source, or a mutex-guarded generator built on first
// use while the pointer is null. RandomIndex turns draws from the source it is given into a list
// index. The installed pointer is not owned here, so its object must outlive every use.
std::uint32_t CRandomGenerator::TimeSeed()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

int CRandomGenerator::Next()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From seed 1 the state
    // becomes 2745024, and shifting that right by 16 gives 41.
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
}

void CSequenceRandomSource::SetValues(QList<int> values)
{
    std::lock_guard lock(m_mutex);
    m_values = std::move(values);
    m_next = 0;
}

int CSequenceRandomSource::Next()
{
    std::lock_guard lock(m_mutex);
    // Counted before the empty test, so draws answered with 0 count too; SetValues does not reset
    // it.
    ++m_drawn;
    if (m_values.isEmpty())
        return 0;
    const int value = m_values[m_next];
    m_next = (m_next + 1) % m_values.size();
    return value;
}

int CSequenceRandomSource::DrawCount() const
{
    std::lock_guard lock(m_mutex);
    return m_drawn;
}

int CUiThreadRandomSource::Next()
{
    return UiThreadChannel::Instance().Send<int>([this] { return m_generator.Next(); });
}

namespace {
// The random source of the engine, an edge that tests replace, like the clock.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<IRandomSource*> g_installedSource{nullptr};

IRandomSource& BuiltInSource()
{
    // Guarded: before the application wires its generator, a worker and the
    // user-interface thread could both draw from this one.
    class CLockedGenerator : public IRandomSource
    {
      public:
        CLockedGenerator() : m_generator(CRandomGenerator::TimeSeed()) {}
        int Next() override
        {
            std::lock_guard lock(m_mutex);
            return m_generator.Next();
        }

      private:
        std::mutex m_mutex;
        CRandomGenerator m_generator;
    };
    static CLockedGenerator source;
    return source;
}
} // namespace

IRandomSource& EngineRandomSource()
{
    IRandomSource* source = g_installedSource.load();
    return source ? *source : BuiltInSource();
}

void SetEngineRandomSource(IRandomSource* source)
{
    g_installedSource.store(source);
}

int RandomIndex(IRandomSource& random, int count)
{
    // An empty list yields -1 without using up a draw, so callers must check before indexing.
    if (count <= 0)
        return -1;
    if (count <= 32768)
        return random.Next() % count;
    const std::uint32_t wide =
        (static_cast<std::uint32_t>(random.Next()) << 15) | static_cast<std::uint32_t>(random.Next());
    return static_cast<int>(wide % static_cast<std::uint32_t>(count));
}
