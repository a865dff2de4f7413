/*
 * Keeps one process-wide registry of leased unit keys behind a single mutex, where each key maps
 * to whether a watcher holds it. Take and TakeToWatch add a key when it is absent and otherwise
 * wait on the shared condition. Release erases the key and wakes every waiter so each rechecks its
 * own key.
 */
#include "comm/UnitLease.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>

namespace {
struct Registry {
    std::mutex mutex;
    std::condition_variable freed;
    std::map<std::string, bool> held;  // key -> held by a watcher
};

Registry& Leases() {
    static Registry registry;
    return registry;
}

constexpr auto kPumpInterval = std::chrono::milliseconds(10);
}  // namespace

CUnitLease& CUnitLease::operator=(CUnitLease&& other) noexcept {
    if (this != &other) {
        Release();
        m_key = std::move(other.m_key);
        other.m_key.clear();
    }
    return *this;
}

CUnitLease CUnitLease::Take(const std::string& key, const std::function<bool()>& pump) {
    if (key.empty()) return CUnitLease();
    Registry& r = Leases();
    std::unique_lock<std::mutex> lock(r.mutex);
    for (;;) {
        // emplace succeeds only when no one holds the key, so a watcher's hold makes Take wait
        // too.
        if (r.held.emplace(key, false).second) return CUnitLease(key);
        if (!pump) {
            r.freed.wait(lock);
            continue;
        }
        // True when the key is gone, so the loop retries the emplace; otherwise, after 10 ms, pump
        // runs unlocked so it can take or release leases itself without deadlock.
        if (r.freed.wait_for(lock, kPumpInterval, [&] { return !r.held.count(key); })) continue;
        lock.unlock();
        pump();
        lock.lock();
    }
}

CUnitLease CUnitLease::TakeToWatch(const std::string& key) {
    if (key.empty()) return CUnitLease();
    Registry& r = Leases();
    std::unique_lock<std::mutex> lock(r.mutex);
    for (;;) {
        const auto it = r.held.find(key);
        if (it == r.held.end()) {
            r.held.emplace(key, true);
            return CUnitLease(key);
        }
        // A non-watcher holds the unit, so the watcher gets an empty lease at once instead of
        // waiting.
        if (!it->second) return CUnitLease();
        r.freed.wait(lock);
    }
}

void CUnitLease::Release() {
    if (m_key.empty()) return;
    Registry& r = Leases();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.held.erase(m_key);
    }
    m_key.clear();
    // Wakes every waiter, since waiters for different keys share one condition.
    r.freed.notify_all();
}
