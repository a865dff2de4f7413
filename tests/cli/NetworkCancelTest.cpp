// Ctrl+C during a run on every unit: linksmithctl as a program, its units served over loopback UDP
// from this process by a simulator that holds back one reply until the test lets it go, so the
// signal always lands while that command is under way.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <csignal>
#include <mutex>

#include "comm/ZephDatagram.h"
#include "sim/SimServer.h"
#include "sim/UnitSimulatorAdapter.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/LoopbackSim.h"
#include "tests/support/NetworkTestFiles.h"
#include "tests/support/PerTestFolder.h"

namespace {
using Json = nlohmann::json;
using std::chrono::milliseconds;

constexpr uint16_t kControllerDataRead = 0x0501;
constexpr uint16_t kExtensionWrite = 0x2912;
constexpr uint16_t kUnitSettingRead = 0x2913;
constexpr uint16_t kUnitSettingWrite = 0x2914;
constexpr int kExitCancelled = 5;
constexpr int kExitStoppedAtOnce = 130;
const char kCancelling[] = "linksmithctl: cancelling:";
const char kPartialNote[] = "the unit may now hold a partial mapping table";

// The example network's nodes and their unit numbers.
const std::vector<std::pair<int, int>> kNodes = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {8, 0}, {10, 1}};

// The simulator, holding back its answer to the first request of one command until Release().
class HoldingPeer : public IDatagramPeer {
public:
    HoldingPeer(CSimServer& sim, uint16_t hold) : m_sim(sim), m_hold(hold) {}

    void Deliver(const std::vector<uint8_t>& request, std::vector<Scheduled>* replies) override {
        ZephDatagram d;
        if (DecodeDatagram(request.data(), request.size(), &d) == DatagramCheck::Ok) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_requests.emplace_back(d.destination.node, d.command);
            if (d.command == m_hold && !m_held) {
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            }
        }
        m_sim.Deliver(request, replies);
    }
    // Whether the held request came before the time was up.
    bool WaitHeld(milliseconds within = milliseconds(20000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, within, [this] { return m_held; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // (node, command) of every request, in the order they came.
    std::vector<std::pair<int, uint16_t>> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    CSimServer& m_sim;
    const uint16_t m_hold;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
    std::vector<std::pair<int, uint16_t>> m_requests;
};

// The example network with node 1's mapping table moved in chunks (the extension area, small
// frames), one node at a time through one gateway to the simulator.
class NetworkCancel : public ::testing::Test {
protected:
    void Serve(uint16_t hold) {
        folder.Change("press.lsm", [](SettingsImage& pc) { pc.mappingTableMethod = 1; });
        std::string net;
        ASSERT_TRUE(ReadWholeFile(folder.net, net));
        const std::string press = "file = \"press.lsm\"\n";
        ASSERT_NE(net.find(press), std::string::npos);
        net.replace(net.find(press), press.size(), press + "device = \"[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:64;\"\n");
        folder.WriteNet(net);
        for (const auto& [node, unit] : kNodes) {
            auto adapter = std::make_unique<CUnitSimulatorAdapter>();
            adapter->Unit().SetUnitNumber(unit);
            sim.AddPlc(1, static_cast<uint8_t>(node), std::move(adapter));
        }
        peer = std::make_unique<HoldingPeer>(sim, hold);
        server = std::make_unique<LoopbackSim>(*peer);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    void TearDown() override {
        ctl.Stop(SIGKILL);
        if (peer) peer->Release();
        server.reset();
    }
    bool Start(const std::string& operation, std::vector<std::string> extra) {
        std::vector<std::string> args = {LINKSMITHCTL, "network", operation, folder.net, "--jobs", "1",
                                         "--timeout", "60000", "--gateway", "[NET]" + server->Endpoint()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ctl.Start(args, TestPath("ctl.err"));
    }
    // Once the held command is under way: an interrupt, taken as a cancel before the reply goes.
    void InterruptWhileHeld() {
        ASSERT_TRUE(peer->WaitHeld()) << ctl.Errors();
        ASSERT_EQ(kill(ctl.Pid(), SIGINT), 0);
        ASSERT_TRUE(ctl.ErrorsContain(kCancelling)) << ctl.Errors();
    }
    // Everything the program printed, to its end: as lines, and as one text.
    std::string OutputText() {
        std::string text;
        for (const auto& line : Output()) text += line + "\n";
        return text;
    }
    std::vector<std::string> Output() {
        std::vector<std::string> lines;
        std::string line;
        while (ctl.ReadLine(&line, milliseconds(20000))) lines.push_back(line);
        return lines;
    }

    NetworkFolder folder;
    CSimServer sim;
    std::unique_ptr<HoldingPeer> peer;
    std::unique_ptr<LoopbackSim> server;
    ChildProgram ctl;
};
}  // namespace

TEST_F(NetworkCancel, InterruptDuringWriteFinishesTheChunkUnderWayAndPrintsEveryRow) {
    // Held: node 1's first chunk of its mapping table.
    ASSERT_NO_FATAL_FAILURE(Serve(kExtensionWrite));
    ASSERT_TRUE(Start("write", {"--yes"}));
    ASSERT_NO_FATAL_FAILURE(InterruptWhileHeld());
    peer->Release();
    const std::vector<std::string> lines = Output();
    EXPECT_EQ(ctl.Stop(0), kExitCancelled) << ctl.Errors();

    ASSERT_EQ(lines.size(), kNodes.size() + 1) << ctl.Errors();
    EXPECT_EQ(lines[0], std::string("1\tpress.lsm\tfailed\t0\tcancelled; ") + kPartialNote + "\texit 5");
    const std::vector<std::string> cancelled = {"2\tline1.lsm\tcancelled", "3\twelder.lsm\tcancelled",
                                                "4\tpaint.lsm\tcancelled", "5\tinspect.lsm\tcancelled",
                                                "8\tpanel.lsm\tcancelled", "10\tsupervisor.lsm\tcancelled"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), cancelled);
    EXPECT_EQ(lines.back(), "7 node(s): 0 done, 0 with differences, 1 failed, 6 cancelled");

    // The chunk under way was answered; nothing was sent after it, to node 1 or any other.
    const std::vector<std::pair<int, uint16_t>> sent = {
        {1, kControllerDataRead}, {1, kUnitSettingWrite}, {1, kExtensionWrite}};
    EXPECT_EQ(peer->Requests(), sent);
}

TEST_F(NetworkCancel, InterruptDuringWriteWithJsonGivesOneDocumentWithEveryNode) {
    ASSERT_NO_FATAL_FAILURE(Serve(kExtensionWrite));
    ASSERT_TRUE(Start("write", {"--yes", "--json"}));
    ASSERT_NO_FATAL_FAILURE(InterruptWhileHeld());
    peer->Release();
    const std::string out = OutputText();
    EXPECT_EQ(ctl.Stop(0), kExitCancelled) << ctl.Errors();

    const Json j = Json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    EXPECT_EQ(j["operation"], "write");
    EXPECT_EQ(j["exitCode"], kExitCancelled);
    ASSERT_EQ(j["nodes"].size(), kNodes.size()) << out;
    for (size_t i = 0; i < kNodes.size(); ++i) {
        const Json& n = j["nodes"][i];
        EXPECT_EQ(n["node"], kNodes[i].first);
        if (i == 0) {
            EXPECT_EQ(n["result"], "failed") << n.dump();
            EXPECT_EQ(n["text"], std::string("cancelled; ") + kPartialNote) << n.dump();
        } else {
            EXPECT_EQ(n["result"], "cancelled") << n.dump();
        }
        EXPECT_EQ(n["exitCode"], kExitCancelled) << n.dump();
    }
}

TEST_F(NetworkCancel, InterruptDuringVerifyStopsTheNodeUnderWayBeforeItsNextCommand) {
    // Held: node 1's first command; it is answered, and the node's row is cancelled as well.
    ASSERT_NO_FATAL_FAILURE(Serve(kUnitSettingRead));
    ASSERT_TRUE(Start("verify", {"--json"}));
    ASSERT_NO_FATAL_FAILURE(InterruptWhileHeld());
    peer->Release();
    const std::string out = OutputText();
    EXPECT_EQ(ctl.Stop(0), kExitCancelled) << ctl.Errors();

    const Json j = Json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    ASSERT_EQ(j["nodes"].size(), kNodes.size()) << out;
    for (const auto& n : j["nodes"]) EXPECT_EQ(n["result"], "cancelled") << n.dump();
    EXPECT_EQ(j["exitCode"], kExitCancelled);
    EXPECT_EQ(peer->Requests(), (std::vector<std::pair<int, uint16_t>>{{1, kUnitSettingRead}}));
}

TEST_F(NetworkCancel, InterruptedStatusClaimsNothingAboutTheNodesNoUnitSaw) {
    ASSERT_NO_FATAL_FAILURE(Serve(kControllerDataRead));
    ASSERT_TRUE(Start("status", {}));
    ASSERT_NO_FATAL_FAILURE(InterruptWhileHeld());
    peer->Release();
    const std::vector<std::string> lines = Output();
    EXPECT_EQ(ctl.Stop(0), kExitCancelled) << ctl.Errors();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "in the network file, seen taking part by no unit: not known, the run was cancelled");
}

TEST_F(NetworkCancel, SecondInterruptEndsAtOnce) {
    // The held reply never goes: only the second interrupt can end the program.
    ASSERT_NO_FATAL_FAILURE(Serve(kControllerDataRead));
    ASSERT_TRUE(Start("write", {"--yes"}));
    ASSERT_NO_FATAL_FAILURE(InterruptWhileHeld());
    ASSERT_EQ(kill(ctl.Pid(), SIGINT), 0);
    EXPECT_EQ(ctl.Stop(0, milliseconds(20000)), kExitStoppedAtOnce) << ctl.Errors();
    EXPECT_TRUE(Output().empty()) << "no row: nothing was waited for";
}
