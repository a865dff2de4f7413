/*
 * Reads one unit through a session that keeps its settings in memory. Each Read opens the session,
 * takes a watch lease on the unit's key, runs the unit check and the status reads on the comm
 * process, then copies the status area those reads filled into a MonitorReading. A failed step
 * closes the session and records a reason.
 */
#include "monitor/UnitReader.h"

#include <algorithm>

#include "comm/StatusReplies.h"
#include "comm/UnitLease.h"
#include "monitor/MonitorTargets.h"
#include "workflow/UnitOperations.h"

namespace {
UnitSessionOptions ReaderOptions() {
    UnitSessionOptions options;
    // The monitor's entries live in memory only: it neither reads nor writes the program's profile.
    options.profile.clear();
    // Open for hours: the unit is leased around each read instead.
    options.leaseWhileOpen = false;
    return options;
}
}  // namespace

CUnitReader::CUnitReader(MonitorTarget target, IDatagramPeer* simulated)
    : m_target(std::move(target)),
      m_record(std::make_unique<CUnitSettings>()),
      m_session(CMonitorTargets::Route(m_target, simulated), *m_record, m_prompter, ReaderOptions()) {}

CUnitReader::~CUnitReader() = default;

bool CUnitReader::ReadHistoryCount() {
    // The first window of the history read: the counts, and up to 20 records beside them.
    CCommuProcess& comm = m_session.Comm();
    // Records from index 0, twenty of them; m_error is cleared so an error left by an earlier
    // command does not fail this one.
    comm.m_historyStart = 0;
    comm.m_historyCount = 20;
    comm.m_error = 0;
    // The decoder fills the settings' status area from the reply; when decoding fails, its result
    // is what ReportBadReply returns for the command.
    auto decoder = [](CCommuProcess& self, uint16_t cmd, const uint8_t* d, size_t n) {
        return CStatusReplies::DecodeHistory(0, d, n, self.Settings().status) || self.ReportBadReply(cmd);
    };
    // Success needs both RunCommand to return true and m_error to still be 0 afterwards.
    return comm.RunCommand(0x2102, comm.m_unitNumber, CStatusReplies::HistoryRequest(0, 20), decoder) &&
           comm.m_error == 0;
}

MonitorReading CUnitReader::Read() {
    MonitorReading reading;
    reading.started = std::chrono::system_clock::now();
    const auto start = std::chrono::steady_clock::now();
    // Cleared so a message captured during an earlier read is not given as this read's failure.
    m_prompter.last.clear();
    std::string why;
    bool ok = m_session.Open();
    // The lease lives until Read returns, so the unit stays held while the reading is built.
    CUnitLease lease;
    if (ok) {
        const std::string key = m_session.Comm().UnitKey();
        lease = CUnitLease::TakeToWatch(key);
        // An empty key goes on without a lease; only a refused lease on a known key pauses. A
        // paused reading has ok false, no failure text and seconds 0, and the session is left
        // open.
        if (!lease && !key.empty()) {
            reading.paused = true;
            reading.time = std::chrono::system_clock::now();
            return reading;
        }
        CCommuProcess& comm = m_session.Comm();
        // The chain stops at the first false step, so later reads are not sent; the last step
        // reads the whole history or only the count window, by m_wholeHistory.
        ok = CheckUnit(m_session).outcome == UnitOutcome::Done && comm.ReadDataLinkStatus() &&
             comm.ReadNetworkStatus() && comm.ReadErrorStatusWord() && comm.ReadCycleTime() &&
             (m_wholeHistory ? comm.ReadErrorHistory() : ReadHistoryCount());
    }
    if (!ok) {
        const std::string reason = m_session.OpenError();
        // The reason is the open error if there is one, else the prompter's last captured message,
        // else the session's failure text; "no answer" is used below only when all three are
        // empty.
        why = !reason.empty() ? reason : !m_prompter.last.empty() ? m_prompter.last : m_session.Failure().text;
        // Closed so the next Read reopens the session.
        m_session.Close();
    }
    reading.time = std::chrono::system_clock::now();
    reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        reading.failure = why.empty() ? std::string("no answer") : why;
        return reading;
    }
    const StatusArea& s = m_record->status;
    reading.ok = true;
    // Node 0 gets its dataLink flag but keeps default NodeFlags.
    for (int n = 0; n < 256; ++n) {
        reading.dataLink[n] = s.participation[n] != 0;
        // Entry n - 1 holds node n; node 0 has none.
        if (n == 0) continue;
        const NodeStatusEntry& e = s.nodeStatus[n - 1];
        reading.nodes[n] = {e.areaAllocError != 0, e.participating != 0, e.upperLayerError != 0,
                            e.upperLayerRunning != 0};
    }
    reading.errorStatusWord = s.errorStatusWord;
    reading.cycle = s.cycleTime;
    reading.historyMax = s.historyMaxRecords;
    reading.historyStored = s.historyStored;
    reading.historyRead = m_wholeHistory;
    if (m_wholeHistory) {
        // Clamped to the array's capacity, so a stored count above it copies only that many; with
        // 5 stored, 5 records are copied, oldest first.
        const int count = std::min<int>(s.historyStored, kMaxHistoryRecords);
        reading.history.assign(s.historyRecords, s.historyRecords + count);
    }
    return reading;
}
