/*
 * Tests how the unit's settings move between the communication object and the simulated unit. The
 * round trip writes, verifies, clears and reads back the PC image for both mapping methods, across
 * both links, three frame sizes and two record counts. Further cases check that an oversized node
 * count is refused, that an injected end code stops a read, and how many requests a history read
 * takes. Open must run first: it registers the simulator and connects. Fill then builds the image
 * that the write sends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "comm/SettingsBlock.h"
#include "comm/ZephDatagram.h"
#include "model/Messages.h"
#include "sim/SimServer.h"
#include "sim/UnitSimulatorAdapter.h"
#include "tests/support/UnitFixture.h"

namespace {
// How the requests reach the simulator: handed over in process, or over loopback UDP.
enum class Link { InProcess, Udp };

// Gives the readable part of each generated test name.
std::string LinkName(Link link) { return link == Link::Udp ? "Udp" : "InProcess"; }

class TransferFixture : public UnitFixture {
protected:
    // The server takes ownership of the adapter through the unique_ptr, so adapter stays a
    // borrowed pointer. The UDP time-out is 2000 against 100 in process, which leaves room for
    // real socket delivery.
    void Open(int frame, Link link = Link::InProcess) {
        adapter = new CUnitSimulatorAdapter;
        server.AddPlc(0, 0, std::unique_ptr<ISimUnit>(adapter));
        const std::string endpoint = link == Link::Udp ? OverUdp() : InProcess();
        ASSERT_TRUE(Connect("[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:" + std::to_string(frame) + ";" + endpoint +
                            "TMO:" + (link == Link::Udp ? "2000" : "100") + ";"));
    }
    // Sets every image field the round trip compares, and also sets comm.m_mapMethod, so the write
    // uses the same table method that the image declares.
    void Fill(int method, int records) {
        SettingsImage& pc = settings.pc;
        pc.mappingTableMethod = static_cast<uint16_t>(method);
        pc.ipAddressMethod = 2;
        pc.confirmMessage = 1;
        pc.systemFlags = CUnitSettings::ComposeSystemFlags(0, pc);
        uint8_t mask[4] = {255, 255, 255, 0}, ip[4] = {192, 168, 250, 7};
        std::memcpy(pc.subnetMask, mask, 4);
        std::memcpy(pc.ipAddress, ip, 4);
        CopyText(pc.nodeName, sizeof pc.nodeName, "LINE-7");
        pc.tokenWatchdog = 300;
        pc.minFrameInterval = 4;
        pc.minFrameWait = 5;
        pc.unitAreaWord = 0x5F;
        pc.nodeNameEnabled = pc.tokenWatchdogEnabled = pc.minFrameIntervalEnabled = pc.minFrameWaitEnabled = 1;
        pc.localArea1Type = 0xB0;
        pc.localArea1Start = 100;
        pc.localArea1Size = 10;
        pc.mapArea1Type = 0x82;
        pc.mapArea2Type = 0xB1;
        pc.mapArea2Start = 40;
        // Each record is derived from its index; for example, i = 3 gives {5, 1, 4, 9, 3, 1003}.
        for (int i = 0; i < records; ++i)
            pc.entries[i] = {static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i % 2), static_cast<uint16_t>(i + 1),
                             static_cast<uint16_t>(3 * i), static_cast<uint16_t>(i % 7),
                             static_cast<uint16_t>(1000 + i)};
        pc.entryCount = static_cast<uint32_t>(records);
        comm.m_mapMethod = method;
    }

    // Owned by server, so it is only valid while server lives.
    CUnitSimulatorAdapter* adapter = nullptr;
};

class Transfer : public TransferFixture {};

// (link, FRAME, records beyond 97)
class TransferRoundTrip : public TransferFixture,
                          public ::testing::WithParamInterface<std::tuple<Link, int, int>> {};

}  // namespace

TEST_P(TransferRoundTrip, WriteReadVerifyGivesTheSameRecord) {
    const Link link = std::get<0>(GetParam());
    const int frame = std::get<1>(GetParam());
    // The two parameter values give 97 or 128 records.
    const int records = 97 + std::get<2>(GetParam());
    Open(frame, link);
    for (int method : {0, 1}) {
        Fill(method, records);
        ASSERT_TRUE(comm.WriteUnitToPlc()) << method;
        SettingsImage written = settings.pc;
        ASSERT_TRUE(comm.VerifyUnitWithPlc());
        EXPECT_EQ(comm.m_verifyResult.Count(), 0u) << (comm.m_verifyResult.Count() ? comm.m_verifyResult.Rows()[0].item : "");
        // Zeroing the image means every compared field must come from the read, not from what the
        // write left behind.
        std::memset(&settings.pc, 0, sizeof settings.pc);
        ASSERT_TRUE(comm.ReadUnitFromPlc());
        EXPECT_EQ(comm.m_mapMethod, method);
        // Comparing encoded blocks checks every record and field at once, in the form they travel
        // in.
        EXPECT_EQ(CSettingsBlock::Encode(settings.pc, settings.pc.entryCount),
                  CSettingsBlock::Encode(written, written.entryCount));
        EXPECT_EQ(settings.pc.entryCount, written.entryCount);
        EXPECT_STREQ(settings.pc.nodeName, "LINE-7");
        EXPECT_EQ(settings.pc.minFrameWait, 5);
        EXPECT_STREQ(settings.pc.softwareVersion, "V1.0");
        EXPECT_EQ(comm.m_unitModel, "VR4K-LUX22");
    }
    // A clean run shows no message for any of the six transfers.
    EXPECT_TRUE(prompter.shown.empty());
    if (link == Link::Udp) {
        // Every exchange answered once, in step: nothing late, doubled or foreign on the way.
        CLinkMiddleware::DropCounters d = mw.Dropped();
        EXPECT_EQ(d.stray + d.duplicate + d.late + d.malformed, 0u);
    }
}

// Combines 2 links × 3 frames × 2 record counts into 12 cases, named for example
// Udp_Frame200_Records128.
INSTANTIATE_TEST_SUITE_P(Frames, TransferRoundTrip,
                         ::testing::Combine(::testing::Values(Link::InProcess, Link::Udp),
                                            ::testing::Values(1004, 200, 35), ::testing::Values(0, 31)),
                         [](const ::testing::TestParamInfo<std::tuple<Link, int, int>>& info) {
                             return LinkName(std::get<0>(info.param)) + "_Frame" +
                                    std::to_string(std::get<1>(info.param)) + "_Records" +
                                    std::to_string(97 + std::get<2>(info.param));
                         });

// Writes the block straight into the unit with command 0x0221, bypassing the communication object.
// The read must then fail and show exactly one message.
TEST_F(Transfer, NodeCountAbove128IsRefused) {
    Open(1004);
    std::vector<uint8_t> bad = {0, 0, 0, 0x10, 'F', 'L', 0, 5, 0, 1, 0, 129};
    ASSERT_EQ(adapter->Unit().Execute({0x0221, 0x10, bad}).endCode, 0);
    EXPECT_FALSE(comm.ReadUnitFromPlc());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, Msg::kNodeCountTooLarge);
}

// The fault hits only command 0x0601. Replies that came before it have already filled the image,
// so the software version read earlier survives the failure.
TEST_F(Transfer, InjectedEndCodeStopsTheSequence) {
    Open(1004);
    SimFaults f;
    f.endCodes[0x0601] = 0x1234;
    server.SetFaults(f);
    EXPECT_FALSE(comm.ReadUnitFromPlc());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, 32858);
    EXPECT_STREQ(settings.pc.softwareVersion, "V1.0") << "the completed reads stay";
}

TEST_F(Transfer, HistoryReadCounts) {
    Open(1004);
    CUnitSimulator& u = adapter->Unit();
    // Counts server requests made by one history read. The results show the records come in
    // batches of 20: 20 records take 1 request, 21 take 2 and 64 take 4, which is ceil(64/20).
    auto reads = [&] {
        size_t before = server.Count().requests;
        EXPECT_TRUE(comm.ReadErrorHistory());
        return server.Count().requests - before;
    };
    for (int i = 0; i < 20; ++i) u.AddHistory({static_cast<uint16_t>(i + 1), 0, {}});
    EXPECT_EQ(reads(), 1u);
    u.AddHistory({21, 0, {}});
    EXPECT_EQ(reads(), 2u);
    EXPECT_EQ(settings.status.historyRecords[20].errorCode, 21);
    for (int i = 21; i < 64; ++i) u.AddHistory({static_cast<uint16_t>(i + 1), 0, {}});
    EXPECT_EQ(reads(), 4u);
    EXPECT_EQ(settings.status.historyRecords[63].errorCode, 64);
    ASSERT_TRUE(comm.ClearErrorHistory());
    // After clearing, an empty history still costs one request.
    EXPECT_EQ(reads(), 1u);
    EXPECT_EQ(settings.status.historyStored, 0);
    // With the unit protected, the clear fails and shows a message.
    u.SetProtected(true);
    EXPECT_FALSE(comm.ClearErrorHistory());
    EXPECT_EQ(prompter.shown.back().id, 33008);
}
