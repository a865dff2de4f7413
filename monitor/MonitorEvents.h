#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/MonitorEvent.h"
#include "monitor/MonitorReading.h"
#include "monitor/MonitorTarget.h"

// The events between two readings of one unit, the starting state of a first reading, and how
// an event is written: as a line, as a JSON line and as a CSV row.
class CMonitorEvents {
public:
    // What changed from before to after, two good readings; nothing when either is not.
    static std::vector<MonitorEvent> Detect(const MonitorTarget& target, const MonitorReading& before,
                                            const MonitorReading& after);
    // The state a first reading found: the nodes in the data link (and those listed but out),
    // their upper layers, the error bits on, the stored history count and the cycle times; a
    // failed first read is a read event dated from the read's start.
    static std::vector<MonitorEvent> StartingState(const MonitorTarget& target, const MonitorReading& reading);

    // "datalink", "upper-layer", "area-allocation", "error-bit", "history", "cycle-time", "read".
    static const char* KindToken(MonitorEventKind kind);
    static bool KindFromToken(const std::string& token, MonitorEventKind* kind);
    // ISO 8601 in local time with milliseconds and the offset: 2026-03-01T04:05:06.789+09:00.
    static std::string IsoTime(std::chrono::system_clock::time_point time);
    // TIME TARGET KIND [node N | bit N LABEL]: [OLD -> ]NEW[ (seen by T, T)]
    static std::string TextLine(const MonitorEvent& e);
    // {"time", "target", "kind", "node", "old", "new"}, for an error bit "bit" and "label", and
    // for a change told once for a network "seen_by".
    static std::string JsonLine(const MonitorEvent& e);
    // The event log's columns, and one row of them (CR LF ended).
    static std::string CsvHeader();
    static std::string CsvRow(const MonitorEvent& e);
    // A history record as the error history view shows it: "YY/MM/DD hh:mm:ss code detail".
    static std::string HistoryText(const HistoryRecord& record);
    static std::string UpperLayerText(const MonitorReading::NodeFlags& flags);
    // The error status bits the error status view shows, lowest first.
    static const std::vector<int>& ShownErrorBits();
    static std::string ErrorBitLabel(int bit);
};

// One unit's events, reading after reading. Changes are found against the last good reading, so
// what changed while the unit did not answer is told when it answers again; a failure dates from
// the start of the first read that failed, the recovery from the end of the first that did not.
class CUnitEvents {
public:
    explicit CUnitEvents(MonitorTarget target) : m_target(std::move(target)) {}

    // The events this reading makes. quietStart: a first good reading is the state shown, not
    // events (a unit that answers only later still gets its starting state then).
    std::vector<MonitorEvent> Take(const MonitorReading& reading, bool quietStart = false);

    const MonitorTarget& Target() const { return m_target; }
    const std::optional<MonitorReading>& Last() const { return m_last; }
    const std::optional<MonitorReading>& LastGood() const { return m_lastGood; }
    // Readings taken, paused ones included.
    unsigned Readings() const { return m_readings; }

private:
    MonitorTarget m_target;
    std::optional<MonitorReading> m_last;  // paused readings left out
    std::optional<MonitorReading> m_lastGood;
    std::string m_told;  // the failure the outage was told with: its end names the same
    unsigned m_readings = 0;
};

// The events of units read each on its own clock, handed on in time order. Of several units, a
// change every unit sees (a node's data link, upper layer, area allocation) is told once, with
// the units that saw it in their order and the first of them as its target; a unit telling it
// after it was handed on adds nothing.
class CEventOrder {
public:
    // The units' labels, in the order they are listed.
    explicit CEventOrder(std::vector<std::string> units) : m_units(std::move(units)) {}
    void Add(std::vector<MonitorEvent> events);
    // The events dated up to until, oldest first; later ones wait for the readings that may still
    // come before them.
    std::vector<MonitorEvent> Release(std::chrono::system_clock::time_point until);
    std::vector<MonitorEvent> ReleaseAll() { return Release(std::chrono::system_clock::time_point::max()); }

private:
    std::vector<std::string> m_units;
    std::vector<MonitorEvent> m_waiting;
    std::map<std::pair<MonitorEventKind, int>, std::string> m_told;  // the network's value, by kind and node
};
