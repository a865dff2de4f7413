#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/StopSignals.h"

// While it lives, the first SIGINT or SIGTERM (Ctrl+C on Windows) calls cancel once, from a
// thread of its own, since a signal handler may do no more than count; a second one ends the
// process at once with kExitStoppedAtOnce, for a user who will not wait for the commands under
// way. One at a time: the count is the process's.
class CSignalCancel {
public:
    // 128 + SIGINT, what a shell reports for a program an interrupt ended.
    static constexpr int kExitStoppedAtOnce = 130;

    explicit CSignalCancel(std::function<void()> cancel);
    ~CSignalCancel();
    CSignalCancel(const CSignalCancel&) = delete;
    CSignalCancel& operator=(const CSignalCancel&) = delete;

private:
    void Watch();

    std::function<void()> m_cancel;
    bool m_cancelled = false;  // the watcher's own
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;  // under m_mutex
    CStopSignals m_signals;
    std::thread m_watcher;  // last: starts once the rest is set up
};
