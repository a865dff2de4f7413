// The processing time of a simulated unit runs from its request's arrival, also when the server
// was busy with another request then. Needs the arrival times the system notes (not Winsock).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/UdpSocket.h"
#include "sim/UdpSimServer.h"

namespace {
constexpr auto kProcessing = std::chrono::milliseconds(200);

// Echoes each request. "W" is held until released (a server busy with it); "X" is answered after
// the processing time, the others at once.
class HoldingPeer : public IDatagramPeer {
public:
    void Deliver(const std::vector<uint8_t>& request, std::vector<Scheduled>* replies) override {
        if (!request.empty() && request[0] == 'W') {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        const bool slow = !request.empty() && request[0] == 'X';
        replies->push_back({slow ? kProcessing : std::chrono::milliseconds(0), request});
    }
    void WaitUntilHolding() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
};
}  // namespace

TEST(UdpSimServer, ProcessingTimeRunsFromTheArrivalNotFromWhenTheServerGetsToIt) {
    HoldingPeer peer;
    CUdpSimServer server(peer);
    std::string error;
    ASSERT_TRUE(server.Bind("127.0.0.1", 0, &error)) << error;
    std::thread serving([&] { server.Run(); });
    CUdpSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), &error)) << error;
    auto send = [&](char c) {
        const uint8_t byte = static_cast<uint8_t>(c);
        EXPECT_TRUE(client.Send(&byte, 1, &error)) << error;
    };
    send('W');
    peer.WaitUntilHolding();
    send('X');
    // X has been there for its whole processing time when the server gets to it, so its reply is
    // due then, before Y (sent after and answered at once) is even taken.
    std::this_thread::sleep_for(kProcessing);
    peer.Release();
    send('Y');
    std::string order;
    while (order.size() < 3) {
        bool failed = false;
        if (!client.WaitReadable(std::chrono::seconds(5), &failed)) break;
        uint8_t buffer[16];
        size_t n = 0;
        if (client.Receive(buffer, sizeof buffer, &n, nullptr) == CUdpSocket::Received::Datagram && n == 1)
            order += static_cast<char>(buffer[0]);
    }
    server.Stop();
    serving.join();
    EXPECT_EQ(order, "WXY");
}
