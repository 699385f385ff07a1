#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>

namespace txtmerge {

// Runs the caller's yield once `every` (20 ms unless told) has passed since it last ran, so that
// long work keeps the window responsive at almost no cost. The work ticks it once per step; the
// clock is read only every `stride` ticks. Without a yield function ticking does nothing. The
// timer keeps its own copy of the yield, so a lambda written in place is safe.
class YieldTimer
{
public:
    explicit YieldTimer(std::function<void()> yield, std::size_t stride = 4096,
                        std::chrono::steady_clock::duration every = std::chrono::milliseconds(20))
        : m_yield(std::move(yield)), m_stride(stride), m_every(every),
          m_last(std::chrono::steady_clock::now())
    {
    }

    void tick()
    {
        if (m_yield && ++m_ticks >= m_stride)
            check();
    }

    // For steps long enough to read the clock after each.
    void check()
    {
        if (!m_yield)
            return;
        m_ticks = 0;
        if (std::chrono::steady_clock::now() - m_last < m_every)
            return;
        m_yield();
        m_last = std::chrono::steady_clock::now();
    }

    const std::function<void()>& yieldFunction() const { return m_yield; }

private:
    std::function<void()> m_yield;
    std::size_t m_stride;
    std::chrono::steady_clock::duration m_every;
    std::size_t m_ticks = 0;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace txtmerge
