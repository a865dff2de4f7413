/*
 * Carries datagrams to a peer in the same process and returns its replies on a simulated timeline.
 * Send hands a datagram to the peer, which answers at once with replies that each carry a delay,
 * and these are queued by due time. ReceiveUntil advances the injected clock to the earliest
 * reply, or to the deadline if none is due by then.
 */
#include "comm/InProcessTransport.h"

#include <algorithm>
#include <cstdio>

bool CInProcessTransport::Send(const std::vector<uint8_t>& datagram, std::string* error) {
    if (m_closed) {
        if (error) *error = "transport closed";
        return false;
    }
    std::vector<IDatagramPeer::Scheduled> replies;
    m_peer.Deliver(datagram, &replies);
    IClock::TimePoint now = m_clock.Now();
    for (auto& r : replies) {
        Pending p{now + r.delay, std::move(r.bytes)};
        // upper_bound puts a reply after any reply already due at the same time, so replies with
        // equal delays keep the order the peer gave them.
        auto at = std::upper_bound(m_pending.begin(), m_pending.end(), p.due,
                                   [](IClock::TimePoint t, const Pending& q) { return t < q.due; });
        m_pending.insert(at, std::move(p));
    }
    return true;
}

ITransport::Receive CInProcessTransport::ReceiveUntil(std::vector<uint8_t>* datagram, IClock::TimePoint deadline) {
    if (m_closed) return Receive::Failed;
    if (!m_pending.empty() && m_pending.front().due <= deadline) {
        // Nothing else can arrive meanwhile: the peer answers only when we send.
        if (m_pending.front().due > m_clock.Now()) m_clock.SleepUntil(m_pending.front().due);
        *datagram = std::move(m_pending.front().bytes);
        m_pending.pop_front();
        return Receive::Datagram;
    }
    // The clock is advanced to the deadline so that a time-out takes the same simulated time as a
    // wait that really expired.
    if (deadline > m_clock.Now()) m_clock.SleepUntil(deadline);
    return Receive::TimedOut;
}

std::string CInProcessTransport::Endpoint() const {
    // Each simulated peer is a plant of its own: its address in memory tells them apart.
    char text[32];
    std::snprintf(text, sizeof text, "sim %p", static_cast<const void*>(&m_peer));
    return text;
}
