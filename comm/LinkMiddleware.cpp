/*
 * Keeps projects of named PLC entries in memory, each entry a device string with a slot and a
 * comment, and rewrites the whole project as text into its storage after every change. OpenPlc
 * turns an entry, and its gateway entry if it names one, into a transport and a destination
 * address. SendCommand reads a command block, sends the request at once on the caller's thread,
 * and then either waits for the reply itself or queues the job for the worker thread. The reply,
 * or a time-out, goes back through the caller's callback as a result block. Initialize must come
 * first, and each PLC carries one command at a time.
 */
#include "comm/LinkMiddleware.h"

#include <chrono>
#include <cstring>
#include <sstream>

#include "comm/InProcessTransport.h"
#include "comm/UdpTransport.h"

namespace {
constexpr uint16_t kDefaultPort = 9600;
constexpr const char* kDefaultHost = "127.0.0.1";
// For each PLC, this many recently finished request ids are kept so that a stray reply can be
// counted as late or duplicate. Older ids are dropped.
constexpr size_t kFinishedKept = 64;
// How long the worker looks for the next command before it sleeps: a sequence sends its next
// command within microseconds of a completion, and waking a sleeping worker costs more than a
// loopback round trip.
constexpr std::chrono::microseconds kWorkerSpin(200);

// Built once on the first call. The constructor copies it into m_deviceTypes, and that copy is the
// list EnumDeviceTypes reports.
const std::vector<std::string>& BuiltInDeviceTypes() {
    static const std::vector<std::string> kTypes = {"VR4H", "VR4K", "VR3K", "VR3G", "ZephGateway",
                                                    "VR1A", "VR1B", "VR1C", "VR1D", "VR1E"};
    return kTypes;
}

// SaveProject writes a comment as one Comment= line, so each CR and LF becomes a space. For
// example "a\r\nb" becomes "a  b".
std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s) out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

// Command blocks and result blocks use host byte order. Wire encoding is done separately by
// EncodeDatagram.
void Put16Host(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
uint16_t Get16Host(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
}  // namespace

CLinkMiddleware::CLinkMiddleware(IClock& clock) : m_clock(clock), m_deviceTypes(BuiltInDeviceTypes()) {}

CLinkMiddleware::~CLinkMiddleware() { Shutdown(); }

uint16_t CLinkMiddleware::Initialize() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeated call returns kOk and does not start a second worker.
    if (m_initialised) return Mw::kOk;
    m_stop = false;
    // In carry-on-caller mode no worker is started, and SendCommand waits for the reply on the
    // caller's thread instead.
    if (!m_carryOnCaller) m_worker = std::thread([this] { WorkerLoop(); });
    m_initialised = true;
    return Mw::kOk;
}

void CLinkMiddleware::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return;
        // The stop flag is set under the lock. The worker is then woken and joined before any
        // transport is closed, so no job is carried over a closed transport. The worker leaves
        // only once its queue is empty.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : m_plcs)
        if (kv.second->transport) kv.second->transport->Close();
    m_plcs.clear();
    m_projects.clear();
    m_blocks.clear();
    m_initialised = false;
}

uint16_t CLinkMiddleware::OpenProject(void*, MemoryStorage* storage, const std::string& identity, int,
                                      uint16_t* project) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return Mw::kNotInitialised;
    // An identity that is empty or holds a path separator is refused. For example "a/b" gives
    // kFileError.
    if (identity.empty() || identity.find_first_of("/\\") != std::string::npos) return Mw::kFileError;
    uint16_t handle = m_nextProject++;
    // Handles skip 0 when they wrap, so after 65535 the next handle is 1.
    if (m_nextProject == 0) m_nextProject = 1;
    Project& p = m_projects[handle];
    p.identity = identity;
    p.storage = storage;
    *project = handle;
    // Entries still have to be added: not "nothing more to set up".
    return Mw::kOk;
}

uint16_t CLinkMiddleware::GetProjectFilePath(uint16_t project, std::string* path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_projects.find(project);
    if (it == m_projects.end()) return Mw::kBadHandle;
    // No file: the project lives in the storage only.
    path->clear();
    return Mw::kOk;
}

void CLinkMiddleware::CloseProject(uint16_t project) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_projects.erase(project);
}

uint16_t CLinkMiddleware::EnumDeviceTypes(EnumDeviceCallback callback, void* context) {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return Mw::kNotInitialised;
        names = m_deviceTypes;
    }
    // The callback runs on a copy of the list with the lock released, so it may call back into the
    // middleware. Any return other than 1 ends the enumeration.
    for (const std::string& n : names)
        if (callback(n.c_str(), context) != 1) break;
    return Mw::kOk;
}

uint16_t CLinkMiddleware::SetOfferedDeviceTypes(const std::string& names) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return Mw::kNotInitialised;
    m_offered = names;
    return Mw::kOk;
}

std::string CLinkMiddleware::OfferedDeviceTypes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offered;
}

uint16_t CLinkMiddleware::AddPlcEntry(uint16_t project, const std::string& name, const std::string& deviceString,
                                      const std::string& comment, std::string* slot) {
    CDeviceString parsed;
    if (!parsed.Parse(deviceString) || deviceString.empty()) return Mw::kBadDeviceString;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_projects.find(project);
    if (it == m_projects.end()) return Mw::kBadHandle;
    if (name.empty()) return Mw::kUnknownEntry;
    Project& p = it->second;
    // operator[] creates the entry the first time. Adding the same name again replaces its device
    // string and comment but keeps its slot.
    Entry& e = p.entries[name];
    if (e.slot.empty()) {
        char buf[8];
        // Slots are four zero-padded digits and wrap at 10000. For example nextSlot 7 gives "0007"
        // and 10003 gives "0003".
        std::snprintf(buf, sizeof buf, "%04u", p.nextSlot++ % 10000);
        e.slot = buf;
    }
    e.deviceString = deviceString;
    e.comment = OneLine(comment);
    if (slot) *slot = e.slot;
    SaveProject(p);
    return Mw::kOk;
}

uint16_t CLinkMiddleware::RemovePlcEntry(uint16_t project, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_projects.find(project);
    if (it == m_projects.end()) return Mw::kBadHandle;
    if (it->second.entries.erase(name) == 0) return Mw::kUnknownEntry;
    SaveProject(it->second);
    return Mw::kOk;
}

uint16_t CLinkMiddleware::EditPlcEntry(uint16_t project, const std::string&, const std::string& name,
                                       std::string* deviceString, std::string* comment) {
    // The entry and the editor are copied under the lock, and the editor then runs unlocked
    // because it may wait on a user. The entry is looked up again afterwards, since it or its
    // project may have been removed in the meantime.
    Entry current;
    EntryEditor editor;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_projects.find(project);
        if (it == m_projects.end()) return Mw::kBadHandle;
        auto e = it->second.entries.find(name);
        if (e == it->second.entries.end()) return Mw::kUnknownEntry;
        current = e->second;
        editor = m_editor;
    }
    // No editor (no user interface): nothing was changed, as if the user cancelled.
    if (!editor) return Mw::kCancelled;
    std::string ds = current.deviceString;
    std::string cm = current.comment;
    if (!editor(name, &ds, &cm)) return Mw::kCancelled;
    CDeviceString parsed;
    // An edited string that is empty or does not parse is refused, and nothing is stored.
    if (ds.empty() || !parsed.Parse(ds)) return Mw::kBadDeviceString;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_projects.find(project);
    if (it == m_projects.end()) return Mw::kBadHandle;
    auto e = it->second.entries.find(name);
    if (e == it->second.entries.end()) return Mw::kUnknownEntry;
    e->second.deviceString = ds;
    e->second.comment = OneLine(cm);
    SaveProject(it->second);
    *deviceString = ds;
    *comment = e->second.comment;
    return Mw::kOk;
}

std::unique_ptr<ITransport> CLinkMiddleware::MakeTransport(const CDeviceString& endpoint, std::string* error) {
    std::string link = endpoint.Get("NET", "LINK");
    // LINK=SIM, or simulate-all mode, selects the in-process peer, which must have been set. An
    // empty LINK or UDP selects UDP, and any other link is refused.
    if (link == "SIM" || m_simulateAll) {
        if (!m_simPeer) {
            *error = "no simulated unit in this program";
            return nullptr;
        }
        return std::make_unique<CInProcessTransport>(*m_simPeer, m_clock);
    }
    if (!link.empty() && link != "UDP") {
        *error = "unknown link " + link;
        return nullptr;
    }
    std::string host = endpoint.Has("NET", "HOST") ? endpoint.Get("NET", "HOST") : std::string(kDefaultHost);
    long port = endpoint.GetNumber("NET", "PORT", kDefaultPort);
    if (host.empty() || port <= 0 || port > 65535) {
        *error = "bad host or port";
        return nullptr;
    }
    auto udp = std::make_unique<CUdpTransport>(m_clock);
    if (!udp->Open(host, static_cast<uint16_t>(port), error)) return nullptr;
    return udp;
}

uint16_t CLinkMiddleware::OpenPlc(uint16_t project, const std::string& name, int, uint16_t* plc) {
    CDeviceString target;
    CDeviceString endpoint;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return Mw::kNotInitialised;
        auto it = m_projects.find(project);
        if (it == m_projects.end()) return Mw::kBadHandle;
        auto e = it->second.entries.find(name);
        if (e == it->second.entries.end()) {
            m_lastOpenError = "no PLC entry " + name;
            return Mw::kUnknownEntry;
        }
        if (!target.Parse(e->second.deviceString)) {
            m_lastOpenError = "malformed device string";
            return Mw::kBadDeviceString;
        }
        // Without a gateway, the target's own NET section gives the endpoint.
        endpoint = target;
        // Through a gateway: its endpoint carries the datagram, the target's addresses route it.
        std::string gate = target.Get("NET", "GATE");
        if (!gate.empty()) {
            auto g = it->second.entries.find(gate);
            if (g == it->second.entries.end()) {
                m_lastOpenError = "no gateway entry " + gate;
                return Mw::kUnknownEntry;
            }
            if (!endpoint.Parse(g->second.deviceString)) {
                m_lastOpenError = "malformed gateway device string";
                return Mw::kBadDeviceString;
            }
        }
    }
    // DNA and DA1 default to 0 and must fit in a byte. TMO is in milliseconds, defaults to 5000
    // and must be positive, so TMO=0 is refused.
    long network = target.GetNumber("ADDRESS", "DNA", 0);
    long node = target.GetNumber("ADDRESS", "DA1", 0);
    long timeout = target.GetNumber("NET", "TMO", 5000);
    if (network < 0 || network > 255 || node < 0 || node > 255 || timeout <= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastOpenError = "address or time-out out of range";
        return Mw::kBadDeviceString;
    }
    auto p = std::make_shared<Plc>();
    std::string error;
    p->transport = MakeTransport(endpoint, &error);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!p->transport) {
        m_lastOpenError = error;
        return Mw::kNoTransport;
    }
    // The unit byte is left at 0 here. Transmit sets it from each command's selector.
    p->destination = {static_cast<uint8_t>(network), static_cast<uint8_t>(node), 0};
    p->timeout = std::chrono::milliseconds(timeout);
    uint16_t handle = m_nextPlc++;
    if (m_nextPlc == 0) m_nextPlc = 1;
    m_plcs[handle] = p;
    *plc = handle;
    // Cleared on success, so LastOpenError describes only a failed last open.
    m_lastOpenError.clear();
    return Mw::kOk;
}

std::vector<std::string> CLinkMiddleware::EntryNames(uint16_t project) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    auto it = m_projects.find(project);
    if (it != m_projects.end())
        for (const auto& kv : it->second.entries) names.push_back(kv.first);
    return names;
}

bool CLinkMiddleware::EntryOf(uint16_t project, const std::string& name, std::string* deviceString,
                              std::string* comment) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_projects.find(project);
    if (it == m_projects.end()) return false;
    auto e = it->second.entries.find(name);
    if (e == it->second.entries.end()) return false;
    *deviceString = e->second.deviceString;
    *comment = e->second.comment;
    return true;
}

std::string CLinkMiddleware::LastOpenError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastOpenError;
}

std::string CLinkMiddleware::PlcAddress(uint16_t plc) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_plcs.find(plc);
    if (it == m_plcs.end()) return std::string();
    // The result is empty when the handle is unknown or the transport gives no endpoint. Otherwise
    // endpoint E with network 1 and node 2 gives "E network 1 node 2".
    const std::string endpoint = it->second->transport->Endpoint();
    if (endpoint.empty()) return std::string();
    const ZephAddress& d = it->second->destination;
    return endpoint + " network " + std::to_string(d.network) + " node " + std::to_string(d.node);
}

void CLinkMiddleware::ClosePlc(uint16_t plc) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_plcs.find(plc);
    if (it == m_plcs.end()) return;
    // The handle is removed first so that no new command can use it. The shared_ptr keeps the Plc
    // alive while the wait below runs until Complete clears busy and notifies m_wake.
    std::shared_ptr<Plc> p = it->second;
    m_plcs.erase(it);
    // A command still under way ends by its own time-out at the latest.
    m_wake.wait(lock, [&] { return !p->busy; });
    p->transport->Close();
}

std::string CLinkMiddleware::ReadDeviceValue(const std::string& deviceString, const std::string& section,
                                             const std::string& key) {
    CDeviceString d;
    if (!d.Parse(deviceString)) return std::string();
    return d.Get(section, key);
}

uint16_t CLinkMiddleware::WriteDeviceValue(std::string* deviceString, const std::string& section,
                                           const std::string& key, const std::string& value) {
    CDeviceString d;
    if (!d.Parse(*deviceString)) return Mw::kBadDeviceString;
    // Brackets, semicolons and colons are refused in the section and key, and semicolons in the
    // value. The device string is then written out again whole.
    if (section.empty() || key.empty() || section.find_first_of("[];:") != std::string::npos ||
        key.find_first_of("[];:") != std::string::npos || value.find(';') != std::string::npos)
        return Mw::kBadDeviceString;
    d.Set(section, key, value);
    *deviceString = d.Write();
    return Mw::kOk;
}

uint16_t CLinkMiddleware::AllocateBlock(int initialSize, int, uint32_t* block, uint8_t** address) {
    // A block must at least reach the data offset, so that the header fields fit. A smaller block
    // is refused with kBlockTooLarge.
    if (initialSize < static_cast<int>(CommandBlock::kData)) return Mw::kBlockTooLarge;
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t h = m_nextBlock++;
    if (m_nextBlock == 0) m_nextBlock = 1;
    auto& b = m_blocks[h];
    b.assign(static_cast<size_t>(initialSize), 0);
    *block = h;
    *address = b.data();
    return Mw::kOk;
}

uint16_t CLinkMiddleware::SizeBlock(int, size_t dataLength, int, uint32_t block, uint8_t** address) {
    if (dataLength > Mw::kMaxCommandData) return Mw::kBlockTooLarge;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_blocks.find(block);
    if (it == m_blocks.end()) return Mw::kBadHandle;
    // The block only grows, never shrinks, so the header and any data written so far stay in
    // place. The caller must use the address returned here.
    if (it->second.size() < CommandBlock::kData + dataLength) it->second.resize(CommandBlock::kData + dataLength);
    *address = it->second.data();
    return Mw::kOk;
}

void CLinkMiddleware::FreeBlock(uint32_t block) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.erase(block);
}

uint16_t CLinkMiddleware::SendCommand(uint16_t plc, uint16_t kind, uint32_t block, int, CompletionCallback callback,
                                      void* context) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_initialised || m_stop) return Mw::kNotInitialised;
    auto p = m_plcs.find(plc);
    auto b = m_blocks.find(block);
    if (p == m_plcs.end() || b == m_blocks.end() || !callback) return Mw::kBadHandle;
    if (kind != Mw::kCompletionKind) return Mw::kBadHandle;
    // Only one command per PLC may be in progress. A second send before the first callback gets
    // kPlcBusy.
    if (p->second->busy) return Mw::kPlcBusy;
    const std::vector<uint8_t>& bytes = b->second;
    uint16_t length = Get16Host(bytes.data() + CommandBlock::kDataLength);
    // The data length from the header must be within the limit and inside the block. For example,
    // a block of kData+10 bytes with length 12 is refused.
    if (length > Mw::kMaxCommandData || CommandBlock::kData + length > bytes.size()) return Mw::kBlockTooLarge;
    Job job;
    job.plcHandle = plc;
    job.plc = p->second;
    job.command = Get16Host(bytes.data() + CommandBlock::kCommand);
    job.selector = Get16Host(bytes.data() + CommandBlock::kSelector);
    job.data.assign(bytes.begin() + CommandBlock::kData, bytes.begin() + CommandBlock::kData + length);
    job.callback = callback;
    job.context = context;
    // busy is set before the lock is released, so a concurrent send to the same PLC sees it and is
    // refused.
    p->second->busy = true;
    job.requestId = m_nextRequestId++;
    if (m_nextRequestId == 0) m_nextRequestId = 1;
    lock.unlock();
    // The PLC is ours alone until its callback: the worker touches its transport only for a job.
    Transmit(job);
    // In this mode the reply is awaited here, and the callback runs before SendCommand returns.
    if (m_carryOnCaller) {
        Carry(job);
        return Mw::kOk;
    }
    lock.lock();
    m_jobs.push_back(std::move(job));
    // This flag lets the worker's spin see the job without taking the lock. The release store
    // pairs with the acquire load in WorkerLoop.
    m_jobsQueued.store(true, std::memory_order_release);
    lock.unlock();
    m_wake.notify_all();
    return Mw::kOk;
}

void CLinkMiddleware::Transmit(Job& job) {
    ZephDatagram request;
    request.kind = ZephDatagram::kRequest;
    request.requestId = job.requestId;
    request.destination = job.plc->destination;
    // The selector from the command block becomes the destination's unit byte.
    request.destination.unit = job.selector;
    request.command = job.command;
    request.data = job.data;
    std::vector<uint8_t> bytes = EncodeDatagram(request);
    if (m_frameLog) m_frameLog(true, bytes);
    std::string error;
    // Only success or failure is kept, and the error text is dropped. Carry reports a failed send
    // as kSendFailed.
    job.sent = job.plc->transport->Send(bytes, &error);
}

void CLinkMiddleware::PrepareRoute(std::string* device, std::string* gateway, const std::string& gatewayEntry,
                                   IDatagramPeer* simulated, int timeoutMs) {
    if (simulated) {
        SetSimulatedPeer(simulated);
        // LINK=SIM goes onto the gateway string when there is one, because OpenPlc takes the
        // endpoint from the gateway entry.
        WriteDeviceValue(gateway->empty() ? device : gateway, "NET", "LINK", "SIM");
    }
    // GATE is added only if the device does not already name one. A timeoutMs of 0 or less leaves
    // TMO unchanged, and the results of the writes are ignored.
    if (!gateway->empty() && ReadDeviceValue(*device, "NET", "GATE").empty())
        WriteDeviceValue(device, "NET", "GATE", gatewayEntry);
    if (timeoutMs > 0) WriteDeviceValue(device, "NET", "TMO", std::to_string(timeoutMs));
}

CLinkMiddleware::DropCounters CLinkMiddleware::Dropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

void CLinkMiddleware::WorkerLoop() {
    for (;;) {
        Job job;
        // With m_workerSpin set, the worker yields for up to 200 µs watching the flag before it
        // blocks. Without it, the spin window is zero.
        auto spinUntil = std::chrono::steady_clock::now() + (m_workerSpin ? kWorkerSpin : std::chrono::microseconds(0));
        while (!m_jobsQueued.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Stopping does not drop jobs, because the wait ends on m_stop but the worker returns
            // only once the queue is empty.
            m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping, and every queued command answered
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_jobsQueued.store(!m_jobs.empty(), std::memory_order_relaxed);
        }
        Carry(job);
    }
}

// Records each finished id and whether it ended without an answer. When the 65th id arrives, the
// oldest is pushed out.
void CLinkMiddleware::Remember(Plc& plc, uint32_t id, bool timedOut) {
    plc.finished.emplace_back(id, timedOut);
    if (plc.finished.size() > kFinishedKept) plc.finished.pop_front();
}

void CLinkMiddleware::Carry(Job& job) {
    Plc& plc = *job.plc;
    if (!job.sent) {
        Complete(job, Mw::kSendFailed, 0, {});
        return;
    }
    struct {
        uint32_t requestId;
        ZephAddress destination;
        uint16_t command;
    } request{job.requestId, plc.destination, job.command};
    // One deadline covers the whole exchange. Datagrams that are not ours do not extend it.
    IClock::TimePoint deadline = m_clock.Now() + plc.timeout;
    for (;;) {
        std::vector<uint8_t> in;
        ITransport::Receive r = plc.transport->ReceiveUntil(&in, deadline);
        if (r == ITransport::Receive::TimedOut) {
            Remember(plc, request.requestId, true);
            // A time-out is reported as status kOk with end code kEndTimeout, so the caller sees
            // it among the unit's end codes.
            Complete(job, Mw::kOk, Mw::kEndTimeout, {});
            return;
        }
        if (r == ITransport::Receive::Failed) {
            // A failed receive is remembered as unanswered, so a reply that arrives for it later
            // counts as late.
            Remember(plc, request.requestId, true);
            Complete(job, Mw::kSendFailed, 0, {});
            return;
        }
        if (m_frameLog) m_frameLog(false, in);
        ZephDatagram reply;
        DatagramCheck check = DecodeDatagram(in.data(), in.size(), &reply);
        // A reply is ours only if its kind, request id, command, source network and source node
        // all match. A BadLength datagram is still checked, so that a truncated reply of ours can
        // be recognised.
        bool ours = (check == DatagramCheck::Ok || check == DatagramCheck::BadLength) &&
                    reply.kind == ZephDatagram::kReply && reply.requestId == request.requestId &&
                    reply.command == request.command && reply.source.network == request.destination.network &&
                    reply.source.node == request.destination.node;
        if (ours && check == DatagramCheck::BadLength) {
            // Our reply, cut short: an error now rather than a time-out later.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_dropped.malformed;
        }
        if (ours) {
            Remember(plc, request.requestId, false);
            if (check == DatagramCheck::BadLength)
                Complete(job, Mw::kBadReply, 0, {});
            else
                Complete(job, Mw::kOk, reply.endCode, reply.data);
            return;
        }
        // Anything that is not ours is counted by kind under the lock, and the loop keeps waiting
        // until our reply arrives or the deadline passes.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (check != DatagramCheck::Ok && check != DatagramCheck::BadLength) {
            ++m_dropped.malformed;
            continue;
        }
        bool known = false;
        for (const auto& f : plc.finished) {
            // A reply to a recently finished id counts as late if that request went unanswered, or
            // as a duplicate if it was already answered.
            if (f.first == reply.requestId && reply.kind == ZephDatagram::kReply) {
                ++(f.second ? m_dropped.late : m_dropped.duplicate);
                known = true;
                break;
            }
        }
        // An unknown id counts as malformed when the datagram was cut short, and as stray
        // otherwise.
        if (!known) {
            if (check == DatagramCheck::BadLength)
                ++m_dropped.malformed;
            else
                ++m_dropped.stray;
        }
    }
}

void CLinkMiddleware::Complete(Job& job, uint16_t status, uint16_t endCode, const std::vector<uint8_t>& data) {
    // The result block holds the command, the end code and the data length in host order, followed
    // by the reply data.
    std::vector<uint8_t> result(CommandResult::kData + data.size(), 0);
    Put16Host(result.data() + CommandResult::kCommand, job.command);
    Put16Host(result.data() + CommandResult::kEndCode, endCode);
    Put16Host(result.data() + CommandResult::kDataLength, static_cast<uint16_t>(data.size()));
    if (!data.empty()) std::memcpy(result.data() + CommandResult::kData, data.data(), data.size());
    {
        // Free before calling back: the callback releases the caller, who may send at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        // busy is cleared and waiters are notified before the callback, so ClosePlc can go on and
        // the caller may send its next command from within the callback.
        job.plc->busy = false;
    }
    m_wake.notify_all();
    job.callback(0, Mw::kCompletionKind, result.data(), status, job.context);
}

// Writes an INI-like text: a header comment, then for each entry a [name] section with Slot,
// Device and Comment lines, in the map's key order. Nothing is stored when the project has no
// storage.
void CLinkMiddleware::SaveProject(const Project& p) {
    std::ostringstream out;
    out << "; LinkSmith project " << p.identity << "\n";
    for (const auto& kv : p.entries) {
        out << "[" << kv.first << "]\n";
        out << "Slot=" << kv.second.slot << "\n";
        out << "Device=" << kv.second.deviceString << "\n";
        out << "Comment=" << kv.second.comment << "\n";
    }
    if (p.storage) p.storage->bytes = out.str();
}
