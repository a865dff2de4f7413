/*
 * Turns readings of units into events and writes them out. Detect compares two good readings of
 * one unit, and StartingState describes a first reading. CUnitEvents::Take chooses between them
 * from the unit's last and last good readings, and turns failed and recovered reads into read
 * events. CEventOrder gathers the events of every unit and folds a network-wide change that
 * several units report into one event that lists its witnesses; Release then hands events on in
 * time order. TextLine, JsonLine and CsvRow format an event through KindToken and IsoTime.
 */
#include "monitor/MonitorEvents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "model/Messages.h"
#include "platform/LocalTime.h"
#include "status/CsvText.h"
#include "status/ErrorStatusView.h"

namespace {
struct KindName {
    MonitorEventKind kind;
    const char* token;
};
// The token of each kind, searched both ways by KindToken and KindFromToken; a kind with no row
// here is written as "read".
const KindName kKinds[] = {
    {MonitorEventKind::DataLink, "datalink"},         {MonitorEventKind::UpperLayer, "upper-layer"},
    {MonitorEventKind::AreaAllocation, "area-allocation"}, {MonitorEventKind::ErrorBit, "error-bit"},
    {MonitorEventKind::History, "history"},           {MonitorEventKind::CycleTime, "cycle-time"},
    {MonitorEventKind::Read, "read"},
};

// Fills the fields every event has, dated at the reading's time; the value, bit and label are left
// for the caller.
MonitorEvent Make(const MonitorTarget& target, const MonitorReading& at, MonitorEventKind kind, int node) {
    MonitorEvent e;
    e.time = at.time;
    e.target = target.label;
    e.kind = kind;
    e.node = node;
    return e;
}

// Records a change: hasOld is set, so the text line shows "before -> after" and the JSON and CSV
// fill their old value.
void Change(std::vector<MonitorEvent>& out, MonitorEvent e, const std::string& before, const std::string& after) {
    e.hasOld = true;
    e.oldValue = before;
    e.newValue = after;
    out.push_back(std::move(e));
}

// A failed read, dated from its start: a unit that stopped answering did so before the read
// waited out its time-out.
MonitorEvent Failed(const MonitorTarget& target, const MonitorReading& r) {
    MonitorEvent e = Make(target, r, MonitorEventKind::Read, -1);
    e.time = r.started;
    e.newValue = "failed: " + r.failure;
    return e;
}

// Told once for a network: what a unit sees of the other nodes.
bool NetworkWide(MonitorEventKind kind) {
    return kind == MonitorEventKind::DataLink || kind == MonitorEventKind::UpperLayer ||
           kind == MonitorEventKind::AreaAllocation;
}

const char* InOut(bool in) { return in ? "in" : "out"; }
const char* OnOff(bool on) { return on ? "on" : "off"; }
const char* ErrorOk(bool error) { return error ? "error" : "ok"; }

// A node whose upper layer the monitor follows: one that takes part, by either record.
bool TakesPart(const MonitorReading& r, int n) { return r.dataLink[n] || r.nodes[n].participating; }

// Compares the code, the detail and all six time bytes.
bool SameRecord(const HistoryRecord& a, const HistoryRecord& b) {
    return a.errorCode == b.errorCode && a.detail == b.detail && std::equal(a.time, a.time + 6, b.time);
}

// How many records at the end of after are new: the unit appends, and once full drops its
// oldest, so the old list is found again shifted to the front of the new one.
size_t NewHistoryRecords(const std::vector<HistoryRecord>& before, const std::vector<HistoryRecord>& after) {
    // Tries the longest overlap first. With before [A,B,C] and after [B,C,D,E], shift 0 compares A
    // with B and fails; shift 1 matches B and C against the front of after, so 4 - 2 = 2 records,
    // D and E, are new. An unchanged list matches at shift 0 and gives 0.
    for (size_t shift = 0; shift <= before.size(); ++shift) {
        const size_t kept = before.size() - shift;
        // An old tail longer than the new list cannot be its front.
        if (kept > after.size()) continue;
        bool same = true;
        for (size_t i = 0; i < kept && same; ++i) same = SameRecord(before[shift + i], after[i]);
        if (same) return after.size() - kept;
    }
    return after.size();
}

// Four lowercase hex digits, zero-padded by the precision: 0x5 gives "0005". Bits above the low 16
// are masked off.
std::string Hex4Lower(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%.4x", v & 0xFFFFu);
    return b;
}
}  // namespace

const std::vector<int>& CMonitorEvents::ShownErrorBits() {
    // Built once, on first use, in the lamps' order; a function-local static is initialised only
    // once even when several threads call.
    static const std::vector<int> bits = [] {
        std::vector<int> b;
        for (int i = 0; i < CErrorStatusView::kLampCount; ++i) b.push_back(CErrorStatusView::BitOfLamp(i));
        return b;
    }();
    return bits;
}

std::string CMonitorEvents::ErrorBitLabel(int bit) {
    // The labels are the error status view's, in the language in use when asked.
    static std::mutex mutex;
    // One label map per message language, filled on first request. An error status view is built
    // over an empty unit record and its lamp labels are read; the mutex guards this shared cache.
    static std::map<std::string, std::map<int, std::string>> byLanguage;
    std::lock_guard<std::mutex> lock(mutex);
    auto& labels = byLanguage[MessageLanguage()];
    if (labels.empty()) {
        auto record = std::make_unique<CUnitSettings>();
        RecordingPrompter prompter;
        CErrorStatusView view(*record, prompter, {});
        for (int i = 0; i < CErrorStatusView::kLampCount; ++i)
            labels[CErrorStatusView::BitOfLamp(i)] = view.Lamps()[i].label;
    }
    auto it = labels.find(bit);
    // A bit with no lamp in the view gets an empty label.
    return it == labels.end() ? std::string() : it->second;
}

std::string CMonitorEvents::UpperLayerText(const MonitorReading::NodeFlags& flags) {
    std::string text = flags.upperLayerRunning ? "running" : "stopped";
    if (flags.upperLayerError) text += ", error";
    return text;
}

std::string CMonitorEvents::HistoryText(const HistoryRecord& r) {
    // The time bytes are minute, second, day, hour, year, month in BCD.
    char b[64];
    // Printed as year, month, day, hour, minute, second. %.2X shows a BCD byte's two digits as
    // they are, so 0x59 prints as 59.
    std::snprintf(b, sizeof b, "%.2X/%.2X/%.2X %.2X:%.2X:%.2X ", r.time[4], r.time[5], r.time[2], r.time[3], r.time[0],
                  r.time[1]);
    return std::string(b) + Hex4Lower(r.errorCode) + " " + Hex4Lower(r.detail);
}

std::vector<MonitorEvent> CMonitorEvents::Detect(const MonitorTarget& target, const MonitorReading& before,
                                                 const MonitorReading& after) {
    // Events come out node by node (data link, upper layer, area allocation), then error bits,
    // then history; Release's stable sort keeps this order among events of equal time.
    std::vector<MonitorEvent> out;
    // Nothing to compare while either side has no records.
    if (!before.ok || !after.ok || before.paused || after.paused) return out;
    for (int n = MonitorReading::kFirstNode; n <= MonitorReading::kLastNode; ++n) {
        if (before.dataLink[n] != after.dataLink[n])
            Change(out, Make(target, after, MonitorEventKind::DataLink, n), InOut(before.dataLink[n]),
                   InOut(after.dataLink[n]));
        const auto& b = before.nodes[n];
        const auto& a = after.nodes[n];
        // The upper layer is followed only for a node that takes part in both readings, so a node
        // joining or leaving gets its data link event alone.
        if (TakesPart(before, n) && TakesPart(after, n) &&
            (b.upperLayerRunning != a.upperLayerRunning || b.upperLayerError != a.upperLayerError))
            Change(out, Make(target, after, MonitorEventKind::UpperLayer, n), UpperLayerText(b), UpperLayerText(a));
        if (b.areaAllocError != a.areaAllocError)
            Change(out, Make(target, after, MonitorEventKind::AreaAllocation, n), ErrorOk(b.areaAllocError),
                   ErrorOk(a.areaAllocError));
    }
    for (int bit : ShownErrorBits()) {
        const bool was = (before.errorStatusWord >> bit) & 1;
        const bool is = (after.errorStatusWord >> bit) & 1;
        if (was == is) continue;
        MonitorEvent e = Make(target, after, MonitorEventKind::ErrorBit, -1);
        e.bit = bit;
        e.label = ErrorBitLabel(bit);
        Change(out, e, OnOff(was), OnOff(is));
    }
    if (before.historyRead && after.historyRead) {
        // A lower stored count with no records left is a clear. It gives one event, "N records ->
        // cleared", and the lists are not compared.
        if (after.historyStored < before.historyStored && after.history.empty()) {
            Change(out, Make(target, after, MonitorEventKind::History, -1),
                   std::to_string(before.historyStored) + " records", "cleared");
        } else {
            // Otherwise each new record at the end of the list becomes its own event, with no old
            // value, in list order.
            const size_t fresh = NewHistoryRecords(before.history, after.history);
            for (size_t i = after.history.size() - fresh; i < after.history.size(); ++i) {
                MonitorEvent e = Make(target, after, MonitorEventKind::History, -1);
                e.newValue = HistoryText(after.history[i]);
                out.push_back(std::move(e));
            }
        }
    }
    return out;
}

std::vector<MonitorEvent> CMonitorEvents::StartingState(const MonitorTarget& target, const MonitorReading& r) {
    std::vector<MonitorEvent> out;
    // Adds an event with only a new value, as every starting-state event has.
    auto add = [&](MonitorEventKind kind, int node, const std::string& value) {
        MonitorEvent e = Make(target, r, kind, node);
        e.newValue = value;
        out.push_back(std::move(e));
    };
    if (r.paused) return out;
    if (!r.ok) {
        out.push_back(Failed(target, r));
        return out;
    }
    for (int n = MonitorReading::kFirstNode; n <= MonitorReading::kLastNode; ++n) {
        bool listed = false;
        // Nodes listed for the target are shown even when out, so the log says they were missing
        // at the start.
        for (int l : target.listedNodes) listed = listed || l == n;
        if (r.dataLink[n] || listed) add(MonitorEventKind::DataLink, n, InOut(r.dataLink[n]));
    }
    for (int n = MonitorReading::kFirstNode; n <= MonitorReading::kLastNode; ++n)
        if (TakesPart(r, n)) add(MonitorEventKind::UpperLayer, n, UpperLayerText(r.nodes[n]));
    for (int n = MonitorReading::kFirstNode; n <= MonitorReading::kLastNode; ++n)
        if (r.nodes[n].areaAllocError) add(MonitorEventKind::AreaAllocation, n, "error");
    for (int bit : ShownErrorBits()) {
        if (!((r.errorStatusWord >> bit) & 1)) continue;
        MonitorEvent e = Make(target, r, MonitorEventKind::ErrorBit, -1);
        e.bit = bit;
        e.label = ErrorBitLabel(bit);
        e.newValue = "on";
        out.push_back(std::move(e));
    }
    // The history count and the cycle times are always told, whatever their values.
    add(MonitorEventKind::History, -1, std::to_string(r.historyStored) + " records");
    add(MonitorEventKind::CycleTime, -1,
        "current " + std::to_string(r.cycle.refreshCurrent) + " ms, maximum " + std::to_string(r.cycle.refreshMaximum) +
            " ms, minimum " + std::to_string(r.cycle.refreshMinimum) + " ms");
    return out;
}

const char* CMonitorEvents::KindToken(MonitorEventKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.token;
    // A kind missing from kKinds falls back to "read".
    return "read";
}

// Leaves *kind untouched when the token is unknown.
bool CMonitorEvents::KindFromToken(const std::string& token, MonitorEventKind* kind) {
    for (const auto& k : kKinds) {
        if (token != k.token) continue;
        *kind = k.kind;
        return true;
    }
    return false;
}

std::string CMonitorEvents::IsoTime(std::chrono::system_clock::time_point time) {
    // Splits milliseconds since the epoch into whole seconds and a remainder from 0 to 999. For
    // -1500 ms, division gives -1 s and -500, which is corrected to -2 s and 500 ms, the same
    // instant.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    long millis = static_cast<long>(ms % 1000);
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    long offset = 0;
    // offset is read as seconds from UTC, as the division by 60 shows: 32400 gives 540 minutes,
    // printed +09:00, and -12600 gives -03:30.
    const std::tm local = LocalTime(seconds, &offset);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[16];
    // An offset is at most a day; the clamp also tells the compiler the text fits.
    const long minutes = std::min((offset < 0 ? -offset : offset) / 60, 24L * 60);
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);  // +09:00
    std::string z(zone);
    char out[64];
    std::snprintf(out, sizeof out, "%s.%03ld%s", stamp, millis, z.c_str());
    return out;
}

std::string CMonitorEvents::TextLine(const MonitorEvent& e) {
    // For example "TIME unit1 datalink node 3: out -> in (seen by unit1, unit2)". The node and bit
    // parts appear only when they are set.
    std::string line = IsoTime(e.time) + " " + e.target + " " + KindToken(e.kind);
    if (e.node >= 0) line += " node " + std::to_string(e.node);
    if (e.bit >= 0) line += " bit " + std::to_string(e.bit) + " " + e.label;
    line += ": ";
    if (e.hasOld) line += e.oldValue + " -> ";
    line += e.newValue;
    for (size_t i = 0; i < e.seenBy.size(); ++i) line += (i == 0 ? " (seen by " : ", ") + e.seenBy[i];
    return e.seenBy.empty() ? line : line + ")";
}

std::string CMonitorEvents::JsonLine(const MonitorEvent& e) {
    // ordered_json keeps keys in insertion order, so every line lists them alike. node and old are
    // always present, null when not set; bit, label and seen_by appear only when they apply.
    nlohmann::ordered_json j;
    j["time"] = IsoTime(e.time);
    j["target"] = e.target;
    j["kind"] = KindToken(e.kind);
    j["node"] = e.node >= 0 ? nlohmann::ordered_json(e.node) : nlohmann::ordered_json(nullptr);
    j["old"] = e.hasOld ? nlohmann::ordered_json(e.oldValue) : nlohmann::ordered_json(nullptr);
    j["new"] = e.newValue;
    if (e.bit >= 0) {
        j["bit"] = e.bit;
        j["label"] = e.label;
    }
    if (!e.seenBy.empty()) j["seen_by"] = e.seenBy;
    // Compact, on one line. The replace handler writes bytes that are not valid UTF-8 as U+FFFD
    // instead of throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string CMonitorEvents::CsvHeader() {
    return CsvLine({"time", "target", "kind", "node", "bit", "label", "old", "new"});
}

std::string CMonitorEvents::CsvRow(const MonitorEvent& e) {
    // An absent node, bit or old value becomes an empty cell, so every row keeps all eight
    // columns.
    return CsvLine({IsoTime(e.time), e.target, KindToken(e.kind), e.node >= 0 ? std::to_string(e.node) : "",
                    e.bit >= 0 ? std::to_string(e.bit) : "", e.label, e.hasOld ? e.oldValue : "", e.newValue});
}

// Counts every reading, but a paused one returns before m_last is set, so it neither ends nor
// starts an outage.
std::vector<MonitorEvent> CUnitEvents::Take(const MonitorReading& r, bool quietStart) {
    ++m_readings;
    std::vector<MonitorEvent> out;
    if (r.paused) return out;
    if (!r.ok) {
        // Told once per outage, however many reads fail.
        if (!m_last) {
            out.push_back(Failed(m_target, r));
            m_told = r.failure;
        } else if (m_last->ok) {
            const MonitorEvent failed = Failed(m_target, r);
            Change(out, failed, "ok", failed.newValue);
            m_told = r.failure;
        }
    } else if (m_last && !m_last->ok) {
        // The recovery is dated at this reading's time, the end of the first read that worked, and
        // names the reason told when the outage began. Changes are then found against the last
        // good reading. A unit that was never good gets its starting state here, even with
        // quietStart.
        Change(out, Make(m_target, r, MonitorEventKind::Read, -1), "failed: " + m_told, "ok");
        auto changes = m_lastGood ? CMonitorEvents::Detect(m_target, *m_lastGood, r)
                                  : CMonitorEvents::StartingState(m_target, r);
        for (auto& e : changes) out.push_back(std::move(e));
    } else if (m_last) {
        // m_last succeeded here, so it is also the last good reading.
        out = CMonitorEvents::Detect(m_target, *m_last, r);
    } else if (!quietStart) {
        out = CMonitorEvents::StartingState(m_target, r);
    }
    // Both are stored only after the comparison, so the next reading is compared against this one.
    m_last = r;
    if (r.ok) m_lastGood = r;
    return out;
}

void CEventOrder::Add(std::vector<MonitorEvent> events) {
    auto place = [this](const std::string& unit) { return std::find(m_units.begin(), m_units.end(), unit); };
    for (auto& e : events) {
        // Folding needs more than one unit and a kind that every unit sees; other events wait as
        // they are.
        if (m_units.size() > 1 && NetworkWide(e.kind)) {
            // Holds the last value handed in for this kind and node, whichever unit reported it.
            std::string& told = m_told[{e.kind, e.node}];
            // Units A and B both report node 5 "in". A's event waits with seenBy {A}; B's finds
            // the value already told and joins A's event, giving {A, B}. Had B been listed first,
            // it would be inserted before A and become the target. If A's event was already
            // released, B's report is dropped.
            if (told == e.newValue) {
                // Already told by another unit: while it waits, this one is added to its witnesses.
                for (auto& w : m_waiting) {
                    if (w.kind != e.kind || w.node != e.node || w.newValue != e.newValue ||
                        std::find(w.seenBy.begin(), w.seenBy.end(), e.target) != w.seenBy.end())
                        continue;
                    // place gives a unit's position in the list; a label that is not listed sorts
                    // last.
                    auto at = std::find_if(w.seenBy.begin(), w.seenBy.end(),
                                           [&](const std::string& s) { return place(s) > place(e.target); });
                    w.seenBy.insert(at, e.target);
                    w.target = w.seenBy.front();
                }
                continue;
            }
            // A new value for this kind and node starts a new event, whose first witness is its
            // own unit.
            told = e.newValue;
            e.seenBy = {e.target};
        }
        m_waiting.push_back(std::move(e));
    }
}

std::vector<MonitorEvent> CEventOrder::Release(std::chrono::system_clock::time_point until) {
    // A stable sort, so events of equal time keep the order they were added in.
    std::stable_sort(m_waiting.begin(), m_waiting.end(),
                     [](const MonitorEvent& a, const MonitorEvent& b) { return a.time < b.time; });
    // Everything dated up to and including until goes out; later events stay for the next call.
    const auto end =
        std::find_if(m_waiting.begin(), m_waiting.end(), [&](const MonitorEvent& e) { return e.time > until; });
    std::vector<MonitorEvent> out(std::make_move_iterator(m_waiting.begin()), std::make_move_iterator(end));
    m_waiting.erase(m_waiting.begin(), end);
    return out;
}
