#include "comm/UnitLease.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {
struct Registry {
    std::mutex mutex;
    std::condition_variable freed;
    std::set<std::string> held;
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
        if (r.held.insert(key).second) return CUnitLease(key);
        if (!pump) {
            r.freed.wait(lock);
            continue;
        }
        if (r.freed.wait_for(lock, kPumpInterval, [&] { return !r.held.count(key); })) continue;
        lock.unlock();
        pump();
        lock.lock();
    }
}

CUnitLease CUnitLease::TryTake(const std::string& key) {
    if (key.empty()) return CUnitLease();
    Registry& r = Leases();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.held.insert(key).second ? CUnitLease(key) : CUnitLease();
}

bool CUnitLease::Held(const std::string& key) {
    Registry& r = Leases();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.held.count(key) > 0;
}

void CUnitLease::Release() {
    if (m_key.empty()) return;
    Registry& r = Leases();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.held.erase(m_key);
    }
    m_key.clear();
    r.freed.notify_all();
}
