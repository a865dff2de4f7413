/*
 * Runs one thread per pool unit, each looping through read, hand-over to the sink, then wait. The
 * mutex guards the stop flag and interval that Start, SetInterval and Stop share with those
 * threads, and the condition variable wakes a waiting thread when either changes.
 */
#include "monitor/MonitorScheduler.h"

#include "monitor/UnitPool.h"

void CMonitorScheduler::Start(int intervalMs, Sink sink, int reads) {
    // Joins the threads of any earlier Start, so m_threads holds only the new ones and no unit is
    // left with a second loop.
    Stop();
    m_sink = std::move(sink);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
        m_intervalMs = intervalMs;
    }
    for (size_t i = 0; i < m_pool.Size(); ++i) m_threads.emplace_back([this, i, reads] { Run(i, reads); });
}

void CMonitorScheduler::SetInterval(int intervalMs) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_intervalMs = intervalMs;
    }
    m_cv.notify_all();
}

int CMonitorScheduler::IntervalMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_intervalMs;
}

void CMonitorScheduler::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    for (auto& t : m_threads) t.join();
    m_threads.clear();
}

void CMonitorScheduler::Run(size_t unit, int reads) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (int done = 0; !m_stop;) {
        const auto started = std::chrono::steady_clock::now();
        // Unlocked during the read and the sink, so SetInterval, IntervalMs and Stop do not wait
        // on a slow unit.
        lock.unlock();
        const MonitorReading reading = m_pool.ReadOne(unit);
        if (m_sink) m_sink(unit, reading);
        lock.lock();
        // With reads 3 the loop returns after the third read without waiting; reads 0 never
        // reaches a limit.
        if (reads > 0 && ++done >= reads) return;
        // The wait is measured from the read's start, so the unit keeps its rhythm; a new interval
        // applies at once.
        for (;;) {
            // Recomputed on each wake, so a shortened interval acts at once: started at 0 and cut
            // from 5000 to 1000 ms at 2000 ms, next becomes 1000, already past, and the read
            // follows.
            const auto next = started + std::chrono::milliseconds(m_intervalMs);
            if (m_stop || std::chrono::steady_clock::now() >= next) break;
            m_cv.wait_until(lock, next);
        }
    }
}
