#pragma once
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "comm/DatagramPeer.h"
#include "comm/ZephDatagram.h"

// In front of the simulated units: counts the requests that reach a unit while an earlier one
// to it is still unanswered (its reply not yet due), which two users of one unit would cause.
// Served over UDP, a reply is due from its request's arrival, a little before it is delivered
// here: slack (well under the units' delay) keeps that lag from counting as an overlap.
class OverlapWatch : public IDatagramPeer {
public:
    explicit OverlapWatch(IDatagramPeer& peer, std::chrono::milliseconds slack = std::chrono::milliseconds(0))
        : m_peer(peer), m_slack(slack) {}
    void Deliver(const std::vector<uint8_t>& request, std::vector<Scheduled>* replies) override {
        m_peer.Deliver(request, replies);
        ZephDatagram d;
        if (DecodeDatagram(request.data(), request.size(), &d) != DatagramCheck::Ok) return;
        const auto now = std::chrono::steady_clock::now();
        std::chrono::milliseconds delay{0};
        for (const auto& r : *replies) delay = std::max(delay, r.delay);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& due = m_due[d.destination.node];
        if (now + m_slack < due) ++m_overlaps;
        due = now + delay;
        ++m_requests;
    }
    int Overlaps() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_overlaps;
    }
    int Requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    IDatagramPeer& m_peer;
    const std::chrono::milliseconds m_slack;
    mutable std::mutex m_mutex;
    std::map<int, std::chrono::steady_clock::time_point> m_due;
    int m_overlaps = 0;
    int m_requests = 0;
};
