/*
 * Drives the node status, error history, message sequence and cycle time dialogs against a
 * simulated unit, loaded from a scenario file or from inline scenario text. The tests compare
 * lamps, fields, tables and copied CSV with the values the scenario sets. OverUnit starts the
 * simulator, connects the communication object, and installs a pump hook so a test can look at the
 * dialog while a read waits for its reply. Its fault helpers delay or drop every reply. The
 * parameterised EveryNewView suite repeats the shared behaviour for each of the four dialogs: auto
 * refresh, disabled buttons during a read, and closing during a read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "model/Messages.h"
#include "sim/UnitSimulatorAdapter.h"
#include "status/qt/ColorListCtrl.h"
#include "status/qt/CycleTimeDlg.h"
#include "status/qt/ErrorHistoryDlg.h"
#include "status/qt/LampEdit.h"
#include "status/qt/MessageSequenceDlg.h"
#include "status/qt/NodeStatusDlg.h"
#include "tests/support/UnitFixture.h"
#include "tests/support/QtFind.h"

// The four dialogs over the simulated unit, reached through the communication object as the
// main window reaches it; what they show is checked against the values the scenario sets.
namespace {

// The message id the prompter records when a read gets no reply. Each failure test expects exactly
// this one id after StopAnswering.
constexpr int kTimeoutMessage = 33069;
// Lamp backgrounds for off, on and alarm. ExpectLamp pairs kOff with grey text and the other two
// with white text.
const QColor kOff(213, 213, 213), kOn(0, 0, 255), kAlarm(255, 0, 0);

class OverUnit : public UnitFixture {
protected:
    // A test that stops while replies are held must not leave the middleware asleep on them.
    ~OverUnit() override { clock.Release(); }
    // The scenario must be loaded into the adapter before AddPlc hands the adapter to the server.
    // The raw adapter pointer stays usable afterwards for later LoadStateText calls and
    // HistoryCount checks.
    void Start(const std::string& scenario, bool isFile = true) {
        clock.UseSystemTime();
        // Runs on every pump while comm waits for a reply. First the test's onPump looks at the
        // dialog, then any held reply is released, then Qt events run for up to 20 ms so clicks
        // and repaints take effect.
        comm.SetPumpHook([this] {
            if (onPump) onPump();
            clock.Release();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return true;
        });
        adapter = new CUnitSimulatorAdapter;
        std::string error;
        if (isFile) {
            ASSERT_TRUE(adapter->Unit().LoadState(scenario, &error)) << error;
        } else {
            ASSERT_TRUE(adapter->Unit().LoadStateText(scenario, &error)) << error;
        }
        // The server takes ownership through the unique_ptr; the fixture never deletes adapter.
        server.AddPlc(0, 0, std::unique_ptr<ISimUnit>(adapter));
        ASSERT_TRUE(Connect("[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;" + InProcess() + "TMO:200;"));
        // Copies the scenario's unit number into comm after connecting.
        comm.m_unitNumber = static_cast<uint16_t>(adapter->Unit().UnitNumber());
    }
    // Every reply from now on comes late, and the first not before the read has pumped once (the
    // pump hook releases it), so what a test looks at during the wait is always seen.
    void DelayReplies(int ms) {
        // With delayFraction 1, every reply is delayed by ms. Hold then keeps replies back until
        // the pump hook's Release, so onPump always runs at least once per read.
        SimFaults f;
        f.delayFraction = 1;
        f.delay = std::chrono::milliseconds(ms);
        server.SetFaults(f);
        clock.Hold();
    }
    void StopAnswering() {
        // With dropFraction 1, no reply arrives, so the next read ends with kTimeoutMessage.
        SimFaults f;
        f.dropFraction = 1;
        server.SetFaults(f);
    }

    CUnitSimulatorAdapter* adapter = nullptr;
    // Test code run at each pump, before held replies are released. Tests reset it to nullptr
    // right after their click so that later reads do not run it.
    std::function<void()> onPump;
};

// Finds lampN by object name and returns without checking anything if there is none. Otherwise it
// checks the label, the Base colour, and the Text colour that goes with that background.
void ExpectLamp(QWidget& dlg, int index, const char* label, const QColor& background) {
    auto* lamp = Find<CLampEdit>(dlg, QString("lamp%1").arg(index).toUtf8().constData());
    if (!lamp) return;
    EXPECT_EQ(lamp->text(), QString::fromUtf8(label)) << index;
    EXPECT_EQ(lamp->palette().color(QPalette::Base), background) << label;
    EXPECT_EQ(lamp->palette().color(QPalette::Text), background == kOff ? QColor(120, 120, 120) : QColor(255, 255, 255))
        << label;
}

// Returns an empty string for a missing field, so a wrong name fails the comparison instead of
// dereferencing null.
QString Text(QWidget& dlg, const char* name) {
    auto* field = Find<QLineEdit>(dlg, name);
    return field ? field->text() : QString();
}

// ---- node status ----

TEST_F(OverUnit, NodeStatusShowsTheChosenNodeOnlyAfterUpdate) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt");
    CNodeStatusDlg dlg(settings, prompter, [this](int node) { return comm.ReadNodeInformation(node); });
    ASSERT_TRUE(dlg.OpenView());
    auto* node = Find<QComboBox>(dlg, "nodeNumber");
    // Nodes 1 to 254 fill indexes 0 to 253, and index 0 is chosen on open.
    ASSERT_EQ(node->count(), 254);
    EXPECT_EQ(node->itemText(0), "1");
    EXPECT_EQ(node->itemText(253), "254");
    EXPECT_EQ(node->currentIndex(), 0);

    // Node 3 (scenario: another node, state1 3, state2 1, error code 0x21, watchdog 50,
    // frame interval 10, refresh 50, area 1 at 0 size 16).
    const unsigned before = server.Count().requests;
    node->setCurrentIndex(2);
    // Changing the combo only selects a node; the read happens on Update, which sends exactly one
    // request.
    EXPECT_EQ(server.Count().requests, before) << "choosing a node reads nothing";
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(server.Count().requests, before + 1);
    ExpectLamp(dlg, 0, "参加", kOn);
    ExpectLamp(dlg, 1, "離脱", kOff);
    // Lamps 2 to 9 are all off for node 3. They are checked through State because their labels are
    // not compared here.
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(Find<CLampEdit>(dlg, QString("lamp%1").arg(i).toUtf8())->State(), LampState::Off) << i;
    ExpectLamp(dlg, 10, "RUN", kOff);
    ExpectLamp(dlg, 11, "STOP", kOn);
    ExpectLamp(dlg, 12, "NORMAL", kOn);
    ExpectLamp(dlg, 14, "ALARM", kOff);
    // The error code 0x21 appears in decimal as "33". Later, node 4's 0x12 shows as "18".
    const char* numbers3[] = {"33", "50", "50", "10", "0", "16", "0", "0"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Text(dlg, QString("number%1").arg(i).toUtf8()), numbers3[i]) << i;

    // Node 4: state1 0x71, state2 0xC0, error code 0x12, area 1 at 32.
    node->setCurrentIndex(3);
    Find<QPushButton>(dlg, "updateButton")->click();
    ExpectLamp(dlg, 0, "参加", kOn);
    ExpectLamp(dlg, 7, "ｺﾓﾝﾒﾓﾘ設定完了", kOn);
    ExpectLamp(dlg, 8, "ｺﾓﾝﾒﾓﾘ・ﾃﾞｰﾀ有効", kOn);
    ExpectLamp(dlg, 9, "上位層動作信号ｴﾗｰ", kAlarm);
    ExpectLamp(dlg, 10, "RUN", kOn);
    ExpectLamp(dlg, 11, "STOP", kOff);
    ExpectLamp(dlg, 12, "NORMAL", kOff);
    ExpectLamp(dlg, 14, "ALARM", kOn);
    EXPECT_EQ(Text(dlg, "number0"), "18");
    EXPECT_EQ(Text(dlg, "number4"), "32");

    // Node 5 has dropped out.
    node->setCurrentIndex(4);
    Find<QPushButton>(dlg, "updateButton")->click();
    ExpectLamp(dlg, 0, "参加", kOff);
    ExpectLamp(dlg, 1, "離脱", kAlarm);
    EXPECT_EQ(Text(dlg, "number0"), "49");
    // After the update, settings keep the node last read, 5.
    EXPECT_EQ(settings.status.nodeInfoNode, 5u);

    Find<QPushButton>(dlg, "copyCsvButton")->click();
    // In the CSV, an alarm lamp is written as the word "alarm".
    EXPECT_TRUE(dlg.CopiedText().contains(QString::fromUtf8("離脱,alarm\r\n")));
    EXPECT_TRUE(dlg.CopiedText().contains(QString::fromUtf8("ERR_CODE,49\r\n")));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OverUnit, NodeStatusOfTheLocalNodeShowsItsOwnFaults) {
    // Inline scenario text. OpenView already reads node information, so the lamps are checked
    // without pressing Update.
    Start("unit 0\n"
          "nodeinfo 1 0 0xE0 0x20 0 100 4 30 0x48 200 8 300 12\n",
          false);
    CNodeStatusDlg dlg(settings, prompter, [this](int node) { return comm.ReadNodeInformation(node); });
    ASSERT_TRUE(dlg.OpenView());
    ExpectLamp(dlg, 0, "参加", kOff);
    ExpectLamp(dlg, 1, "離脱", kAlarm);
    ExpectLamp(dlg, 2, "ｺﾓﾝﾒﾓﾘ設定範囲異常", kOff);
    ExpectLamp(dlg, 3, "ﾄｰｸﾝ監視ﾀｲﾑｱｳﾄ時間ｴﾗｰ", kAlarm);
    ExpectLamp(dlg, 4, "ﾉｰﾄﾞ番号多重", kAlarm);
    ExpectLamp(dlg, 5, "ﾌﾚｰﾑ状態待ち", kOff);
    ExpectLamp(dlg, 6, "ｱﾄﾞﾚｽ多重検知", kAlarm);
    ExpectLamp(dlg, 13, "WARNING", kOn);
    const char* numbers[] = {"0", "30", "100", "4", "200", "8", "300", "12"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Text(dlg, QString("number%1").arg(i).toUtf8()), numbers[i]) << i;

    // A failed update leaves every lamp off and the numbers as they were.
    StopAnswering();
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(Ids(), std::vector<int>{kTimeoutMessage});
    for (int i = 0; i < CNodeStatusView::kLampCount; ++i)
        EXPECT_EQ(Find<CLampEdit>(dlg, QString("lamp%1").arg(i).toUtf8())->State(), LampState::Off) << i;
    EXPECT_EQ(Text(dlg, "number6"), "300");
}

// ---- error history ----

TEST_F(OverUnit, ErrorHistoryOfAProtectedUnitIsKeptOnClear) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt");
    CErrorHistoryDlg dlg(settings, prompter, [this] { return comm.ReadErrorHistory(); },
                         [this] { return comm.ClearErrorHistory(); });
    ASSERT_TRUE(dlg.OpenView());
    auto* table = Find<CColorListCtrl>(dlg, "historyTable");
    // 64 rows by 5 columns. Column 0 holds row numbers and is shaded grey; the data columns are
    // white.
    ASSERT_EQ(table->rowCount(), 64);
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QString::fromUtf8("時間"));
    // The records and counts as first shown: StatusMenuTest, from the window's menu.
    EXPECT_EQ(table->CellBackground(10, 0), QColor(225, 225, 225));
    EXPECT_EQ(table->CellBackground(10, 3), QColor(255, 255, 255));

    // Answering No sends nothing.
    unsigned before = server.Count().requests;
    // The first clear is answered No, so no request is sent and only the Yes/No warning question
    // is shown.
    prompter.answers = {PromptAnswer::No};
    Find<QPushButton>(dlg, "clearButton")->click();
    EXPECT_EQ(server.Count().requests, before);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, Msg::kClearHistoryQuestion);
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Warning);

    // The scenario's unit is write-protected: the clear fails with its one message, nothing changes.
    prompter.shown.clear();
    Find<QPushButton>(dlg, "clearButton")->click();
    EXPECT_EQ(server.Count().requests, before + 1);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].id, Msg::kClearHistoryQuestion);
    EXPECT_EQ(adapter->Unit().HistoryCount(), 64u);
    EXPECT_EQ(Text(dlg, "storedRecords"), "64");
    EXPECT_EQ(table->CellText(0, 3), "0201");
    // After the failure, both buttons are enabled again.
    EXPECT_TRUE(Find<QPushButton>(dlg, "clearButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dlg, "updateButton")->isEnabled());
}

TEST_F(OverUnit, ErrorHistoryClearEmptiesTheRowsAndShorterHistoryKeepsTheOldRows) {
    // The first record's twelve time digits are the same six pairs as the byte list in
    // ErrorHistoryViewTest, and they appear as 05/10/21 and 13:05:30.
    Start("unit 1\n"
          "history 0x00F1 0x1234 053021130510\n"
          "history 0x0002 0x0000 000107042612\n"
          "history 0x0003 0x0000 000207042612\n",
          false);
    CErrorHistoryDlg dlg(settings, prompter, [this] { return comm.ReadErrorHistory(); },
                         [this] { return comm.ClearErrorHistory(); });
    ASSERT_TRUE(dlg.OpenView());
    auto* table = Find<CColorListCtrl>(dlg, "historyTable");
    EXPECT_EQ(table->CellText(0, 1), "05/10/21");
    EXPECT_EQ(table->CellText(0, 2), "13:05:30");
    EXPECT_EQ(table->CellText(0, 3), "00f1");
    EXPECT_EQ(table->CellText(0, 4), "1234");
    EXPECT_EQ(Text(dlg, "storedRecords"), "3");
    EXPECT_EQ(table->CellText(3, 1), "");

    // The unit now holds one record only: rows 2 and 3 keep what they showed.
    std::string error;
    // After the reload, the unit holds one record. Update overwrites row 0 only, so rows 1 and 2
    // still show codes 0002 and 0003.
    ASSERT_TRUE(adapter->Unit().LoadStateText("unit 1\nhistory 0x0009 0x0000 000107042612\n", &error)) << error;
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(Text(dlg, "storedRecords"), "1");
    EXPECT_EQ(table->CellText(0, 3), "0009");
    EXPECT_EQ(table->CellText(1, 3), "0002");
    EXPECT_EQ(table->CellText(2, 3), "0003");

    // The clear waits for its one command's reply with every button off.
    DelayReplies(40);
    int pumped = 0;
    bool anyEnabled = false;
    onPump = [&] {
        ++pumped;
        for (const char* b : {"updateButton", "clearButton", "closeButton"})
            anyEnabled = anyEnabled || Find<QPushButton>(dlg, b)->isEnabled();
    };
    const unsigned before = server.Count().requests;
    Find<QPushButton>(dlg, "clearButton")->click();
    onPump = nullptr;
    EXPECT_GT(pumped, 0);
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ(server.Count().requests, before + 1);
    // Only the question is recorded, so the successful clear adds no message. It empties the unit
    // and sets both counts to 0.
    EXPECT_EQ(Ids(), std::vector<int>{Msg::kClearHistoryQuestion});
    EXPECT_EQ(adapter->Unit().HistoryCount(), 0u);
    EXPECT_EQ(Text(dlg, "maxRecords"), "0");
    EXPECT_EQ(Text(dlg, "storedRecords"), "0");
    // Every data cell is emptied, while column 0 keeps its numbers 1 to 64.
    for (int r = 0; r < 64; ++r) {
        EXPECT_EQ(table->CellText(r, 0), QString::number(r + 1)) << "the row numbers stay";
        for (int c = 1; c < 5; ++c) EXPECT_EQ(table->CellText(r, c), "") << r << "," << c;
    }
    EXPECT_TRUE(Find<QPushButton>(dlg, "clearButton")->isEnabled());

    // A failed update shows nothing new, not even what the record holds meanwhile.
    settings.status.historyStored = 5;
    settings.status.historyRecords[0].errorCode = 0x77;
    StopAnswering();
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(Ids(), (std::vector<int>{Msg::kClearHistoryQuestion, kTimeoutMessage}));
    EXPECT_EQ(Text(dlg, "storedRecords"), "0");
    EXPECT_EQ(table->CellText(0, 3), "");
}

// ---- message sequence ----

TEST_F(OverUnit, MessageSequenceShowsEveryCounterOfTheScenario) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-healthy.txt");
    CMessageSequenceDlg dlg(settings, prompter,
                            [this](const auto&, const auto&) { return comm.ReadMessageSequence(); });
    ASSERT_TRUE(dlg.OpenView());
    // sequence 1 1200; send 0 1200; send 1 1180; receive 1 1 1180 4; receive 2 1 1175 2
    EXPECT_EQ(Text(dlg, "versionField"), "H00000001");
    EXPECT_EQ(Text(dlg, "sendOneToNField"), "H000004B0");
    auto* send = Find<CColorListCtrl>(dlg, "sendTable");
    auto* receive = Find<CColorListCtrl>(dlg, "receiveTable");
    ASSERT_EQ(send->rowCount(), 254);
    ASSERT_EQ(receive->rowCount(), 254);
    ASSERT_EQ(receive->columnCount(), 4);
    const char* headers[] = {"ﾉｰﾄﾞ番号", "ﾊﾞｰｼﾞｮﾝ番号", "1:N", "1:1"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(receive->horizontalHeaderItem(c)->text(), QString::fromUtf8(headers[c])) << c;
    // Scenario index n lands in row n, whose node column reads n+1: send index 0 is row 0, node
    // "1", and row 253 is node "254".
    EXPECT_EQ(send->CellText(0, 0), "1");
    EXPECT_EQ(send->CellText(0, 1), "H000004B0");
    EXPECT_EQ(send->CellText(1, 1), "H0000049C");
    EXPECT_EQ(send->CellText(253, 0), "254");
    EXPECT_EQ(send->CellText(253, 1), "H00000000");
    EXPECT_EQ(receive->CellText(1, 1), "H00000001");
    EXPECT_EQ(receive->CellText(1, 2), "H0000049C");
    EXPECT_EQ(receive->CellText(1, 3), "H00000004");
    EXPECT_EQ(receive->CellText(2, 2), "H00000497");
    EXPECT_EQ(receive->CellText(2, 3), "H00000002");
    EXPECT_EQ(receive->CellBackground(7, 0), QColor(225, 225, 225));

    std::string error;
    // Replacing the state clears send index 0, which now reads H00000000. Receive index 253 shows
    // the largest 32-bit value, 0xFFFFFFFF, as eight F's.
    ASSERT_TRUE(adapter->Unit().LoadStateText("sequence 2 0x1234\nreceive 253 7 8 0xFFFFFFFF\n", &error)) << error;
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(Text(dlg, "sendOneToNField"), "H00001234");
    EXPECT_EQ(receive->CellText(253, 3), "H" + QString("F").repeated(8));
    EXPECT_EQ(send->CellText(0, 1), "H00000000");
    Find<QPushButton>(dlg, "copyCsvButton")->click();
    // Row 253's CSV line starts with its node number, 254, then the send column, then the three
    // receive values.
    EXPECT_TRUE(dlg.CopiedText().contains("254,H00000000,H00000007,H00000008,HFFFFFFFF\r\n"));
    EXPECT_TRUE(prompter.shown.empty());

    // A failed update shows nothing new, not even what the record holds meanwhile.
    settings.status.sendSequence[5] = 8;
    // The change to sendSequence[5] made before this failed update stays off screen.
    StopAnswering();
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(Ids(), std::vector<int>{kTimeoutMessage});
    EXPECT_EQ(send->CellText(5, 1), "H00000000");
}

TEST_F(OverUnit, MessageSequenceShowsTheWaitCursorOnlyWhileItReads) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-healthy.txt");
    CMessageSequenceDlg dlg(settings, prompter,
                            [this](const auto&, const auto&) { return comm.ReadMessageSequence(); });
    ASSERT_TRUE(dlg.OpenView());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Delaying the reply gives onPump a chance to see the override cursor. The cursor is
    // Qt::WaitCursor during the read and is gone afterwards.
    DelayReplies(20);
    bool waitCursor = false;
    onPump = [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        waitCursor = waitCursor || (cursor && cursor->shape() == Qt::WaitCursor);
    };
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- cycle time ----

TEST_F(OverUnit, CycleTimeShowsTheUpdatedRecordInDecimal) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt");
    CCycleTimeDlg dlg(settings, prompter, [this] { return comm.ReadCycleTime(); });
    ASSERT_TRUE(dlg.OpenView());  // the fields as first shown: StatusMenuTest, from the window's menu
    std::string error;
    // Cycle values are shown in decimal up to 65535. The CSV adds a unit column, which is empty
    // for the first field.
    ASSERT_TRUE(adapter->Unit().LoadStateText("unit 2\ncycle 254 255 65535 12 30 8\n", &error)) << error;
    Find<QPushButton>(dlg, "updateButton")->click();
    const char* after[] = {"254", "255", "65535", "12", "30", "8"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(dlg, QString("field%1").arg(i).toUtf8()), after[i]) << i;
    Find<QPushButton>(dlg, "copyCsvButton")->click();
    EXPECT_EQ(dlg.CopiedText(), QString::fromUtf8("ﾄｰｸﾝ保持ﾉｰﾄﾞ番号,254,\r\n最小許容ﾌﾚｰﾑ間隔,255,x100μsec\r\n"
                                                 "許容時間,65535,msec\r\n現在値,12,msec\r\n最大値,30,msec\r\n"
                                                 "最小値,8,msec\r\n"));
    // A failed update shows nothing new, not even what the record holds meanwhile.
    settings.status.cycleTime.refreshCurrent = 13;
    StopAnswering();
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(Ids(), std::vector<int>{kTimeoutMessage});
    EXPECT_EQ(Text(dlg, "field3"), "12");
}

// ---- what all four share ----

enum class Kind { Node, History, Sequence, Cycle };

// Builds each dialog with the same read and clear lambdas as the single tests above. Buttons lists
// update and close, plus clear for the history dialog.
class EveryNewView : public OverUnit, public ::testing::WithParamInterface<Kind> {
protected:
    std::unique_ptr<CStatusDialog> Make() {
        switch (GetParam()) {
        case Kind::Node:
            return std::make_unique<CNodeStatusDlg>(settings, prompter,
                                                    [this](int node) { return comm.ReadNodeInformation(node); });
        case Kind::History:
            return std::make_unique<CErrorHistoryDlg>(settings, prompter, [this] { return comm.ReadErrorHistory(); },
                                                      [this] { return comm.ClearErrorHistory(); });
        case Kind::Sequence:
            return std::make_unique<CMessageSequenceDlg>(
                settings, prompter, [this](const auto&, const auto&) { return comm.ReadMessageSequence(); });
        case Kind::Cycle:
            return std::make_unique<CCycleTimeDlg>(settings, prompter, [this] { return comm.ReadCycleTime(); });
        }
        return nullptr;
    }
    std::vector<QPushButton*> Buttons(QWidget& dlg) {
        std::vector<QPushButton*> buttons{Find<QPushButton>(dlg, "updateButton"), Find<QPushButton>(dlg, "closeButton")};
        if (GetParam() == Kind::History) buttons.push_back(Find<QPushButton>(dlg, "clearButton"));
        return buttons;
    }
};

TEST_P(EveryNewView, AutoRefreshRepeatsAndStopsAtTheFirstFailureWithOneMessage) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt");
    auto dlg = Make();
    ASSERT_TRUE(dlg->OpenView());
    dlg->show();
    auto* autoRefresh = Find<QCheckBox>(*dlg, "autoRefresh");
    // The default interval is 1000 ms. Setting the minimum lets the loop see a refresh read well
    // inside its 3 s limit.
    EXPECT_EQ(dlg->View().AutoRefresh().IntervalMs(), 1000);
    dlg->View().AutoRefresh().SetIntervalMs(CAutoRefresh::kMinIntervalMs);
    autoRefresh->setChecked(true);
    const unsigned before = server.Count().requests;
    QElapsedTimer wait;
    wait.start();
    while (server.Count().requests == before && wait.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(server.Count().requests, before) << "the refresh reads";
    EXPECT_TRUE(prompter.shown.empty());

    // With replies dropped, auto refresh must uncheck itself within 5 s after one timeout message,
    // keep the dialog open, and re-enable every button.
    StopAnswering();
    wait.restart();
    while (autoRefresh->isChecked() && wait.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(autoRefresh->isChecked());
    EXPECT_EQ(Ids(), std::vector<int>{kTimeoutMessage});
    EXPECT_TRUE(dlg->isVisible());
    for (QPushButton* b : Buttons(*dlg)) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // For the next 600 ms no request is sent, and the prompter still holds that single message.
    const unsigned afterFailure = server.Count().requests;
    wait.restart();
    while (wait.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(server.Count().requests, afterFailure) << "no read after the failure";
    EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST_P(EveryNewView, ButtonsAreDisabledWhileAReadWaits) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt");
    auto dlg = Make();
    ASSERT_TRUE(dlg->OpenView());
    dlg->show();
    // Replies are held so each button can be checked while Update waits. All of them are enabled
    // again once it returns.
    DelayReplies(40);
    int pumped = 0;
    bool anyEnabled = false;
    onPump = [&] {
        ++pumped;
        for (QPushButton* b : Buttons(*dlg)) anyEnabled = anyEnabled || b->isEnabled();
    };
    Find<QPushButton>(*dlg, "updateButton")->click();
    onPump = nullptr;
    EXPECT_GT(pumped, 0);
    EXPECT_FALSE(anyEnabled);
    for (QPushButton* b : Buttons(*dlg)) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_P(EveryNewView, ClosingWhileAReadWaitsClosesOnceItHasReturned) {
    Start(LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt");
    auto dlg = Make();
    ASSERT_TRUE(dlg->OpenView());
    dlg->show();
    DelayReplies(40);
    bool visibleAfterClose = false;
    onPump = [&] {
        // Waits until the view reports a read in progress, then closes once. The dialog stays
        // visible while the read waits and hides only after it returns.
        if (!dlg->View().IsBusy()) return;
        dlg->close();  // the close box
        visibleAfterClose = visibleAfterClose || dlg->isVisible();
        onPump = nullptr;
    };
    Find<QPushButton>(*dlg, "updateButton")->click();
    EXPECT_TRUE(visibleAfterClose) << "the view stays while its read waits";
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->View().IsBusy());
    EXPECT_TRUE(prompter.shown.empty());
    // A refresh tick after the close finds the refresh off.
    EXPECT_FALSE(dlg->View().AutoRefreshTick());
}

// Indexed by the enum's value, so the names must stay in the same order as Kind's enumerators.
std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    static const char* const names[] = {"NodeStatus", "ErrorHistory", "MessageSequence", "CycleTime"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(StatusDialogs, EveryNewView,
                         ::testing::Values(Kind::Node, Kind::History, Kind::Sequence, Kind::Cycle), KindName);

}  // namespace
