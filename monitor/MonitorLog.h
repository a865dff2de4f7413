#pragma once
#include <optional>
#include <string>
#include <vector>

#include "monitor/MonitorEvent.h"
#include "monitor/MonitorEvents.h"
#include "monitor/MonitorReading.h"
#include "monitor/MonitorTarget.h"

// The monitor window's memory: each unit's last reading and last good reading, and the event
// log with its filter and CSV text. Kept on the user-interface thread.
class CMonitorLog {
public:
    // The log keeps at most this many events, dropping the oldest.
    static constexpr size_t kMaxEvents = 20000;

    explicit CMonitorLog(std::vector<MonitorTarget> targets);

    // Takes a reading of unit i; returns how many events it logged. A first good reading is the
    // state the window shows, not events, unless the unit's reads failed before it.
    size_t Take(size_t i, const MonitorReading& reading);

    size_t TargetCount() const { return m_units.size(); }
    const MonitorTarget& Target(size_t i) const { return m_units.at(i).Target(); }
    // The last reading of unit i that was not paused (none before the first), the last one that
    // succeeded, and how many were taken.
    const std::optional<MonitorReading>& Last(size_t i) const { return m_units.at(i).Last(); }
    const std::optional<MonitorReading>& LastGood(size_t i) const { return m_units.at(i).LastGood(); }
    unsigned Readings(size_t i) const { return m_units.at(i).Readings(); }
    // Unit i's reads have failed since its last good one (or since the start).
    bool Stale(size_t i) const;

    const std::vector<MonitorEvent>& Events() const { return m_events; }
    // Filter: kind empty = every kind; node -1 = every node.
    struct Filter {
        std::string kind;
        int node = -1;
        bool Matches(const MonitorEvent& e) const;
    };
    std::vector<const MonitorEvent*> Filtered(const Filter& filter) const;
    // UTF-8 with a byte order mark (so a spreadsheet takes it as UTF-8), a header line and the
    // events that pass the filter, oldest first, each line ending CR LF.
    std::string ToCsv(const Filter& filter) const;
    // Writes ToCsv to path as a whole; false with why.
    bool SaveCsv(const std::string& path, const Filter& filter, std::string* why) const;

private:
    std::vector<CUnitEvents> m_units;
    std::vector<MonitorEvent> m_events;
};
