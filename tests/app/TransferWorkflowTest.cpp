/*
 * Drives CTransferWorkflow against a unit simulator served in-process at PLC 0, with FakeHost as
 * the editor. FakeHost's editor image is what the pages would store, and shown is what
 * LoadPagesFromRecord put back. Its counters record busy switches, verify dialogs, progress texts
 * and chunk steps. Each test checks the message ids the prompter showed, the image read back from
 * the unit, and the handlers' bookkeeping around a transfer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "workflow/TransferWorkflow.h"
#include "model/AreaType.h"
#include "sim/SimServer.h"
#include "sim/UnitSimulatorAdapter.h"
#include "tests/support/UnitFixture.h"
#include "tests/support/FullTable.h"

namespace {

// The editor reduced to one image: what the pages would store and what they show after a read.
struct FakeHost : ITransferHost {
    // The fixture's settings record: StorePagesIntoRecord writes into it and LoadPagesFromRecord
    // reads from it, so a write followed by a read passes through the unit.
    CUnitSettings& record;
    SettingsImage editor{};
    SettingsImage shown{};
    // These defaults let every check before a write pass; tests switch single flags to take the
    // other branches.
    bool pagesAccept = true, overlapFree = true, extension = false, busy = false;
    int ipMethodIndex = 3, busyChanges = 0, verifyShown = 0, loads = 0;
    std::string progress = "ready";
    std::vector<std::string> progressSeen;

    // Editing starts from the record's image, so fields the test leaves alone match the record.
    explicit FakeHost(CUnitSettings& r) : record(r) { editor = r.pc; }
    void PullControls() override {}
    bool CheckAllPages(bool) override { return pagesAccept; }
    bool CheckLocalOtherOverlap() override { return overlapFree; }
    int IpAddressMethodIndex() const override { return ipMethodIndex; }
    // A nonzero baud rate counts as automatic, which is why the model test sets it to 1 to bring
    // up that question.
    bool AutomaticBaudRate() const override { return editor.etherBaudRate != 0; }
    bool ExtensionOn() const override { return extension; }
    // With the fixture's table this makes faLinkNodeCount 3.
    void CopyNodeCountToSystemSettings() override { editor.faLinkNodeCount = static_cast<uint16_t>(editor.entryCount); }
    void StorePagesIntoRecord() override {
        // The flags are recomposed from the stored image, so they always follow the other fields
        // that were just stored.
        record.pc = editor;
        record.pc.systemFlags = CUnitSettings::ComposeSystemFlags(record.pc.systemFlags, record.pc);
    }
    void LoadPagesFromRecord() override {
        shown = record.pc;
        ++loads;
    }
    // busyChanges counts every call, so a handler that sets busy and then clears it adds 2.
    void SetBusy(bool on) override {
        busy = on;
        ++busyChanges;
    }
    std::string ProgressText() const override { return progress; }
    // Every text is kept in order, restored ones too. After OnTransferToPlc the list holds the
    // sending text and "ready", so OnVerify's text lands at index 2.
    void SetProgressText(const std::string& text) override {
        progress = text;
        progressSeen.push_back(text);
    }
    void ShowVerifyResult() override { ++verifyShown; }
    std::vector<std::pair<int, int>> chunks;
    void SetChunkProgress(int done, int total) override { chunks.emplace_back(done, total); }
};

class TransferWorkflowTest : public UnitFixture {
protected:
    void SetUp() override {
        // The adapter's ownership moves to the server; unit stays pointing at its simulator so
        // tests can change the model text.
        clock.UseSystemTime();
        auto adapter = std::make_unique<CUnitSimulatorAdapter>();
        unit = &adapter->Unit();
        server.AddPlc(0, 0, std::move(adapter));
        InProcess();
        mw.SetSimulateAll(true);
        ASSERT_TRUE(comm.Initialize() && comm.OpenProject());
        // A table worth writing: 3 nodes, system settings by address, a named node.
        SettingsImage& e = host.editor;
        e.mappingTableMethod = 1;
        e.ipAddressMethod = 2;
        const uint8_t ip[4] = {192, 168, 250, 9};
        std::memcpy(e.ipAddress, ip, 4);
        e.entryCount = 3;
        // For i = 2 this gives node number 4 and a last field of 2 * 16 = 32, which the read-back
        // later checks as nodeNumber and area2Offset.
        for (int i = 0; i < 3; ++i) e.entries[i] = {static_cast<uint16_t>(i + 2), 0, 8, static_cast<uint16_t>(i * 8), 16,
                                                    static_cast<uint16_t>(i * 16)};
        e.faLinkNodeCount = 3;
        e.localArea1Size = 8;
        e.tokenWatchdog = 60;
        e.tokenWatchdogEnabled = 1;
        // Matches the image's ipAddressMethod of 2, so the IP checks see one consistent choice.
        host.ipMethodIndex = 2;
    }

    CUnitSimulator* unit = nullptr;
    CUnitSettings& record = settings;
    FakeHost host{record};
    // The workflow learns how many rows a verify found from the comm object's verify result.
    CTransferWorkflow flow{comm, record, prompter, host, [this] { return comm.m_verifyResult.Count(); }};
};

TEST_F(TransferWorkflowTest, WriteThenReadThenVerifyAgree) {
    ASSERT_TRUE(flow.TransferToPlc()) << ::testing::PrintToString(Ids());
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33030}));

    const SettingsImage written = record.pc;
    // After the reset, whatever the read puts into shown can only have come from the unit.
    record.ResetToDefaults();
    ASSERT_TRUE(flow.TransferFromPlc());
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(host.shown.entryCount, 3u);
    EXPECT_EQ(host.shown.entries[2].nodeNumber, 4);
    EXPECT_EQ(host.shown.entries[2].area2Offset, 32);
    EXPECT_EQ(host.shown.mappingTableMethod, 1);
    EXPECT_EQ(host.shown.ipAddressMethod, 2);
    EXPECT_EQ(host.shown.ipAddress[3], 9);
    EXPECT_EQ(host.shown.localArea1Size, written.localArea1Size);

    // The prompter's record is cleared so Ids() lists only the messages of this verify.
    prompter.shown.clear();
    ASSERT_TRUE(flow.VerifyWithPlc());
    EXPECT_EQ(Ids(), (std::vector<int>{32891})) << "the unit holds what was written";
    EXPECT_EQ(host.verifyShown, 0);

    // One changed item is one row, shown in the dialog.
    prompter.shown.clear();
    // Entry 1's area1Size changes from 8 to 4, which is a single differing item.
    host.editor.entries[1].area1Size = 4;
    ASSERT_TRUE(flow.VerifyWithPlc());
    EXPECT_EQ(Ids(), (std::vector<int>{32892}));
    EXPECT_EQ(comm.m_verifyResult.Count(), 1u);
    EXPECT_EQ(host.verifyShown, 1);
}

TEST_F(TransferWorkflowTest, ModelChecksStopBeforeWriting) {
    unit->SetModelText("VR5K-LUX22");  // not a unit of ours
    // Answers are used one per shown message, in order.
    prompter.answers = {PromptAnswer::Yes};
    EXPECT_FALSE(flow.TransferToPlc());
    EXPECT_EQ(Ids().back(), 33007);

    // The newest unit refuses the rotary-switch IP methods.
    unit->SetModelText("VR4K-LUX22");
    prompter.shown.clear();
    host.ipMethodIndex = 1;
    EXPECT_FALSE(flow.TransferToPlc());
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 32939}));

    // An older unit asks about automatic speed and extension settings; Cancel stops.
    unit->SetModelText("VR4K-LUX12");
    host.editor.etherBaudRate = 1;
    host.extension = true;
    prompter.shown.clear();
    // Yes and Ok get past the first two questions; Cancel at the third stops the write, so three
    // ids are shown.
    prompter.answers = {PromptAnswer::Yes, PromptAnswer::Ok, PromptAnswer::Cancel};
    EXPECT_FALSE(flow.TransferToPlc());
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 32940, 32942}));
}

TEST_F(TransferWorkflowTest, HandlersSetBusyAndPutTheStatusTextBack) {
    // No at the first question leaves nothing sent, yet the handler still sets busy and clears it
    // and puts the old text back.
    prompter.answers = {PromptAnswer::No};
    flow.OnTransferToPlc();
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.busyChanges, 2);
    EXPECT_EQ(host.progressSeen.front(), "送信中....");
    EXPECT_EQ(host.progress, "ready");
    // Refused pages end the verify before any connection, so the server sees no request at all.
    host.pagesAccept = false;
    flow.OnVerify();
    EXPECT_EQ(host.progressSeen[2], "照合中...");
    EXPECT_EQ(server.Count().requests, 0u) << "refused pages open no connection";
}

TEST_F(TransferWorkflowTest, ChunkedTableReportsEachChunkAndEndsHidden) {
    // 128 records make 1312 block bytes: two extension chunks each way with FRAME 1004.
    FillFullTable(host.editor);
    // Each step is (done, total). The final (0, 0) hides the bar.
    flow.OnTransferToPlc();
    using Steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(host.chunks, (Steps{{0, 2}, {1, 2}, {2, 2}, {0, 0}}));
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33030}));

    host.chunks.clear();
    flow.OnTransferFromPlc();
    EXPECT_EQ(host.chunks, (Steps{{0, 2}, {1, 2}, {2, 2}, {0, 0}})) << "97 and 31 records";
    EXPECT_EQ(host.shown.entries[127].nodeNumber, 128);

    // A table kept in the PLC goes whole: no chunks, and the bar is told so at the end.
    host.chunks.clear();
    // Method 0 keeps the table in the PLC.
    host.editor.mappingTableMethod = 0;
    flow.OnTransferToPlc();
    EXPECT_EQ(host.chunks, (Steps{{0, 0}}));

    // A refused chunk stops the count where it was; the end still hides it.
    host.editor.mappingTableMethod = 1;
    SimFaults faults;
    // Makes the simulator answer one command with a set end code, so the write stops after the
    // first chunk starts.
    faults.endCodes[0x2912] = 0x2102;
    server.SetFaults(faults);
    host.chunks.clear();
    prompter.shown.clear();
    flow.OnTransferToPlc();
    EXPECT_EQ(host.chunks, (Steps{{0, 2}, {0, 0}}));
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33008}));
    // Busy is cleared on the failing path as well.
    EXPECT_FALSE(host.busy);
}

}  // namespace
