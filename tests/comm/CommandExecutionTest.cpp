/*
 * Tests how CCommuProcess runs commands against a CScriptedUnit hosted by the in-process simulated
 * server, reached through the middleware's worker thread. Each test sets SimFaults on the server
 * to drop, duplicate, add stray datagrams to, truncate or delay replies, or to force end codes. It
 * then checks the command's result, m_error, the message ids and inserts that the prompter
 * recorded, and the middleware's drop counters. The Callbacks tests skip the transport: they build
 * a result buffer with Result and call the completion helpers directly to check how each helper's
 * end-code table maps codes to messages.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/support/ScriptedUnit.h"
#include "tests/support/UnitFixture.h"

namespace {
constexpr uint16_t kEcho = 0x7E00;

// Builds a completion result: a zero-filled header of kData bytes, with command, end code and data
// length copied at their offsets in host byte order, followed by the data; the length is cut to 16
// bits.
std::vector<uint8_t> Result(uint16_t command, uint16_t endCode, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> r(CommandResult::kData + data.size(), 0);
    std::memcpy(&r[CommandResult::kCommand], &command, 2);
    std::memcpy(&r[CommandResult::kEndCode], &endCode, 2);
    uint16_t n = static_cast<uint16_t>(data.size());
    std::memcpy(&r[CommandResult::kDataLength], &n, 2);
    if (!data.empty()) std::memcpy(&r[CommandResult::kData], data.data(), data.size());
    return r;
}

// A simulated unit in the same process, reached through our middleware and its worker thread.
class Execution : public UnitFixture {
protected:
    // The server takes ownership of the unit through unique_ptr; the raw pointer is kept only to
    // inspect what the unit saw. The device string's TMO:100 sets the 100 ms time-out that the
    // timing tests rely on.
    void SetUp() override {
        unit = new CScriptedUnit;
        server.AddPlc(0, 0, std::unique_ptr<ISimUnit>(unit));
        ASSERT_TRUE(Connect("[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;" + InProcess() + "TMO:100;"));
    }
    // Sends the echo command with selector 3; the decoder checks the command code, copies the
    // payload when asked, and always reports success, so a false result comes only from the
    // transport or the end code.
    bool Echo(const std::vector<uint8_t>& data, std::vector<uint8_t>* got = nullptr) {
        return comm.RunCommand(kEcho, 3, data, [got](CCommuProcess&, uint16_t cmd, const uint8_t* p, size_t n) {
            EXPECT_EQ(cmd, kEcho);
            if (got) got->assign(p, p + n);
            return true;
        });
    }

    CScriptedUnit* unit = nullptr;
};
}  // namespace

TEST_F(Execution, GoodResponseIsCopiedAndDecoded) {
    std::vector<uint8_t> got;
    ASSERT_TRUE(Echo({1, 2, 3, 4}, &got));
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4}));
    // The process keeps its own copy of the payload and its length alongside what the decoder
    // received.
    EXPECT_EQ(comm.m_responseData, got);
    EXPECT_EQ(comm.m_responseLength, 4);
    EXPECT_EQ(comm.m_error, 0);
    ASSERT_EQ(unit->seen.size(), 1u);
    EXPECT_EQ(unit->seen[0].selector, 3);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Execution, DroppedRequestEndsAsTimeoutAfterTmo) {
    SimFaults f;
    // A drop fraction of 1 discards every request, so the command can only end by timing out.
    f.dropFraction = 1;
    server.SetFaults(f);
    IClock::TimePoint before = clock.Now();
    EXPECT_FALSE(Echo({9}));
    EXPECT_EQ(comm.m_error, 1);
    EXPECT_EQ(Ids(), std::vector<int>{33069});
    // The elapsed time must be at least the TMO of 100 ms and less than twice that, measured on
    // the test clock.
    EXPECT_GE(clock.Now() - before, std::chrono::milliseconds(100)) << "the time-out is the TMO key's";
    EXPECT_LT(clock.Now() - before, std::chrono::milliseconds(200));
}

TEST_F(Execution, DuplicateReplyIsIgnored) {
    SimFaults f;
    // Every reply is sent twice; the extra copy of the first reply is still in flight when the
    // second command waits.
    f.duplicateFraction = 1;
    server.SetFaults(f);
    std::vector<uint8_t> got;
    ASSERT_TRUE(Echo({1}, &got));
    // Faults are cleared before the second command so that exactly one duplicate is produced and
    // counted.
    server.SetFaults(SimFaults());
    ASSERT_TRUE(Echo({2}, &got));
    EXPECT_EQ(got, std::vector<uint8_t>{2}) << "the second reply to the first request must not answer the next";
    EXPECT_EQ(mw.Dropped().duplicate, 1u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Execution, StrayDatagramChangesNothing) {
    SimFaults f;
    f.strayFraction = 1;
    server.SetFaults(f);
    std::vector<uint8_t> got;
    ASSERT_TRUE(Echo({5, 6}, &got));
    EXPECT_EQ(got, (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(mw.Dropped().stray, 1u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Execution, TruncatedReplyIsACommunicationError) {
    SimFaults f;
    // The reply is cut short but its header survives, so the end code is read, the decoder is
    // never called and a single message with insert "0x800a" is shown.
    f.truncateFraction = 1;
    server.SetFaults(f);
    bool decoded = false;
    EXPECT_FALSE(comm.RunCommand(kEcho, 0, {1, 2, 3, 4}, [&](CCommuProcess&, uint16_t, const uint8_t*, size_t) {
        decoded = true;
        return true;
    }));
    EXPECT_FALSE(decoded);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, 32858);
    EXPECT_EQ(prompter.shown[0].inserts, std::vector<std::string>{"0x800a"});
}

TEST_F(Execution, ReplyCutInsideItsHeaderIsDroppedAndTimesOut) {
    SimFaults f;
    f.truncateFraction = 1;
    // With the cut inside the header, the middleware drops the datagram as malformed, and the
    // command runs into its time-out instead.
    f.truncateHeader = true;
    server.SetFaults(f);
    EXPECT_FALSE(Echo({1}));
    EXPECT_EQ(Ids(), std::vector<int>{33069});
    EXPECT_EQ(mw.Dropped().malformed, 1u);
}

TEST_F(Execution, LateReplyDoesNotCompleteTheNextCommand) {
    SimFaults f;
    f.delayFraction = 1;
    // A 150 ms delay is longer than the 100 ms TMO, so the first command times out before its
    // reply arrives.
    f.delay = std::chrono::milliseconds(150);
    server.SetFaults(f);
    EXPECT_FALSE(Echo({1}));
    EXPECT_EQ(Ids(), std::vector<int>{33069});
    // The next reply comes after the late one, so the late one is seen first and must be passed over.
    f.delay = std::chrono::milliseconds(60);
    // Worked timing: the first reply is due at about 150 ms, and the second request goes out after
    // the 100 ms time-out, so its reply is due at about 160 ms or later. The late reply therefore
    // arrives first.
    server.SetFaults(f);
    prompter.shown.clear();
    std::vector<uint8_t> got;
    ASSERT_TRUE(Echo({2}, &got));
    EXPECT_EQ(got, std::vector<uint8_t>{2});
    EXPECT_EQ(mw.Dropped().late, 1u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Execution, ChosenEndCodeIsReportedWithItsMessage) {
    SimFaults f;
    // End codes are set per command code, so the echo and command 0x0221 each fail with their own
    // message, in order.
    f.endCodes[kEcho] = 0x8202;
    f.endCodes[0x0221] = 0x2201;
    server.SetFaults(f);
    EXPECT_FALSE(Echo({1}));
    // No decoder is given here, so only the end code decides the result.
    EXPECT_FALSE(comm.RunCommand(0x0221, 0x10, {0, 0}));
    EXPECT_EQ(Ids(), (std::vector<int>{33007, 33008}));
}

TEST_F(Execution, RefusedSendIsReportedAsAFailure) {
    // With the unit connection closed, the send itself is refused: m_error is 1 and one message
    // carries the insert "0x8002".
    comm.ClosePlc();
    comm.m_error = 0;
    EXPECT_FALSE(comm.ExecuteCommand(kEcho, 0, {1}));
    EXPECT_EQ(comm.m_error, 1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, 32858);
    EXPECT_EQ(prompter.shown[0].inserts, std::vector<std::string>{"0x8002"});
    // Reopens so that the later steps of the test run connected.
    ASSERT_TRUE(comm.OpenPlc());
}

TEST_F(Execution, DataLongerThanTheBlockIsRefusedWhole) {
    // One byte over kMaxCommandData is refused before anything is sent, so the unit sees nothing;
    // exactly kMaxCommandData then goes through, which pins the boundary.
    EXPECT_FALSE(comm.RunCommand(kEcho, 0, std::vector<uint8_t>(Mw::kMaxCommandData + 1, 7)));
    EXPECT_EQ(Ids(), std::vector<int>{32859});
    EXPECT_EQ(comm.m_error, 1);
    EXPECT_EQ(unit->seen.size(), 0u);
    prompter.shown.clear();
    std::vector<uint8_t> got;
    ASSERT_TRUE(Echo(std::vector<uint8_t>(Mw::kMaxCommandData, 7), &got));
    EXPECT_EQ(got.size(), Mw::kMaxCommandData);
}

TEST_F(Execution, StopHookHoldsTheNextCommandBackAsACancelNotAFailure) {
    bool stop = false;
    // The hook is asked before each command; while it returns true, the command is held back.
    comm.SetStopBeforeCommand([&stop] { return stop; });
    ASSERT_TRUE(Echo({1}));
    EXPECT_FALSE(comm.StoppedBeforeCommand());
    stop = true;
    EXPECT_FALSE(Echo({2}));
    EXPECT_EQ(comm.m_error, 1);
    EXPECT_TRUE(comm.StoppedBeforeCommand());
    // A held command sets m_error and StoppedBeforeCommand but records no failure kind and shows
    // no message.
    EXPECT_EQ(comm.LastFailure().kind, CCommuProcess::FailureKind::None);
    EXPECT_TRUE(prompter.shown.empty()) << "a cancel shows no message";
    EXPECT_EQ(unit->Count(), 1u) << "the held command never reached the unit";
}

TEST_F(Execution, DecoderFailureSetsTheErrorFlag) {
    // A decoder that returns false makes the whole command fail and sets m_error.
    EXPECT_FALSE(comm.RunCommand(kEcho, 0, {1}, [](CCommuProcess&, uint16_t, const uint8_t*, size_t) { return false; }));
    EXPECT_EQ(comm.m_error, 1);
}

TEST_F(Execution, ManySequentialCommandsRaceNothing) {
    // Callbacks come from the worker thread while this thread waits; run with a pump and without.
    int pumped = 0;
    for (int round = 0; round < 2; ++round) {
        // Round 0 waits without a pump; round 1 installs a pump hook that counts calls and always
        // lets the wait go on.
        if (round == 1) comm.SetPumpHook([&] { ++pumped; return true; });
        for (int i = 0; i < 300; ++i) {
            // The low and high bytes of i make each payload different, so a reply handed to the
            // wrong command shows up as a mismatch.
            std::vector<uint8_t> data{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
            std::vector<uint8_t> got;
            ASSERT_TRUE(Echo(data, &got)) << i;
            ASSERT_EQ(got, data);
            ASSERT_EQ(comm.m_responseData, data);
        }
    }
    // 2 rounds × 300 commands = 600 commands, each seen once by the unit.
    EXPECT_EQ(unit->Count(), 600u);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Execution, GatewayRoutesToTheSecondPlc) {
    comm.ClosePlc();
    // The target is hosted at network 2, node 5, which matches DNA:2 and DA1:5 in the direct
    // string; connection type 1 sends the command through the gateway string.
    auto* target = new CScriptedUnit("TARGET");
    server.AddPlc(2, 5, std::unique_ptr<ISimUnit>(target));
    comm.SetGatewayDeviceString("[DEV]DEV:VR3K;CPU:G;[NET]LINK:SIM;");
    comm.SetDirectDeviceString("[DEV]DEV:VR4H;CPU:T;[NET]FRAME:1004;GATE:Gateway;TMO:100;[ADDRESS]DNA:2;DA1:5;");
    comm.SetConnectionType(1);
    ASSERT_TRUE(comm.OpenPlc());
    ASSERT_TRUE(Echo({4, 2}));
    EXPECT_EQ(target->Count(), 1u);
    EXPECT_EQ(unit->Count(), 0u);
    // A node nobody hosts is answered with the routing end code.
    comm.ClosePlc();
    // DA1:6 names a node that no unit hosts, so the echo fails with one message whose insert is
    // "0x0102".
    comm.SetDirectDeviceString("[DEV]DEV:VR4H;[NET]GATE:Gateway;TMO:100;[ADDRESS]DNA:2;DA1:6;");
    comm.SetConnectionType(1);
    ASSERT_TRUE(comm.OpenPlc());
    EXPECT_FALSE(Echo({1}));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].inserts, std::vector<std::string>{"0x0102"});
}

TEST_F(Execution, QuitDuringTheWaitEndsItWithFalse) {
    comm.ClosePlc();
    // The shared process is closed and shut down so that a separate stack can run on the real
    // clock with a 2000 ms TMO.
    comm.Shutdown();
    // Real time here: the reply is due later than the quit.
    CSystemClock realClock;
    CLinkMiddleware realMw(realClock);
    realMw.SetSimulatedPeer(&server);
    RecordingPrompter p;
    CCommuProcess c(settings, p, realMw);
    c.SetProfileFile(TestPath("quit.ini"));
    c.SetDirectDeviceString("[DEV]DEV:VR4H;[NET]LINK:SIM;TMO:2000;");
    ASSERT_TRUE(c.Initialize() && c.OpenProject() && c.OpenPlc());
    SimFaults f;
    f.delayFraction = 1;
    f.delay = std::chrono::milliseconds(200);
    server.SetFaults(f);
    int calls = 0;
    // The pump hook returns false on its third call, which quits the wait before the 200 ms
    // delayed reply arrives.
    c.SetPumpHook([&] { return ++calls < 3; });
    ASSERT_TRUE(c.ExecuteCommand(kEcho, 0, {1}));
    EXPECT_FALSE(c.WaitForCompletion());
    EXPECT_EQ(calls, 3);
    c.ClosePlc();  // waits for the outstanding command
    c.Shutdown();
    EXPECT_TRUE(p.shown.empty());
    // Restores the shared process so that it is connected again.
    ASSERT_TRUE(comm.Initialize() && comm.OpenProject() && comm.OpenPlc());
}

// The end-code tables, driven straight through the callbacks.
class Callbacks : public UnitFixture {
protected:
    // Clears the prompter and m_error, builds a result whose data is the single byte 0xAB, and
    // returns whatever the callback returns. By default the kind is the completion kind and the
    // status is 0.
    int Call(CompletionCallback cb, uint16_t command, uint16_t endCode, uint16_t kind = Mw::kCompletionKind,
             uint16_t status = 0) {
        prompter.shown.clear();
        comm.m_error = 0;
        std::vector<uint8_t> r = Result(command, endCode, {0xAB});
        return cb(0, kind, r.data(), status, &comm);
    }
    // Formats the first shown message as its id followed by its inserts, e.g. "32858 0x0001", or
    // "none" when nothing was shown.
    std::string Shown() const {
        if (prompter.shown.empty()) return "none";
        std::string s = std::to_string(prompter.shown[0].id);
        for (const auto& i : prompter.shown[0].inserts) s += " " + i;
        return s;
    }
};

TEST_F(Callbacks, RawTableAcceptsOneExceptForTheUnitSettingRead) {
    // For command 0x0501 an end code of 1 is accepted and the data is copied; the same end code
    // for 0x2913 fails with message 32858 and sets m_error.
    EXPECT_EQ(Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 1), 1);
    EXPECT_EQ(Shown(), "none");
    EXPECT_EQ(comm.m_responseData, std::vector<uint8_t>{0xAB});
    EXPECT_EQ(Call(&CCommuProcess::RawZephExecuteHelper, 0x2913, 1), 0);
    EXPECT_EQ(Shown(), "32858 0x0001");
    EXPECT_EQ(comm.m_error, 1);
}

TEST_F(Callbacks, RawTableMessages) {
    Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 0x8A1B);
    EXPECT_EQ(Shown(), "33069");
    Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 0x0202);
    EXPECT_EQ(Shown(), "33007");
    Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 0x8202);
    EXPECT_EQ(Shown(), "33007");
    Call(&CCommuProcess::RawZephExecuteHelper, 0x2914, 0x2102);
    EXPECT_EQ(Shown(), "33008");
    Call(&CCommuProcess::RawZephExecuteHelper, 0x2103, 0x2201);
    EXPECT_EQ(Shown(), "33008");
    Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 0x2102);
    EXPECT_EQ(Shown(), "32858 0x2102") << "protection is only a write command's message";
    EXPECT_TRUE(comm.m_responseData.empty()) << "an error keeps no response copy";
}

TEST_F(Callbacks, OtherTables) {
    // Each helper has its own table, so the same end code can give a specific message in one
    // helper and the generic message with a hex insert in another.
    EXPECT_EQ(Call(&CCommuProcess::ReadModeHelper, 0x0220, 1), 0);
    EXPECT_EQ(Shown(), "32858 0x0001");
    Call(&CCommuProcess::ReadOtherNodeNumHelper, 0x2911, 0x8A1B);
    EXPECT_EQ(Shown(), "32858 0x8a1b");
    Call(&CCommuProcess::ReadFALinkExtendHelper, 0x2911, 0x8A1B);
    EXPECT_EQ(Shown(), "33069");
    Call(&CCommuProcess::ReadFALinkExtendHelper, 0x2911, 0x0202);
    EXPECT_EQ(Shown(), "32858 0x0202");
    Call(&CCommuProcess::GetDataLinkStatusHelper, 0x0104, 0x8202);
    EXPECT_EQ(Shown(), "33007");
    Call(&CCommuProcess::GetNodeStatusHelper, 0x0104, 0x8A1B);
    EXPECT_EQ(Shown(), "32858 0x8a1b");
    // An end code of 0 is accepted by GetNodeStatusHelper.
    EXPECT_EQ(Call(&CCommuProcess::GetNodeStatusHelper, 0x0104, 0), 1);
}

TEST_F(Callbacks, FailedStatusAndForeignKind) {
    // A nonzero status fails the call even with end code 0, and the status is shown as the insert.
    EXPECT_EQ(Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 0, Mw::kCompletionKind, 0x8009), 0);
    EXPECT_EQ(Shown(), "32858 0x8009");
    EXPECT_EQ(comm.m_error, 1);
    // Another kind decodes nothing, sets no error, but still ends the wait.
    EXPECT_EQ(Call(&CCommuProcess::RawZephExecuteHelper, 0x0501, 0x8A1B, 421), 0);
    EXPECT_EQ(Shown(), "none");
    EXPECT_EQ(comm.m_error, 0);
    EXPECT_TRUE(comm.WaitForCompletion());
}
