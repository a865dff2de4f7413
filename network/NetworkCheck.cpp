/*
 * Checks a network plan's node files against each other and collects every problem as a
 * NetworkFinding. Run clears the list, calls the checks in a fixed order (duplicate numbers,
 * unreadable files, routes, pages, send overlaps, IP addresses and subnets, sender count, mapping
 * tables), and hands back everything they appended in that order. Most checks look only at nodes
 * whose record could be read, so one broken file yields a single file finding, not a cascade. Each
 * finding carries a kind, an error or warning flag, the node numbers involved, and optionally the
 * area, the word ranges and the receiver–sender pairs a view can mark.
 */
#include "network/NetworkCheck.h"

#include "comm/UnitSession.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include "workflow/FileTransferHost.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "model/ValueText.h"
#include "network/NetworkPlan.h"

namespace {

std::string NodeName(int number) { return "node " + std::to_string(number); }

// One word, or an inclusive span: Words(5, 9) gives "words 5-9".
std::string Words(int first, int last) {
    return first == last ? "word " + std::to_string(first) : "words " + std::to_string(first) + "-" + std::to_string(last);
}

WordRange Sent(int node, int area, const SendArea& a) { return {node, area, a.start, a.Last(), "sends"}; }

// The mapped range ends at offset + size - 1: offset 10, size 4 covers words 10-13.
WordRange Mapped(int by, int node, int area, int offset, int size) {
    return {node, area, offset, offset + size - 1, "mapped by " + std::to_string(by)};
}

// The four bytes are packed most significant first: {192, 168, 250, 3} gives 0xC0A8FA03.
uint32_t Address(const uint8_t a[4]) {
    return static_cast<uint32_t>(a[0]) << 24 | static_cast<uint32_t>(a[1]) << 16 | static_cast<uint32_t>(a[2]) << 8 | a[3];
}

std::string Dotted(uint32_t a) {
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", a >> 24, a >> 16 & 0xFF, a >> 8 & 0xFF, a & 0xFF);
    return buffer;
}

// The address a node's unit takes part with, where its settings fix it: method 2 the set
// address, method 3 192.168.250 and the node number. Methods 0 and 1 take the address (or its
// network part) from the unit's switches, which no file shows.
bool FixedAddress(const NetworkNode& n, uint32_t& address) {
    if (!n.Readable()) return false;
    const SettingsImage& pc = n.record->pc;
    if (pc.ipAddressMethod == 2)
        address = Address(pc.ipAddress);
    else if (pc.ipAddressMethod == 3)
        address = 0xC0A8FA00u | static_cast<uint32_t>(n.Number());
    else
        return false;
    return true;
}

// "node 3", or "nodes 1-4, 6, 7" for ascending numbers (three or more in a row as a range).
std::string NodeList(const std::vector<int>& numbers) {
    // Traced for {1, 2, 3, 4, 6, 7}: the run 1-4 is long enough to shorten; for 6, 7 the run is
    // only two, so j falls back to i and each is written alone, giving "nodes 1-4, 6, 7".
    std::string text = numbers.size() == 1 ? "node " : "nodes ";
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (j < i + 2) j = i;
        text += (i ? ", " : "") + std::to_string(numbers[i]) + (j > i ? "-" + std::to_string(numbers[j]) : "");
        i = j + 1;
    }
    return text;
}

// Builds a finding without text; each check adds the text, and where needed the ranges and pairs.
NetworkFinding Finding(const char* kind, bool error, std::vector<int> nodes = {}, int area = 0) {
    NetworkFinding f;
    f.kind = kind;
    f.error = error;
    f.nodes = std::move(nodes);
    f.area = area;
    return f;
}

}  // namespace

// The nodes whose own settings need changing: for a mismatch or unknown node, the node whose table
// holds the record. For not received, the sender is stored last and left out.
std::vector<int> NetworkFinding::AtFault() const {
    if (nodes.empty()) return {};
    if (kind == CNetworkCheck::kMismatch || kind == CNetworkCheck::kUnknownNode) return {nodes.front()};
    if (kind == CNetworkCheck::kNotReceived) return {nodes.begin(), nodes.end() - 1};  // all but the sender
    return nodes;
}

// The order of these calls is the order of the findings the caller gets; m_findings is emptied
// here and moved out, so each Run starts afresh.
std::vector<NetworkFinding> CNetworkCheck::Run(const CNetworkPlan& plan) {
    m_findings.clear();
    Duplicates(plan);
    Files(plan);
    Routes(plan);
    Pages(plan);
    Overlaps(plan);
    IpConflicts(plan);
    IpNodes(plan);
    Subnets(plan);
    TooManySenders(plan);
    Tables(plan);
    return std::move(m_findings);
}

void CNetworkCheck::Duplicates(const CNetworkPlan& plan) {
    // Keyed by number, so the findings come out in ascending node number; each lists the plan
    // lines where the number appears.
    std::map<int, std::vector<const NetworkNode*>> byNumber;
    for (const auto& n : plan.nodes) byNumber[n.Number()].push_back(&n);
    for (const auto& [number, list] : byNumber) {
        if (list.size() < 2) continue;
        NetworkFinding f = Finding(kDuplicateNode, true, {number});
        f.text = NodeName(number) + " is listed " + std::to_string(list.size()) + " times (lines";
        for (size_t i = 0; i < list.size(); ++i) f.text += (i ? ", " : " ") + std::to_string(list[i]->entry.line);
        f.text += ")";
        m_findings.push_back(std::move(f));
    }
}

void CNetworkCheck::Routes(const CNetworkPlan& plan) {
    // A node that cannot be reached as the file says would fail in every run; a write would
    // write the others and leave the network half changed.
    for (const auto& n : plan.nodes) {
        // Only the device, gateway and unit of the node feed the route check; the node's file
        // plays no part.
        UnitRoute route;
        route.device = n.device;
        route.gateway = n.gateway;
        route.unit = n.unit;
        const std::string why = route.Refusal();
        if (why.empty()) continue;
        NetworkFinding f = Finding(kRoute, true, {n.Number()});
        f.text = NodeName(n.Number()) + ": " + why;
        m_findings.push_back(std::move(f));
    }
}

void CNetworkCheck::Files(const CNetworkPlan& plan) {
    for (const auto& n : plan.nodes) {
        // Every read state other than Clean is reported, with the file name, its plan line and the
        // reason ReadProblem gives.
        if (n.readState == NodeReadState::Clean) continue;
        NetworkFinding f = Finding(kFile, true, {n.Number()});
        f.text = NodeName(n.Number()) + ": " + n.entry.file + " (line " + std::to_string(n.entry.line) +
                 "): " + n.ReadProblem();
        m_findings.push_back(std::move(f));
    }
}

int CNetworkCheck::PageCheck(const CUnitSettings& record, std::string& text) {
    text.clear();
    // Checked as a transfer checks it; the host only reads the record, here a copy of it.
    CUnitSettings copy(record);
    RecordingPrompter prompter;
    CFileTransferHost host(copy, prompter);
    // The overlap check runs only when every page passed; whichever comes first, only the first
    // message the prompter recorded is reported, and 0 means none.
    if (host.CheckAllPages(false)) host.CheckLocalOtherOverlap();
    if (prompter.shown.empty()) return 0;
    // The id and its formatted text come from the same first message, so the finding's messageId
    // and text match.
    text = FormatMessage(prompter.shown.front().id, prompter.shown.front().inserts);
    return prompter.shown.front().id;
}

void CNetworkCheck::Pages(const CNetworkPlan& plan) {
    for (const auto& n : plan.nodes) {
        if (!n.Readable()) continue;
        std::string text;
        const int id = PageCheck(*n.record, text);
        if (id == 0) continue;
        NetworkFinding f = Finding(kPage, true, {n.Number()});
        f.messageId = id;
        f.text = NodeName(n.Number()) + ": " + std::to_string(id) + " " + text;
        m_findings.push_back(std::move(f));
    }
}

void CNetworkCheck::Overlaps(const CNetworkPlan& plan) {
    for (int area = 1; area <= 2; ++area) {
        // Only readable nodes that send in this area take part, each with its send range and
        // number.
        std::vector<std::pair<SendArea, int>> senders;
        for (const auto& n : plan.nodes)
            if (n.Readable() && n.Sending(area).Sends()) senders.push_back({n.Sending(area), n.Number()});
        std::sort(senders.begin(), senders.end(), [](const auto& a, const auto& b) {
            return a.first.start != b.first.start ? a.first.start < b.first.start : a.second < b.second;
        });
        // Sorted by start, a range can only collide with those after it that start before it ends.
        for (size_t i = 0; i < senders.size(); ++i) {
            // Node 2 sending 0-9 and node 5 sending 5-14 collide because 5 <= 9; a range starting
            // at 10 would stop the inner loop, since touching ranges do not overlap.
            for (size_t j = i + 1; j < senders.size() && senders[j].first.start <= senders[i].first.Last(); ++j) {
                const auto& [a, na] = senders[i];
                const auto& [b, nb] = senders[j];
                // The same node listed twice would otherwise overlap itself; Duplicates already
                // reports that.
                if (na == nb) continue;  // a repeated node is its own finding
                NetworkFinding f = Finding(kOverlap, true, {na, nb}, area);
                f.ranges = {Sent(na, area, a), Sent(nb, area, b)};
                f.text = "area " + std::to_string(area) + ": " + NodeName(na) + " sends " + Words(a.start, a.Last()) +
                         ", " + NodeName(nb) + " sends " + Words(b.start, b.Last());
                m_findings.push_back(std::move(f));
            }
        }
    }
}

void CNetworkCheck::IpConflicts(const CNetworkPlan& plan) {
    std::map<uint32_t, std::vector<int>> byAddress;
    for (const auto& n : plan.nodes) {
        uint32_t address = 0;
        // Nodes whose address comes from the unit's switches are left out, since no file fixes it.
        if (FixedAddress(n, address)) byAddress[address].push_back(n.Number());
    }
    for (const auto& [address, list] : byAddress) {
        if (list.size() < 2) continue;
        NetworkFinding f = Finding(kIpConflict, true, list);
        f.text = "IP address " + Dotted(address) + " is used by nodes";
        // The node numbers follow the plan's order, not numeric order.
        for (size_t i = 0; i < list.size(); ++i) f.text += (i ? ", " : " ") + std::to_string(list[i]);
        m_findings.push_back(std::move(f));
    }
}

void CNetworkCheck::IpNodes(const CNetworkPlan& plan) {
    // An FL-net node's number is the host part of its address: a unit set otherwise takes part as
    // another node, and what the tables map for this one never arrives.
    for (const auto& n : plan.nodes) {
        uint32_t address = 0;
        if (!FixedAddress(n, address)) continue;
        const uint32_t mask = Address(n.record->pc.subnetMask);
        const uint32_t host = address & ~mask;
        if (host == static_cast<uint32_t>(n.Number())) continue;
        NetworkFinding f = Finding(kIpNode, true, {n.Number()});
        f.text = NodeName(n.Number()) + ": IP address " + Dotted(address) + " with subnet mask " + Dotted(mask) +
                 " has host number " + std::to_string(host) + ", not the node number";
        m_findings.push_back(std::move(f));
    }
}

void CNetworkCheck::Subnets(const CNetworkPlan& plan) {
    // One subnet is one network address under one mask; nodes of the subnet most nodes are in are
    // taken as right, each other subnet is a finding naming its nodes.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<int>> bySubnet;
    for (const auto& n : plan.nodes) {
        uint32_t address = 0;
        if (!FixedAddress(n, address)) continue;
        const uint32_t mask = Address(n.record->pc.subnetMask);
        // Keyed by network address and mask together, so the same address under two masks counts
        // as two subnets.
        bySubnet[{address & mask, mask}].push_back(n.Number());
    }
    // With one subnet, or none, every fixed-address node already agrees.
    if (bySubnet.size() < 2) return;
    // Sorted so that front() is each subnet's lowest node, used for the tie-break below, and so
    // NodeList gets ascending numbers.
    for (auto& entry : bySubnet) std::sort(entry.second.begin(), entry.second.end());
    auto main = bySubnet.begin();
    // The subnet with the most nodes wins; at equal size, the one holding the lowest node number
    // does.
    for (auto it = bySubnet.begin(); it != bySubnet.end(); ++it)
        if (it->second.size() > main->second.size() ||
            (it->second.size() == main->second.size() && it->second.front() < main->second.front()))
            main = it;
    auto describe = [](const std::pair<uint32_t, uint32_t>& subnet) {
        return Dotted(subnet.first) + " (mask " + Dotted(subnet.second) + ")";
    };
    for (auto it = bySubnet.begin(); it != bySubnet.end(); ++it) {
        if (it == main) continue;
        NetworkFinding f = Finding(kSubnet, true, it->second);
        f.text = NodeList(it->second) + (it->second.size() == 1 ? " is" : " are") + " in subnet " + describe(it->first) +
                 ", " + NodeList(main->second) + " in " + describe(main->first);
        m_findings.push_back(std::move(f));
    }
}

void CNetworkCheck::TooManySenders(const CNetworkPlan& plan) {
    int senders = 0;
    for (const auto& n : plan.nodes)
        if (n.Readable() && (n.Sending(1).Sends() || n.Sending(2).Sends())) ++senders;
    NetworkFinding f = Finding(kTooManySenders, true);
    for (const auto& n : plan.nodes) {
        if (!n.Readable()) continue;
        // A sending node does not map itself, so it needs one table record fewer than a node that
        // only receives.
        const int others = senders - (n.Sending(1).Sends() || n.Sending(2).Sends() ? 1 : 0);
        // Every node past the limit goes into one finding, built before it is known whether any
        // exist; it is added only if some node is named.
        if (others > kMaxMappingEntries) f.nodes.push_back(n.Number());
    }
    if (f.nodes.empty()) return;
    f.text = std::to_string(senders) + " nodes send, but a mapping table holds at most " +
             std::to_string(kMaxMappingEntries) + " other nodes (" + std::to_string(f.nodes.size()) +
             " node(s) cannot map them all)";
    m_findings.push_back(std::move(f));
}

void CNetworkCheck::Tables(const CNetworkPlan& plan) {
    std::vector<NetworkFinding> mismatch, unknown, notReceived;
    // Per node (in the plan's order), the node numbers its table has a record for.
    std::vector<std::array<bool, kHighestNodeNumber + 1>> mappedBy(plan.nodes.size());
    for (size_t ia = 0; ia < plan.nodes.size(); ++ia) {
        const NetworkNode& a = plan.nodes[ia];
        if (!a.Readable()) continue;
        const SettingsImage& pc = a.record->pc;
        // Records past kMaxMappingEntries are ignored even when entryCount says more.
        const uint32_t count = std::min<uint32_t>(pc.entryCount, kMaxMappingEntries);
        auto& mapped = mappedBy[ia];
        for (uint32_t i = 0; i < count; ++i) {
            const MappingEntry& e = pc.entries[i];
            const int nb = e.nodeNumber;
            const NetworkNode* b = plan.Find(nb);
            // A record for the node itself is only a warning (error false), and nothing else is
            // checked for it.
            if (nb == a.Number()) {
                NetworkFinding f = Finding(kMismatch, false, {a.Number()});
                f.text = NodeName(a.Number()) + "'s mapping table maps the node itself (record " +
                         std::to_string(i + 1) + ")";
                mismatch.push_back(std::move(f));
                continue;
            }
            // A record for a node not in the plan is an error; both numbers are kept, the table's
            // owner first, as AtFault expects.
            if (!b) {
                NetworkFinding f = Finding(kUnknownNode, true, {a.Number(), nb});
                f.text = NodeName(a.Number()) + "'s mapping table maps " + NodeName(nb) + " (record " +
                         std::to_string(i + 1) + "), which is not in the network";
                unknown.push_back(std::move(f));
                continue;
            }
            // The receiver is marked as mapping nb before nb's readability is checked, so an
            // unreadable sender that is mapped is not also reported as not received.
            if (nb <= kHighestNodeNumber) mapped[nb] = true;
            if (!b->Readable()) continue;
            for (int area = 1; area <= 2; ++area) {
                const SendArea s = b->Sending(area);
                const int offset = area == 1 ? e.area1Offset : e.area2Offset;
                const int size = area == 1 ? e.area1Size : e.area2Size;
                // Nothing sent and nothing mapped agree whatever the offsets say.
                if (s.size == size && (size == 0 || s.start == offset)) continue;
                NetworkFinding f = Finding(kMismatch, true, {a.Number(), nb}, area);
                if (size > 0) f.ranges.push_back(Mapped(a.Number(), nb, area, offset, size));
                if (s.Sends()) f.ranges.push_back(Sent(nb, area, s));
                f.text = "area " + std::to_string(area) + ": " + NodeName(a.Number()) + " maps " + NodeName(nb) +
                         " at offset " + std::to_string(offset) + " size " + std::to_string(size) + ", " +
                         NodeName(nb) + " sends " +
                         (s.Sends() ? "at offset " + std::to_string(s.start) + " size " + std::to_string(s.size)
                                    : std::string("nothing"));
                mismatch.push_back(std::move(f));
            }
        }
    }
    // One finding per sender, naming every node that does not map it: a new network would
    // otherwise give one per pair, hundreds of lines saying one thing.
    for (const auto& b : plan.nodes) {
        if (!b.Readable()) continue;
        const SendArea s1 = b.Sending(1), s2 = b.Sending(2);
        if (!s1.Sends() && !s2.Sends()) continue;
        std::vector<int> receivers;
        for (size_t ia = 0; ia < plan.nodes.size(); ++ia) {
            const NetworkNode& a = plan.nodes[ia];
            // Skips the sender itself, another entry with its number, unreadable nodes, and nodes
            // whose table has any record for it.
            if (&a == &b || a.Number() == b.Number() || !a.Readable() || mappedBy[ia][b.Number()]) continue;
            receivers.push_back(a.Number());
        }
        if (receivers.empty()) continue;
        std::sort(receivers.begin(), receivers.end());
        // The area is 0 when the sender sends in both areas, else the one it sends in; the sender
        // goes last, after the sorted receivers, which is what AtFault relies on.
        NetworkFinding f = Finding(kNotReceived, false, receivers, s1.Sends() && s2.Sends() ? 0 : (s1.Sends() ? 1 : 2));
        f.nodes.push_back(b.Number());
        // Each pair is (receiver, sender): one pair for each table that lacks the record.
        for (int r : receivers) f.pairs.push_back({r, b.Number()});
        std::string what;
        if (s1.Sends()) {
            f.ranges.push_back(Sent(b.Number(), 1, s1));
            what = "area 1 " + Words(s1.start, s1.Last());
        }
        if (s2.Sends()) {
            f.ranges.push_back(Sent(b.Number(), 2, s2));
            what += (what.empty() ? "" : " and ") + std::string("area 2 ") + Words(s2.start, s2.Last());
        }
        f.text = NodeName(b.Number()) + " sends " + what + ", " +
                 (receivers.size() == 1 ? NodeName(receivers.front()) + "'s mapping table has"
                                        : "the mapping tables of " + NodeList(receivers) + " have") +
                 " no record for it";
        notReceived.push_back(std::move(f));
    }
    // Unknown nodes first, then mismatches, then missing records, whatever order the loops found
    // them in.
    for (auto* list : {&unknown, &mismatch, &notReceived})
        for (auto& f : *list) m_findings.push_back(std::move(f));
}
