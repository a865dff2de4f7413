#include "cli/SignalCancel.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {
// Signals taken while a CSignalCancel lives; lock-free, so the handler may touch it.
std::atomic<int> g_cancelSignals{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

void CountCancelSignal(int) { g_cancelSignals.fetch_add(1); }

// The handler, with the count of an earlier run cleared before it is installed.
void (*FreshHandler())(int) {
    g_cancelSignals = 0;
    return &CountCancelSignal;
}

// How soon a signal is acted on: nothing can wake a thread from a handler portably.
constexpr std::chrono::milliseconds kLookInterval(20);
}  // namespace

CSignalCancel::CSignalCancel(std::function<void()> cancel)
    : m_cancel(std::move(cancel)), m_signals(FreshHandler()), m_watcher([this] { Watch(); }) {}

CSignalCancel::~CSignalCancel() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_watcher.join();
}

void CSignalCancel::Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, kLookInterval, [this] { return m_done; })) {
        const int signals = g_cancelSignals.load();
        if (signals >= 2) std::_Exit(kExitStoppedAtOnce);
        if (signals >= 1 && !m_cancelled) {
            m_cancelled = true;
            lock.unlock();
            m_cancel();
            lock.lock();
        }
    }
}
