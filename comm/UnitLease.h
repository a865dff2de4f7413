#pragma once
#include <functional>
#include <string>

// The right to talk to one unit, held by one user of it at a time inside this process: the
// windows, the monitor's readers and the nodes of a network run all take it before an exchange,
// so two never interleave their commands at one unit. The key is the unit's parsed address (see
// CCommuProcess::UnitKey), never a device string's text, so two spellings of one PLC meet here.
class CUnitLease {
public:
    CUnitLease() = default;
    ~CUnitLease() { Release(); }
    CUnitLease(CUnitLease&& other) noexcept : m_key(std::move(other.m_key)) { other.m_key.clear(); }
    CUnitLease& operator=(CUnitLease&& other) noexcept;
    CUnitLease(const CUnitLease&) = delete;
    CUnitLease& operator=(const CUnitLease&) = delete;

    // Waits until the unit is free and takes it. pump (may be empty) runs every few milliseconds
    // while waiting, so a window stays painted and answers the questions other users ask.
    static CUnitLease Take(const std::string& key, const std::function<bool()>& pump = {});
    // For one read of a watcher (the monitor): an empty lease while a user that is not a
    // watcher holds the unit; another watcher's read (two watched units that are one) is waited for.
    static CUnitLease TakeToWatch(const std::string& key);

    explicit operator bool() const { return !m_key.empty(); }
    void Release();

private:
    explicit CUnitLease(std::string key) : m_key(std::move(key)) {}
    std::string m_key;  // empty: holds nothing
};
