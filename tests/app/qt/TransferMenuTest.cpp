// The transfer and verify commands driven from the main window's menu against the simulated unit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "app/CommSettings.h"
#include "app/qt/AppSettingsStore.h"
#include "app/qt/LinkSmithDlg.h"
#include "app/qt/QtPrompter.h"
#include "comm/CommuProcess.h"
#include "comm/LinkMiddleware.h"
#include "comm/ZephDatagram.h"
#include "model/Prompter.h"
#include "sim/SimServer.h"
#include "sim/UnitSimulatorAdapter.h"
#include "tests/support/FullTable.h"
#include "tests/support/LoopbackSim.h"

namespace {

// Menu command ids passed to Action() and RunCommand(); kNew is only used by
// NewDocumentForTheUnit.
constexpr int kToPlc = 32782, kFromPlc = 32783, kVerify = 32784, kNew = 32771;

// The simulator behind a peer that counts the commands it sees and can swallow the n-th
// request of one command, as a unit that stops answering would.
struct CountingPeer : IDatagramPeer {
    // Every request not dropped is passed on to this simulator. It is held by reference, so the
    // fixture declares sim before peer, which makes it built first and destroyed last.
    CSimServer& sim;
    // Each decoded command in arrival order, the dropped one included; tests compare it with whole
    // sequences and clear it between phases.
    std::vector<uint16_t> commands;
    uint16_t dropCommand = 0;
    // With dropAt 0 nothing is dropped, because after the push the matching count is at least 1.
    // Example: dropCommand 0x2912, dropAt 2 passes the first 0x2912, swallows the second, and
    // passes any third.
    int dropAt = 0;  // 1 = the first request of dropCommand
    explicit CountingPeer(CSimServer& s) : sim(s) {}
    // A request that does not decode is neither recorded nor dropped. A decoded one is recorded
    // before the count, so the count includes itself. Returning early leaves replies as given, so
    // the caller gets no answer to that request.
    void Deliver(const std::vector<uint8_t>& request, std::vector<Scheduled>* replies) override {
        ZephDatagram d;
        if (DecodeDatagram(request.data(), request.size(), &d) == DatagramCheck::Ok) {
            commands.push_back(d.command);
            if (d.command == dropCommand &&
                std::count(commands.begin(), commands.end(), dropCommand) == dropAt)
                return;
        }
        sim.Deliver(request, replies);
    }
};

// Builds the window by hand around a simulated unit. Members are built in declaration order and
// destroyed in reverse: sim before peer and clock before middleware; w goes before commu, and
// commu before middleware.
class TransferMenuTest : public ::testing::Test {
protected:
    // Per-test folder for the settings store and profile.ini.
    QTemporaryDir dir;
    CLinkSmithApp app;
    CUnitSettings record;
    RecordingPrompter recording;
    CQtPrompter qtPrompter;
    std::unique_ptr<CAppSettingsStore> store;
    CSystemClock clock;
    CSimServer sim;
    CUnitSimulator* unit = nullptr;
    CountingPeer peer{sim};
    CLinkMiddleware middleware{clock};
    std::unique_ptr<CCommuProcess> commu;
    std::unique_ptr<CLinkSmithDlg> w;
    // Filled by the connection made in Open; only while the bar is visible. Two chunks give {0,2},
    // {1,2}, {2,2}.
    std::vector<std::pair<int, int>> barSteps;  // (value, maximum) while shown

    // The unit pointer is taken before the adapter moves into sim, and stays valid while sim owns
    // it. SetSimulateAll sends every request to peer instead of the network; the loopback test
    // turns it off.
    void SetUp() override {
        store = std::make_unique<CAppSettingsStore>(dir.path().toStdString());
        auto adapter = std::make_unique<CUnitSimulatorAdapter>();
        unit = &adapter->Unit();
        unit->SetUnitNumber(2);  // the unit of plant-line1.lsm, which every test opens
        sim.AddPlc(0, 0, std::move(adapter));
        middleware.SetSimulatedPeer(&peer);
        middleware.SetSimulateAll(true);
    }
    // Replaces commu and w, so it is called once per test, after SetUp. A non-empty deviceString
    // takes the place of the profile's connection, as the short TMO:200 does. An ASSERT failing
    // here returns from Open only.
    void Open(IPrompter& prompter, const std::string& deviceString = std::string()) {
        commu = std::make_unique<CCommuProcess>(record, prompter, middleware);
        commu->SetProfileFile(dir.filePath("profile.ini").toStdString());
        if (!deviceString.empty()) commu->SetDirectDeviceString(deviceString);
        w = std::make_unique<CLinkSmithDlg>(app, record, *commu, prompter, nullptr, *store, true);
        ASSERT_TRUE(w->Start());
        ASSERT_TRUE(w->SettingsFile().Load(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm", false));
        w->ReloadPagesFromRecord(false);
        w->show();
        auto* bar = w->findChild<QProgressBar*>("chunkProgress");
        ASSERT_NE(bar, nullptr);
        QObject::connect(bar, &QProgressBar::valueChanged, [this, bar](int value) {
            if (!bar->isHidden()) barSteps.emplace_back(value, bar->maximum());
        });
        // Drops what start and load showed, so Ids() lists only the test's own prompts.
        recording.shown.clear();
    }
    // 128 nodes: the mapping table goes to the unit in two chunks.
    void UseFullTable() {
        SettingsImage& pc = record.pc;
        FillFullTable(pc);
        pc.localArea2Start = 4000;  // clear of the table's area 2
        // The checks of MappingPage().Values() read the pages, so they must show the changed
        // record.
        w->ReloadPagesFromRecord(false);
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& e : recording.shown) ids.push_back(e.id);
        return ids;
    }
    // Tests check results straight after this call, so they rely on the triggered command running
    // to its end before trigger returns.
    void Run(int id) { w->Action(id)->trigger(); }
    // New sets the unit number back to 0; the unit is 2, chosen again as the communication
    // settings choose it.
    void NewDocumentForTheUnit() {
        app.modified = false;  // New asks nothing
        Run(kNew);
        // The settings object is opened and closed around the selection, as the dialog would be,
        // and the status text is refreshed afterwards.
        CCommSettings settings(*commu, record, {});
        settings.Open();
        settings.SelectUnitNumber(2);
        settings.Close();
        w->RefreshStatusText();
    }
    // Checked after every command, error paths included: any busy state, bar or override cursor
    // left behind fails here.
    void ExpectIdle() {
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(w->Busy());
        EXPECT_TRUE(w->findChild<QProgressBar*>("chunkProgress")->isHidden());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
};

TEST_F(TransferMenuTest, NoToEitherQuestionSendsNothingAndYesTransfers) {
    Open(recording);
    recording.answers = {PromptAnswer::No};
    Run(kToPlc);
    recording.answers = {PromptAnswer::No};
    Run(kFromPlc);
    // The order of Run calls gives the order of ids: first the to-PLC question, then the from-PLC
    // question.
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 32909}));
    EXPECT_TRUE(peer.commands.empty());
    ExpectIdle();

    Run(kToPlc);
    EXPECT_EQ(Ids().back(), 33030);
    // A one-chunk write: four commands, and the bar goes from 0 to 1 of 1.
    EXPECT_EQ(peer.commands, (std::vector<uint16_t>{0x0501, 0x2914, 0x2912, 0x0221}));
    EXPECT_EQ(barSteps, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    ExpectIdle();
}

TEST_F(TransferMenuTest, RefusedPageStopsTransferAndVerifyBeforeAnyCommand) {
    Open(recording);
    // An emptied octet makes the system page refuse its value. The empty peer.commands proves both
    // commands stop before any send, and each moves to the system tab.
    ASSERT_TRUE(w->SystemPage().EditOctet(0, ""));
    Run(kToPlc);
    Run(kVerify);
    EXPECT_EQ(Ids(), (std::vector<int>{32855, 32855}));
    EXPECT_TRUE(peer.commands.empty());
    EXPECT_EQ(w->CurrentTab(), CLinkSmithDlg::kSystemTab);
    ExpectIdle();
}

// 128 entries take two chunks, so the bar steps 0/2, 1/2, 2/2 in both directions. The read lands
// in an empty document and restores all 128 entries without marking it modified.
TEST_F(TransferMenuTest, ChunkedTableShowsTheBarBothWaysAndReadsBackIntoTheEditor) {
    Open(recording);
    UseFullTable();
    Run(kToPlc);
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33030}));
    EXPECT_EQ(barSteps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    ExpectIdle();

    NewDocumentForTheUnit();
    ASSERT_EQ(w->MappingPage().Values().entryCount, 0u);
    barSteps.clear();
    recording.shown.clear();
    Run(kFromPlc);
    EXPECT_EQ(Ids(), (std::vector<int>{32909, 33030}));
    EXPECT_EQ(barSteps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(w->MappingPage().Values().entryCount, 128u);
    EXPECT_EQ(w->MappingPage().Values().entries[127].nodeNumber, 128);
    EXPECT_FALSE(app.modified) << "a read leaves the document unmodified";
    ExpectIdle();
}

TEST_F(TransferMenuTest, TimedOutChunkStopsTheSequenceAndLeavesTheEditor) {
    // TMO:200 keeps the wait for the swallowed reply short.
    Open(recording, "[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;NET:HWSP;TMO:200;");
    UseFullTable();
    w->SetModified();
    peer.dropCommand = 0x2912;
    // The first chunk gets through (bar 1/2), the second gets no answer, and no command follows
    // it.
    peer.dropAt = 2;
    Run(kToPlc);
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33069}));
    EXPECT_EQ(peer.commands, (std::vector<uint16_t>{0x0501, 0x2914, 0x2912, 0x2912})) << "no head write after";
    EXPECT_EQ(barSteps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    // A failed write keeps the document modified and its table as it was.
    EXPECT_TRUE(app.modified);
    EXPECT_EQ(w->MappingPage().Values().entryCount, 128u);
    ExpectIdle();

    // Reading: the count read is the first 0x2911, the second chunk is the third.
    peer.dropAt = 0;
    // dropAt was set to 0, so this write goes through whole.
    recording.shown.clear();
    Run(kToPlc);  // the unit now holds the full table
    ASSERT_EQ(Ids().back(), 33030);
    NewDocumentForTheUnit();
    recording.shown.clear();
    peer.commands.clear();
    peer.dropCommand = 0x2911;
    // The third 0x2911 is the second chunk of the read.
    peer.dropAt = 3;
    Run(kFromPlc);
    EXPECT_EQ(Ids(), (std::vector<int>{32909, 33069}));
    EXPECT_EQ(w->MappingPage().Values().entryCount, 0u) << "the pages keep what they showed";
    EXPECT_FALSE(app.modified);
    ExpectIdle();
}

// Real message boxes: the timer answers each modal box with Yes when it has one, else OK. Two
// texts are expected, the question and then the failure. offThread records whether any box
// belonged to another thread.
TEST_F(TransferMenuTest, ProtectedWriteShowsItsBoxOnceOnTheUserInterfaceThread) {
    Open(qtPrompter);
    qtPrompter.SetParent(w.get());
    unit->SetProtected(true);
    QStringList texts;
    bool offThread = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        texts << box->text();
        offThread = offThread || box->thread() != qApp->thread();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    Run(kToPlc);
    poll.stop();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[1].startsWith(QString::fromUtf8("送信処理が失敗しました"))) << texts[1].toStdString();
    EXPECT_FALSE(offThread);
    ExpectIdle();
}

// Each reply waits 120 ms. The 30 ms tick tries a second command, a keystroke, a tab click and
// Ctrl+N while the first command is awaited; the checks expect none of them to take effect, while
// paints and timers still run.
TEST_F(TransferMenuTest, WaitRepaintsAndRunsTimersButTakesNoInput) {
    Open(recording);
    SimFaults slow;
    slow.delayFraction = 1;
    slow.delay = std::chrono::milliseconds(120);
    sim.SetFaults(slow);
    struct PaintCounter : QObject {
        CLinkSmithDlg* window;
        int paintsWhileBusy = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && window->Busy()) ++paintsWhileBusy;
            return false;
        }
    } counter;
    counter.window = w.get();
    w->installEventFilter(&counter);
    // Whichever line edit is found first; only its text is compared.
    auto* field = w->findChildren<QLineEdit*>().value(0);
    ASSERT_NE(field, nullptr);
    const QString fieldText = field->text();
    QTabBar* tabBar = w->Tabs()->tabBar();
    const int tabBefore = w->CurrentTab();
    ASSERT_NE(tabBefore, CLinkSmithDlg::kMappingTab);
    const uint32_t entries = w->MappingPage().Values().entryCount;
    ASSERT_GT(entries, 0u);
    ASSERT_FALSE(app.modified) << "New would go ahead without a question";
    int ticksWhileBusy = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Only while a command is awaited (not once the completion message is out).
        if (!w->Busy() || recording.shown.size() > 1) return;
        ++ticksWhileBusy;
        w->update();
        // A second command, a keystroke, a click on another tab and a command key while the
        // first is awaited; the click and the key arrive as the window system's own input.
        w->RunCommand(kToPlc);
        QApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9"));
        QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(CLinkSmithDlg::kMappingTab).center());
        QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    });
    tick.start(30);
    Run(kToPlc);
    tick.stop();
    // Delivers the posted key event if it is still queued, so the field check would see it.
    QApplication::processEvents();
    EXPECT_GT(ticksWhileBusy, 2);
    EXPECT_GT(counter.paintsWhileBusy, 0);
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33030})) << "one command only";
    EXPECT_EQ(w->MappingPage().Values().entryCount, entries) << "Ctrl+N made a new document";
    EXPECT_EQ(field->text(), fieldText);
    EXPECT_EQ(w->CurrentTab(), tabBefore);
    ExpectIdle();
    // Input reaches the window again once it is idle.
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(CLinkSmithDlg::kMappingTab).center());
    EXPECT_EQ(w->CurrentTab(), CLinkSmithDlg::kMappingTab);
}

TEST_F(TransferMenuTest, VerifyListsOneRowOfEachKindInTheDialog) {
    Open(recording);
    // Closes the result dialog when it shows, keeping what it listed.
    QStringList listed;
    QString countText;
    int dialogs = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->objectName() != "verifyResultDialog") continue;
            ++dialogs;
            auto* list = top->findChild<QTableWidget*>("verifyList");
            for (int r = 0; list && r < list->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < 4; ++c) cells << (list->item(r, c) ? list->item(r, c)->text() : QString());
                listed << cells.join("|");
            }
            countText = top->findChild<QLineEdit*>("mismatchCount")->text();
            top->close();
        }
    });
    poll.start(5);
    // A verify right after the write finds no difference, so no result dialog opens.
    Run(kToPlc);
    recording.shown.clear();
    Run(kVerify);
    EXPECT_EQ(Ids(), (std::vector<int>{32891}));
    EXPECT_EQ(dialogs, 0);

    // Seven changes, one per expected result row.
    SettingsImage& pc = record.pc;
    pc.tokenWatchdog = 77;
    pc.tokenWatchdogEnabled = 1;
    std::memcpy(pc.nodeName, "LINE9", 6);
    pc.nodeNameEnabled = 1;
    pc.broadcastType = 1;
    pc.subnetMask[2] = 0;
    pc.localArea2Type = 0xB0;  // CIO instead of DM
    pc.entries[1].receiveDataOrder = 1;
    pc.entries[2].area1Size = 8;
    w->ReloadPagesFromRecord(false);
    recording.shown.clear();
    Run(kVerify);
    poll.stop();
    EXPECT_EQ(Ids(), (std::vector<int>{32892}));
    std::vector<int> items;
    for (const VerifyRow& row : commu->m_verifyResult.Rows()) items.push_back(row.itemId);
    EXPECT_EQ(items, (std::vector<int>{32864, 33043, 32869, 32871, 33039, 32890, 32886}));
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(countText, "7");
    // The list has 15 rows against 7 results. The first seven are the results numbered from 1; the
    // eighth holds a single space in its first cell and nothing else.
    ASSERT_EQ(listed.size(), 15);
    const auto& rows = commu->m_verifyResult.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].itemId == 33043) continue;  // the node name is shown decoded from the record's bytes
        EXPECT_EQ(listed[static_cast<int>(i)].toStdString(),
                  std::to_string(i + 1) + "|" + rows[i].item + "|" + rows[i].plcText + "|" + rows[i].pcText);
    }
    EXPECT_EQ(listed[7], " |||");
    // The CIO text comes from the localArea2Type change.
    EXPECT_EQ(rows[4].pcText, "CIO");
    EXPECT_EQ(rows[5].pcText, "逆方向");
    ExpectIdle();
}

}  // namespace

// The same commands through the real transport: the unit behind a loopback UDP server.
TEST_F(TransferMenuTest, TransfersVerifyAndAStatusViewOverLoopbackUdp) {
    // peer is served over loopback UDP; with SetSimulateAll off, requests go through the real
    // transport.
    LoopbackSim server(peer);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    middleware.SetSimulateAll(false);
    // The server's endpoint is spliced into the device string, with a longer TMO for the real
    // round trip.
    Open(recording, "[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;" + server.Endpoint() + "TMO:2000;");
    UseFullTable();
    // A copy of the table as written; after the read it is compared byte for byte.
    const MappingTableValues written = w->MappingPage().Values();
    Run(kToPlc);
    EXPECT_EQ(Ids(), (std::vector<int>{32941, 33030}));
    EXPECT_EQ(barSteps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    ExpectIdle();

    NewDocumentForTheUnit();
    recording.shown.clear();
    Run(kFromPlc);
    EXPECT_EQ(Ids(), (std::vector<int>{32909, 33030}));
    EXPECT_EQ(w->MappingPage().Values().entryCount, 128u);
    EXPECT_EQ(std::memcmp(w->MappingPage().Values().entries, written.entries, sizeof written.entries), 0);
    recording.shown.clear();
    Run(kVerify);
    EXPECT_EQ(Ids(), (std::vector<int>{32891}));
    ExpectIdle();

    // The cycle time view reads through the same connection, then is closed by its button.
    recording.shown.clear();
    // Commands already sent, so the view's own reads can be counted.
    const size_t sent = peer.commands.size();
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->objectName() != "cycleTimeDlg") continue;
            ++shown;
            if (auto* close = top->findChild<QAbstractButton*>("closeButton")) close->click();
        }
    });
    poll.start(5);
    Run(32788);
    poll.stop();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(recording.shown.empty());
    // The view must add at least two commands over the same connection.
    EXPECT_GE(peer.commands.size(), sent + 2) << "model check and the view's read";
    ExpectIdle();
}
