/*
 * Keeps one CUnitEvents per target, indexed in the order the targets were given, and appends the
 * events each reading makes to one bounded log. Filtered and ToCsv read that log back through a
 * Filter.
 */
#include "monitor/MonitorLog.h"

#include "model/FileIo.h"
#include "monitor/MonitorEvents.h"

CMonitorLog::CMonitorLog(std::vector<MonitorTarget> targets) {
    for (auto& t : targets) m_units.emplace_back(std::move(t));
}

// An unknown unit index logs nothing. quietStart is set, so a first good reading logs no events.
size_t CMonitorLog::Take(size_t i, const MonitorReading& reading) {
    if (i >= m_units.size()) return 0;
    std::vector<MonitorEvent> events = m_units[i].Take(reading, true);
    for (auto& e : events) m_events.push_back(std::move(e));
    // Trims to the newest kMaxEvents: at 20003 events the first 3 go.
    if (m_events.size() > kMaxEvents) m_events.erase(m_events.begin(), m_events.end() - kMaxEvents);
    // The elements were moved out, but the vector's size still counts what this reading logged.
    return events.size();
}

// False before any reading; a paused reading does not change it.
bool CMonitorLog::Stale(size_t i) const { return Last(i) && !Last(i)->ok; }

bool CMonitorLog::Filter::Matches(const MonitorEvent& e) const {
    // The kind is matched by its token, as KindToken writes it.
    if (!kind.empty() && kind != CMonitorEvents::KindToken(e.kind)) return false;
    return node < 0 || e.node == node;
}

std::vector<const MonitorEvent*> CMonitorLog::Filtered(const Filter& filter) const {
    std::vector<const MonitorEvent*> out;
    // The pointers point into m_events and hold only until the next Take adds or trims events.
    for (const auto& e : m_events)
        if (filter.Matches(e)) out.push_back(&e);
    return out;
}

std::string CMonitorLog::ToCsv(const Filter& filter) const {
    // Starts with the UTF-8 byte order mark.
    std::string text = "\xEF\xBB\xBF" + CMonitorEvents::CsvHeader();
    for (const MonitorEvent* e : Filtered(filter)) text += CMonitorEvents::CsvRow(*e);
    return text;
}

bool CMonitorLog::SaveCsv(const std::string& path, const Filter& filter, std::string* why) const {
    if (WriteFileAtomically(path, ToCsv(filter))) return true;
    // why may be null.
    if (why) *why = "cannot write " + path;
    return false;
}
