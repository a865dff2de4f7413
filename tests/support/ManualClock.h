#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "comm/Clock.h"

// A clock that stands still until something sleeps on it; sleeping moves it forward at once.
class CManualClock : public IClock {
public:
    TimePoint Now() const override { return TimePoint(std::chrono::nanoseconds(m_now.load())); }
    void SleepUntil(TimePoint t) override {
        long long target = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        long long cur = m_now.load();
        while (cur < target && !m_now.compare_exchange_weak(cur, target)) {
        }
    }
    void Advance(std::chrono::milliseconds ms) { m_now += std::chrono::nanoseconds(ms).count(); }

private:
    std::atomic<long long> m_now{1000000000LL};
};

// The manual clock until UseSystemTime(): a test whose requests cross a real socket waits in
// real time. Chosen before anything runs on it.
class CTestClock : public IClock {
public:
    TimePoint Now() const override { return m_clock->Now(); }
    void SleepUntil(TimePoint t) override {
        {
            std::unique_lock<std::mutex> lock(m_gateMutex);
            m_gateOpened.wait(lock, [this] { return !m_held; });
        }
        m_clock->SleepUntil(t);
    }
    void UseSystemTime() { m_clock = &m_system; }
    CManualClock& Manual() { return m_manual; }
    // Every sleep waits until Release(): a reply that comes late (a simulator delay) cannot come
    // before the test has seen the wait it wants to see, however the threads are scheduled.
    void Hold() {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_held = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            m_held = false;
        }
        m_gateOpened.notify_all();
    }

private:
    CManualClock m_manual;
    CSystemClock m_system;
    IClock* m_clock = &m_manual;
    std::mutex m_gateMutex;
    std::condition_variable m_gateOpened;
    bool m_held = false;
};
