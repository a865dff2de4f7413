#include "network/NetworkOperations.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "comm/CommuProcess.h"
#include "comm/DeviceCatalog.h"
#include "comm/DeviceString.h"
#include "comm/ExitStatus.h"
#include "comm/UnitSession.h"
#include "model/Messages.h"
#include "network/NetworkPlan.h"
#include "network/NodeList.h"
#include "platform/ThreadGroup.h"
#include "workflow/UnitOperations.h"

namespace {
constexpr int kAskNetworkWrite = 40180;

// A node's sequence takes some 25 KB of stack; a Windows thread's default leaves room for the
// progress and question callbacks and for name lookups.
constexpr size_t kNodeStack = 1 << 20;

// One node's messages are kept rather than shown (the session keeps the last one, which tells
// why a sequence stopped); its questions go to the run's ask callback, one at a time.
class CNodePrompter : public IPrompter {
public:
    using Ask = std::function<PromptAnswer(int id, const std::vector<std::string>& inserts, PromptButtons buttons)>;
    explicit CNodePrompter(Ask ask) : m_ask(std::move(ask)) {}

    PromptAnswer Show(int id, const std::vector<std::string>& inserts, PromptButtons buttons, PromptIcon) override {
        if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
        return m_ask(id, inserts, buttons);
    }

private:
    Ask m_ask;
};

void Fail(NetworkNodeResult& r, int exitCode, int id, const std::string& text, const std::string& code = {}) {
    r.outcome = NodeOutcome::Failed;
    r.exitCode = exitCode;
    r.messageId = id;
    r.text = text;
    r.code = code;
}

// A node's row from its unit operation's result.
void Take(NetworkNodeResult& r, const UnitResult& unit) {
    switch (unit.outcome) {
    case UnitOutcome::Done: r.outcome = NodeOutcome::Done; break;
    case UnitOutcome::Differences: r.outcome = NodeOutcome::Differences; break;
    case UnitOutcome::Failed: Fail(r, unit.failure.exitCode, unit.failure.id, unit.failure.text, unit.failure.code); break;
    }
    if (unit.outcome != UnitOutcome::Failed) r.exitCode = unit.ExitStatus();
    r.rows = unit.rows;
}

}  // namespace

int NetworkRunResult::ExitStatus() const {
    if (cancelled) return kExitCancelled;
    // The statuses rise with how bad it is: a unit's failure (4) over the link's (3) over a
    // refusal (2) over a difference (1).
    int worst = refusedBy.empty() ? 0 : 2;
    for (const auto& n : nodes) worst = std::max(worst, n.exitCode);
    // The data link as the units see it differs from the network file.
    if (!unlisted.empty() || !unseen.empty()) worst = std::max(worst, 1);
    return worst;
}

size_t NetworkRunResult::Count(NodeOutcome outcome) const {
    return static_cast<size_t>(
        std::count_if(nodes.begin(), nodes.end(), [outcome](const NetworkNodeResult& n) { return n.outcome == outcome; }));
}

CNetworkOperations::CNetworkOperations(const CNetworkPlan& plan, NetworkOperationOptions options)
    : m_plan(plan), m_options(std::move(options)) {}

CNetworkOperations::~CNetworkOperations() = default;

void CNetworkOperations::Cancel() {
    m_cancel = true;
}

const char* CNetworkOperations::OutcomeName(NodeOutcome outcome) {
    switch (outcome) {
    case NodeOutcome::Pending: return "pending";
    case NodeOutcome::Running: return "running";
    case NodeOutcome::Done: return "done";
    case NodeOutcome::Differences: return "differences";
    case NodeOutcome::Failed: return "failed";
    case NodeOutcome::Cancelled: return "cancelled";
    }
    return "";
}

void CNetworkOperations::Route(const NetworkNode& node, const NetworkOperationOptions& options, std::string* device,
                               std::string* gateway) {
    *device = node.device.empty() ? std::string(CCommuProcess::kDefaultDeviceString) : node.device;
    *gateway = options.gateway.empty() ? node.gateway : options.gateway;
    const bool routed = !options.gateway.empty() || options.simulatedPeer;
    CDeviceString d;
    if (!routed || !d.Parse(*device) || d.Has("ADDRESS", "DNA") || d.Has("ADDRESS", "DA1")) return;
    d.Set("ADDRESS", "DNA", std::to_string(options.networkAddress));
    d.Set("ADDRESS", "DA1", std::to_string(node.Number()));
    *device = d.Write();
}

std::vector<NetworkFinding> CNetworkOperations::WriteRefusals(const CNetworkPlan& plan) {
    CNetworkCheck check;
    std::vector<NetworkFinding> errors;
    for (auto& f : check.Run(plan))
        if (f.error) errors.push_back(std::move(f));
    return errors;
}

bool CNetworkOperations::AskToWrite(const CNetworkPlan& plan, const std::vector<int>& only, IPrompter& prompter) {
    std::vector<int> numbers = only;
    if (numbers.empty())
        for (const auto& n : plan.nodes) numbers.push_back(n.Number());
    std::sort(numbers.begin(), numbers.end());
    return prompter.Show(kAskNetworkWrite, {std::to_string(numbers.size()), NodeListText(numbers)}, PromptButtons::YesNo,
                         PromptIcon::Exclamation) == PromptAnswer::Yes;
}

std::vector<std::string> CNetworkOperations::PlanFilesIn(const CNetworkPlan& plan, const std::string& outDir) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::u8path(outDir);
    // The files were read (or found to be no settings file), so they exist; their folders are
    // compared once each (most plans keep every file beside the network file).
    std::map<fs::path, bool> inDir;
    std::vector<std::string> held;
    auto hold = [&](const std::string& file) {
        fs::path folder = fs::u8path(file).parent_path();
        if (folder.empty()) folder = ".";
        auto at = inDir.find(folder);
        if (at == inDir.end()) {
            std::error_code ec;
            at = inDir.emplace(folder, fs::equivalent(folder, dir, ec)).first;
        }
        if (at->second) held.push_back(file);
    };
    hold(plan.file.sourcePath);
    for (const auto& n : plan.nodes)
        if (n.readState != NodeReadState::Unreadable) hold(n.entry.path);
    return held;
}

// A node not read this time: the file an earlier read left under its name would look current.
void CNetworkOperations::SetAside(NetworkNodeResult& result, const std::vector<std::string>& planFiles) const {
    namespace fs = std::filesystem;
    const fs::path target = fs::u8path(m_readTargets[result.index]);
    std::error_code ec;
    if (!fs::is_regular_file(target, ec)) return;
    // With --force the folder may hold the plan's own files: those stay where they are.
    for (const auto& f : planFiles)
        if (fs::equivalent(target, fs::u8path(f), ec)) return;
    // An earlier NAME.old is kept too: the next free NAME.old2, NAME.old3, ...
    fs::path aside = target;
    aside += ".old";
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = target;
        aside += ".old" + std::to_string(n);
    }
    fs::rename(target, aside, ec);
    if (!ec) result.setAside = aside.u8string();
}

std::string CNetworkOperations::ReadTarget(const std::string& outDir, const NetworkNode& node) {
    // Paths are UTF-8 on every system (u8path: the wide name on Windows, the bytes on Linux).
    return (std::filesystem::u8path(outDir) / std::filesystem::u8path(node.entry.file).filename()).u8string();
}

void CNetworkOperations::Report(const NetworkNodeResult& result, const Progress& progress) {
    if (!progress) return;
    std::lock_guard<std::mutex> lock(m_reportMutex);
    progress(result);
}

NetworkRunResult CNetworkOperations::Run(NetworkOperation operation, const Progress& progress) {
    NetworkRunResult run;
    run.operation = operation;
    const std::set<int> only(m_options.only.begin(), m_options.only.end());
    for (size_t i = 0; i < m_plan.nodes.size(); ++i) {
        if (!only.empty() && !only.count(m_plan.nodes[i].Number())) continue;
        NetworkNodeResult row;
        row.index = i;
        row.node = m_plan.nodes[i].Number();
        row.file = m_plan.nodes[i].entry.file;
        run.nodes.push_back(std::move(row));
    }
    if (operation == NetworkOperation::Write) {
        run.refusedBy = WriteRefusals(m_plan);
        if (!run.refusedBy.empty()) {
            for (auto& r : run.nodes) {
                Fail(r, kExitRefused, 0, "not written: the network check found " + std::to_string(run.refusedBy.size()) + " error(s)");
                Report(r, progress);
            }
            return run;
        }
    }
    if (operation == NetworkOperation::Read) {
        // Two nodes whose files share a name get theirs under the node number, so neither is lost.
        std::map<std::string, int> names;
        for (const auto& n : m_plan.nodes) ++names[ReadTarget(m_options.outDir, n)];
        m_readTargets.assign(m_plan.nodes.size(), std::string());
        for (size_t i = 0; i < m_plan.nodes.size(); ++i) {
            const NetworkNode& n = m_plan.nodes[i];
            std::string target = ReadTarget(m_options.outDir, n);
            if (names[target] > 1)
                target = (std::filesystem::u8path(m_options.outDir) /
                          std::filesystem::u8path("node" + std::to_string(n.Number()) + "-" +
                                                  std::filesystem::u8path(n.entry.file).filename().u8string()))
                             .u8string();
            m_readTargets[i] = target;
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::u8path(m_options.outDir), ec);
    }

    m_catalogFile = CDeviceCatalog::InstalledPath();
    const size_t count = run.nodes.size();
    size_t jobs = m_options.jobs > 0 ? static_cast<size_t>(m_options.jobs) : count;
    jobs = std::min(jobs, count);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++) RunNode(operation, run.nodes[i], progress);
    };
    // The nodes run on threads 1..jobs, each of which first starts up to two more: the threads
    // of a large run are up in a few steps, not one after another behind the nodes already
    // working. This thread joins each one as soon as it is done, in the order they end (the
    // first to end has most likely exited), so the run ends right after its last node; the
    // group's stacks keep a thread's end short (see CThreadGroup).
    std::vector<unsigned char> state(jobs + 1, 0);
    constexpr unsigned char kStarted = 1, kDone = 2;
    std::vector<size_t> joinable;  // started and done, in the order they ended
    size_t started = 0;
    std::mutex mutex;
    std::condition_variable ended;
    auto mark = [&](size_t t, unsigned char bit) {  // under mutex
        state[t] |= bit;
        if (state[t] != (kStarted | kDone)) return;
        joinable.push_back(t);
        ended.notify_one();
    };
    std::function<void(size_t)> body;
    CThreadGroup threads(jobs, kNodeStack);  // last, so it is gone before what its threads use
    auto startChildren = [&](size_t t) {
        for (size_t c = 2 * t + 1; c <= std::min(2 * t + 2, jobs); ++c) {
            // Short of threads (a system limit): the threads there are take the other nodes.
            if (!threads.Start(c - 1, [&body, c] { body(c); })) break;
            std::lock_guard<std::mutex> lock(mutex);
            ++started;
            mark(c, kStarted);
        }
    };
    body = [&](size_t t) {
        startChildren(t);
        worker();
        std::lock_guard<std::mutex> lock(mutex);
        mark(t, kDone);
    };
    startChildren(0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (started == 0) {
            // Not one thread could be started: this one works through the nodes.
            lock.unlock();
            worker();
            lock.lock();
        }
        // Every thread starts its children before its nodes, so once as many threads are joined
        // as were started, none is left to start more.
        for (size_t joined = 0; joined < started; ++joined) {
            ended.wait(lock, [&] { return joined < joinable.size(); });
            const size_t t = joinable[joined];
            lock.unlock();
            threads.Join(t - 1);
            lock.lock();
        }
    }
    run.cancelled = m_cancel;
    if (operation == NetworkOperation::Read) {
        // Only the plan's files in the output folder can be a read's target (none without --force).
        const std::vector<std::string> planFiles = PlanFilesIn(m_plan, m_options.outDir);
        for (auto& r : run.nodes)
            if (r.outcome != NodeOutcome::Done) SetAside(r, planFiles);
    }

    if (operation == NetworkOperation::Status) {
        std::set<int> seen;
        bool anyRead = false;
        for (const auto& r : run.nodes) {
            anyRead = anyRead || r.statusRead;
            seen.insert(r.participating.begin(), r.participating.end());
        }
        for (int n : seen)
            if (!m_plan.Find(n)) run.unlisted.push_back(n);
        // A cancelled run did not read every unit: what none of them saw says nothing.
        if (anyRead && !run.cancelled) {
            std::set<int> listed;
            for (const auto& n : m_plan.nodes) listed.insert(n.Number());
            for (int n : listed)
                if (n >= kLowestNodeNumber && n <= kHighestNodeNumber && !seen.count(n)) run.unseen.push_back(n);
        }
    }
    return run;
}

void CNetworkOperations::RunNode(NetworkOperation operation, NetworkNodeResult& result, const Progress& progress) {
    const auto started = std::chrono::steady_clock::now();
    auto finish = [&] {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Report(result, progress);
    };
    if (m_cancel) {
        result.outcome = NodeOutcome::Cancelled;
        result.exitCode = kExitCancelled;
        return finish();
    }
    result.outcome = NodeOutcome::Running;
    Report(result, progress);

    const NetworkNode& node = m_plan.nodes[result.index];
    if (node.readState == NodeReadState::NotSettings) {
        Fail(result, kExitRefused, 0, node.entry.file + ": " + node.ReadProblem());
        return finish();
    }
    if (!node.Readable() || !node.record) {
        Fail(result, kExitRefused, Msg::kFileNotFound, FormatMessage(Msg::kFileNotFound, {node.entry.path}));
        return finish();
    }
    if (operation == NetworkOperation::Write && node.readState == NodeReadState::Defaults) {
        // Defaults put in for bad values are not what the file's author meant to send.
        Fail(result, kExitRefused, 0,
             node.entry.file + ": not written: values of the file were replaced by defaults; fix the file first");
        return finish();
    }

    // The connection: the node's own, or routed through the run's gateway or simulated peer.
    UnitRoute route;
    Route(node, m_options, &route.device, &route.gateway);
    route.unit = node.unit;
    route.timeoutMs = m_options.timeoutMs;
    route.simulated = m_options.simulatedPeer;
    UnitSessionOptions session;
    session.catalog = m_catalogFile;
    // Many nodes wait at once: spinning for a reply would only take the processors from the
    // nodes that have work to do. When nothing stops a command mid-way, the node's thread
    // carries its commands itself: one thread per node instead of two.
    session.sideBySide = true;
    session.carryOnCaller = !m_options.stopMidCommand;
    // A cancel ends the wait for the command under way; the sequence then stops. Otherwise it
    // lets the command under way finish and stops the node before its next.
    if (m_options.stopMidCommand)
        session.pump = [this] { return !m_cancel.load(); };
    else
        session.stopBeforeCommand = [this] { return m_cancel.load(); };

    // Its own copy: the workflow stores into the record, and the plan stays as it was read. A
    // read starts from a fresh record, as a read into a new file does.
    auto record = operation == NetworkOperation::Read ? std::make_unique<CUnitSettings>()
                                                      : std::make_unique<CUnitSettings>(*node.record);
    CNodePrompter prompter([this, &result](int id, const std::vector<std::string>& inserts, PromptButtons buttons) {
        std::lock_guard<std::mutex> lock(m_askMutex);
        if (m_options.ask) return m_options.ask(result, id, inserts, buttons);
        return buttons == PromptButtons::OkCancel ? PromptAnswer::Ok : PromptAnswer::Yes;
    });
    CUnitSession unit(route, *record, prompter, session);
    unit.Comm().SetChunkProgress([this, &result, &progress](int done, int total) {
        result.chunksDone = done;
        result.chunksTotal = total;
        Report(result, progress);
    });

    bool written = false;  // a write --verify got as far as its verify
    switch (operation) {
    case NetworkOperation::Read: {
        const UnitResult read = ReadUnit(unit, *record, m_readTargets[result.index]);
        Take(result, read);
        if (read.outcome == UnitOutcome::Done) result.outFile = m_readTargets[result.index];
        break;
    }
    case NetworkOperation::Write: {
        // The user agreed once for the whole network before the run.
        Take(result, WriteUnit(unit, *record, true));
        if (result.outcome != NodeOutcome::Done || !m_options.verifyAfterWrite) break;
        written = true;
        Take(result, VerifyUnit(unit, *record));
        result.verified = result.outcome != NodeOutcome::Failed;
        break;
    }
    case NetworkOperation::Verify:
        Take(result, VerifyUnit(unit, *record));
        break;
    case NetworkOperation::Status: {
        UnitResult status = CheckUnit(unit);
        CCommuProcess& comm = unit.Comm();
        // Both reads or none: a row shows what the unit sees only when it was all read.
        const bool read = status.outcome == UnitOutcome::Done && comm.ReadDataLinkStatus() && !comm.m_error &&
                          comm.ReadErrorStatusWord() && !comm.m_error;
        if (status.outcome == UnitOutcome::Done && !read) {
            status.outcome = UnitOutcome::Failed;
            status.failure = unit.Failure();
        }
        Take(result, status);
        if (!read) break;
        for (int n = kLowestNodeNumber; n <= kHighestNodeNumber; ++n)
            if (record->status.participation[n]) result.participating.push_back(n);
        result.errorStatusWord = record->status.errorStatusWord;
        result.statusRead = true;
        break;
    }
    }
    if (result.outcome == NodeOutcome::Failed) {
        // The middleware's own words on why the PLC did not open (it has none once one opened).
        const std::string why = unit.OpenError();
        if (!why.empty()) result.text += " (" + why + ")";
        // A cancel stopped the sequence between or during commands (no fault of the unit or the
        // link): the node is cancelled; a write that had moved chunks of its table keeps a
        // failed row that says so.
        const bool cancelled = m_cancel && unit.Comm().LastFailure().kind == CCommuProcess::FailureKind::None;
        const bool partial = operation == NetworkOperation::Write && result.chunksDone > 0 && !written;
        if (cancelled) {
            NetworkNodeResult row;
            row.index = result.index;
            row.node = result.node;
            row.file = result.file;
            row.outcome = partial ? NodeOutcome::Failed : NodeOutcome::Cancelled;
            row.exitCode = kExitCancelled;
            if (partial) row.text = "cancelled";
            if (written) row.text = "written; cancelled before its verify";
            row.chunksDone = result.chunksDone;
            row.chunksTotal = result.chunksTotal;
            result = row;
        }
        if (partial) result.text += "; the unit may now hold a partial mapping table";
    }
    finish();
}
