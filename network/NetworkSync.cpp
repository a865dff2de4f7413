/*
 * Works out, for each node of a loaded plan, what its mapping table should be and which settings
 * files that changes, then writes those files as one set. Prepare must run first. It refuses on
 * any network file error, any node not read cleanly, or more senders than a table holds; otherwise
 * it fills the change list that Writer, WriteRefusals and Write read. SyncTable builds one table
 * from the plan's senders: with keepNodes it only corrects the existing records in place,
 * otherwise it rebuilds them in node-number order. Recover and Undo act on the files of a network
 * path alone and need no plan.
 */
#include "network/NetworkSync.h"

#include <algorithm>

#include "platform/FileSystemOps.h"
#include "network/NetworkPlan.h"

// The image is changed in place. oldCount is clamped to the table's capacity, so a bad entryCount
// cannot make the loops read past the entries array.
void CNetworkSync::SyncTable(const CNetworkPlan& plan, size_t index, bool keepNodes, SettingsImage& image) {
    const NetworkNode& self = plan.nodes[index];
    const uint32_t oldCount = std::min<uint32_t>(image.entryCount, kMaxMappingEntries);
    // Offsets and sizes are stored as 16-bit values; the sender's two send areas go into the
    // entry's two area pairs, and a sender without a record gives zeros.
    auto fill = [](MappingEntry& e, const NetworkNode& sender) {
        const SendArea a1 = sender.Sending(1), a2 = sender.Sending(2);
        e.area1Offset = static_cast<uint16_t>(a1.start);
        e.area1Size = static_cast<uint16_t>(a1.size);
        e.area2Offset = static_cast<uint16_t>(a2.start);
        e.area2Size = static_cast<uint16_t>(a2.size);
    };
    if (keepNodes) {
        // Records of nodes outside the network (and of the node itself) have nothing to follow.
        for (uint32_t i = 0; i < oldCount; ++i) {
            // Find gives the first node with a number, so both tests are needed: when this node
            // repeats another's number, Find returns that other node, which must still not be
            // followed.
            const NetworkNode* sender = plan.Find(image.entries[i].nodeNumber);
            if (sender && sender != &self && sender->Number() != self.Number()) fill(image.entries[i], *sender);
        }
    } else {
        // The old entries are copied first because image.entries is overwritten from index 0 while
        // old receive data orders are still being looked up.
        MappingEntry old[kMaxMappingEntries];
        std::copy(image.entries, image.entries + kMaxMappingEntries, old);
        uint32_t count = 0;
        // Node numbers ascending, whatever the order of the network file.
        for (int number = kLowestNodeNumber; number <= kHighestNodeNumber && count < kMaxMappingEntries; ++number) {
            const NetworkNode* sender = plan.Find(number);
            // A number absent from the plan, the node itself, and a node that sends in neither
            // area get no record; the scan also stops once the table is full, a case Prepare
            // refuses before anything is written.
            if (!sender || number == self.Number()) continue;
            if (!sender->Sending(1).Sends() && !sender->Sending(2).Sends()) continue;
            // Everything except the number, the carried receive data order and the four area
            // fields starts zeroed.
            MappingEntry e{};
            e.nodeNumber = static_cast<uint16_t>(number);
            // Example: an old table holding node 5 with receive data order 1 gives the new node 5
            // entry that order, wherever the entry now lands.
            for (uint32_t i = 0; i < oldCount; ++i) {
                if (old[i].nodeNumber == number) {
                    e.receiveDataOrder = old[i].receiveDataOrder;
                    break;
                }
            }
            fill(e, *sender);
            image.entries[count++] = e;
        }
        // Slots past the new count are cleared so a shorter table leaves no stale records behind.
        for (uint32_t i = count; i < kMaxMappingEntries; ++i) image.entries[i] = MappingEntry{};
        image.entryCount = count;
    }
    // The editor saves the number of records as the FA Link node count.
    image.faLinkNodeCount = static_cast<uint16_t>(image.entryCount);
}

// Gathers every refusal before returning rather than stopping at the first, so all of them can be
// shown; every false return leaves m_changes empty.
bool CNetworkSync::Prepare(bool keepNodes) {
    m_refusals.clear();
    m_changes.clear();
    for (const auto& p : m_plan.file.Problems())
        if (p.error) m_refusals.push_back(m_plan.file.ProblemLine(p));
    if (!m_refusals.empty()) return false;

    // senders counts the readable nodes that send in either area; it decides the table sizes
    // checked below.
    int senders = 0;
    for (const auto& n : m_plan.nodes) {
        const std::string who = "node " + std::to_string(n.Number()) + ": " + n.entry.file;
        if (!n.Readable())
            m_refusals.push_back(who + ": " + n.ReadProblem());
        else if (n.readState == NodeReadState::Defaults)
            m_refusals.push_back(who + ": read with defaults put in for bad values; correct it first");
        else if (n.Sending(1).Sends() || n.Sending(2).Sends())
            ++senders;
    }
    if (!m_refusals.empty()) return false;
    // Every table holds at least senders - 1 records (a sending node leaves out only itself), so
    // past this point no node can be synced.
    if (!keepNodes && senders - 1 > kMaxMappingEntries) {
        m_refusals.push_back(std::to_string(senders) + " nodes send, but a mapping table holds at most " +
                             std::to_string(kMaxMappingEntries) + " other nodes");
        return false;
    }

    for (size_t i = 0; i < m_plan.nodes.size(); ++i) {
        const NetworkNode& n = m_plan.nodes[i];
        auto after = std::make_unique<CUnitSettings>(*n.record);
        SyncTable(m_plan, i, keepNodes, after->pc);
        // The non-sending node's table holds every sender; a sending node's one fewer.
        const bool sends = n.Sending(1).Sends() || n.Sending(2).Sends();
        // With senders equal to kMaxMappingEntries + 1 the check above passes, but a node that
        // does not send would need all of them; only such nodes are refused here, after SyncTable
        // has silently cut their table short.
        if (!keepNodes && senders - (sends ? 1 : 0) > kMaxMappingEntries) {
            m_refusals.push_back("node " + std::to_string(n.Number()) + ": more than " +
                                 std::to_string(kMaxMappingEntries) + " other nodes send");
            continue;
        }
        // Both sides go through the same serializer with the same carried values, so only the
        // differences SyncTable made count, not how the file happened to be written.
        std::string newBytes = CNetworkPlan::Serialize(n, *after);
        CUnitSettings before(*n.record);
        if (newBytes == CNetworkPlan::Serialize(n, before)) continue;
        // An old-version file is refused only when its table would change; an unchanged one is
        // left alone.
        if (n.oldVersion) {
            m_refusals.push_back("node " + std::to_string(n.Number()) + ": " + n.entry.file +
                                 " is an old-version settings file; convert it to .lsm first");
            continue;
        }
        m_changes.push_back({i, std::move(after), std::move(newBytes)});
    }
    // All or nothing: one refused node discards the changes worked out for every other node.
    if (!m_refusals.empty()) {
        m_changes.clear();
        return false;
    }
    return true;
}

// Each change is added with its new bytes and the bytes read when the plan was loaded, as one set
// tied to the network file's path.
CFileSetWriter CNetworkSync::Writer(CFileSystemOps& ops) const {
    CFileSetWriter writer(ops, m_plan.file.sourcePath);
    for (const auto& c : m_changes) writer.Add(m_plan.nodes[c.node].entry.path, c.newBytes, m_plan.nodes[c.node].bytes);
    return writer;
}

// Builds a writer over the real file system only to ask it; nothing is committed.
std::vector<std::string> CNetworkSync::WriteRefusals() const { return Writer(CFileSystemOps::System()).Refusals(); }

// Error and Changed are kept whatever Commit returns, for the caller to report.
bool CNetworkSync::Write(CFileSystemOps& ops) {
    CFileSetWriter writer = Writer(ops);
    const bool ok = writer.Commit();
    m_error = writer.Error();
    m_changed = writer.Changed();
    return ok;
}

// Recover and Undo always use the real file system, whereas Write takes the ops it is given.
FileSetRecovery CNetworkSync::Recover(const std::string& networkPath) {
    return CFileSetWriter::Recover(networkPath, CFileSystemOps::System());
}

bool CNetworkSync::Undo(const std::string& networkPath, std::vector<std::string>* restored, std::string* error) {
    return CFileSetWriter::Undo(networkPath, CFileSystemOps::System(), restored, error);
}
