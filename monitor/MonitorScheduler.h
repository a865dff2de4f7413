#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "monitor/MonitorReading.h"

class CUnitPool;

// Reads each unit of a pool once per interval on a thread and a clock of its own and hands each
// reading over: a unit that does not answer waits out its time-out alone, the others are read on
// at their interval. A read that takes longer than the interval is followed by the next at once;
// the reads of one unit never overlap.
class CMonitorScheduler {
public:
    static constexpr int kMinIntervalMs = 500;
    static constexpr int kMaxIntervalMs = 60000;
    // Called on the unit's thread after each of its reads.
    using Sink = std::function<void(size_t unit, const MonitorReading& reading)>;

    explicit CMonitorScheduler(CUnitPool& pool) : m_pool(pool) {}
    ~CMonitorScheduler() { Stop(); }

    // Starts the reads, the first of each unit at once; reads > 0 stops each unit after that many.
    void Start(int intervalMs, Sink sink, int reads = 0);
    // The next read of each unit waits the new interval from its last one's start.
    void SetInterval(int intervalMs);
    int IntervalMs() const;
    // Returns once the reads under way have ended.
    void Stop();
    bool Running() const { return !m_threads.empty(); }

private:
    void Run(size_t unit, int reads);

    CUnitPool& m_pool;
    Sink m_sink;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_intervalMs = 1000;
    bool m_stop = false;
};
