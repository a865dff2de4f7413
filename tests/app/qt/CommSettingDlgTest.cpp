/*
 * Opens the communication settings dialog through the main window's menu command and runs a script
 * inside its modal loop. RunDialog polls for the active modal widget named "commSettingDialog" and
 * runs the script once. Inside the script, the fixture's editorAnswers feed the entry editor one
 * answer per call, and editorCalls records which entry was edited. The tests then check the
 * settings record, the comm process, the status bar and, after a restart, the profile file.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/qt/LinkSmithDlg.h"
#include "comm/CommuProcess.h"
#include "comm/ProfileFile.h"
#include "tests/support/StartupFixture.h"

namespace {

// The first string serves as the gateway PLC and the second as the direct target. Its DNA 4 and
// DA1 9 are the numbers the status bar shows at the end of the first test.
const char kGatewayPlc[] = "[DEV]DEV:VR4K;CPU:MPU_A1;[NET]FRAME:1004;NET:ETHER;TMO:5000;";
const char kDirectPlc[] = "[DEV]DEV:VR4H;CPU:MPU_90;[NET]FRAME:1004;NET:HWSP;TMO:5000;[ADDRESS]DNA:4;DA1:9;";

// Opens "通信設定" from the menu as the user does, and runs the script inside the modal dialog.
class CommSettingDlgTest : public StartupFixture {
protected:
    CLinkSmithDlg* w = nullptr;
    // Set once per RunDialog, so a later tick or another modal dialog cannot run the script again.
    // RunDialog also reads it to learn whether the dialog appeared at all.
    bool scriptRan = false;

    void SetUp() override {
        ASSERT_TRUE(Start({}));
        w = startup->Window();
        w->show();
    }

    // RunCommand blocks in the dialog's own event loop, and the 5 ms timer fires inside that loop.
    // The timer lives on the stack and stops when RunDialog returns.
    void RunDialog(const std::function<void(QDialog&)>& script) {
        scriptRan = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (scriptRan || !dialog || dialog->objectName() != "commSettingDialog") return;
            scriptRan = true;
            script(*dialog);
            // A script that left the dialog open must not hang the test.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        poll.start(5);
        w->RunCommand(32785);
        EXPECT_TRUE(scriptRan);
    }
    static QString Field(QDialog& d, const char* name) { return d.findChild<QLineEdit*>(name)->text(); }
    static void Click(QDialog& d, const char* name) { d.findChild<QAbstractButton*>(name)->click(); }
    // Item index is the unit number: a record with unit 7 opens at index 7 of the 16 items.
    static QComboBox* Units(QDialog& d) { return d.findChild<QComboBox*>("unitNumberList"); }
};

TEST_F(CommSettingDlgTest, DirectToGatewayAndBackWithTheEditsAccepted) {
    startup->Record().unitNumber = 7;
    RunDialog([&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QRadioButton*>("directRadio")->isChecked());
        EXPECT_EQ(Field(d, "gatewayField"), "");
        EXPECT_EQ(Units(d)->currentIndex(), 7);
        EXPECT_EQ(Units(d)->count(), 16);

        Click(d, "gatewayRadio");
        EXPECT_FALSE(startup->App().modified) << "choosing the kind changes nothing by itself";
        // Through a gateway both entries are edited: the gateway PLC, then the target behind it.
        editorAnswers = {kGatewayPlc, kDirectPlc};
        // Each change click takes editorAnswers front to back, so editorCalls lists the gateway
        // entry and then the direct entry.
        Click(d, "changeButton");
        EXPECT_EQ(editorCalls, (std::vector<std::string>{CCommuProcess::kGatewayEntry, CCommuProcess::kDirectEntry}));
        EXPECT_EQ(Field(d, "gatewayField").toStdString(), "VR4K-MPU-A1");
        EXPECT_TRUE(startup->App().modified);

        // The unit chosen here reaches the record and the comm process only through the close
        // button that follows.
        Units(d)->setCurrentIndex(3);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible()) << "Escape does not close it";
        Click(d, "closeButton");
    });
    // targetPlc is compared with the comm process's own string rather than with kDirectPlc, and
    // targetPlcNumber 1 goes with a gateway connection.
    CUnitSettings& record = startup->Record();
    EXPECT_EQ(record.unitNumber, 3u);
    EXPECT_EQ(startup->Commu().m_unitNumber, 3);
    EXPECT_EQ(record.targetPlcNumber, 1u);
    EXPECT_EQ(record.relayPlc, kGatewayPlc);
    EXPECT_EQ(record.targetPlc, startup->Commu().DirectDeviceString());
    EXPECT_NE(w->StatusText().indexOf(QString::fromUtf8("ﾕﾆｯﾄ:3 ")), -1) << w->StatusText().toStdString();

    // The next showing starts from the gateway connection; a cancelled direct edit keeps it.
    editorCalls.clear();
    // The dialog starts from the comm process's connection type, which the first run left at 1.
    ASSERT_EQ(startup->Commu().m_connectionType, 1);
    RunDialog([&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QRadioButton*>("gatewayRadio")->isChecked());
        EXPECT_EQ(Field(d, "gatewayField").toStdString(), "VR4K-MPU-A1");
        EXPECT_EQ(Units(d)->currentIndex(), 3);
        Click(d, "directRadio");
        // The empty first answer cancels that edit: the connection, the gateway field and the
        // modified flag all stay as they were. The second click uses kDirectPlc.
        editorAnswers = {"", kDirectPlc};
        startup->App().modified = false;
        Click(d, "changeButton");
        EXPECT_EQ(startup->Commu().m_connectionType, 1);
        EXPECT_EQ(Field(d, "gatewayField").toStdString(), "VR4K-MPU-A1");
        EXPECT_FALSE(startup->App().modified);

        Click(d, "changeButton");
        EXPECT_EQ(startup->Commu().m_connectionType, 0);
        EXPECT_EQ(Field(d, "gatewayField"), "");
        EXPECT_EQ(Field(d, "plcField").toStdString(), "VR4H-MPU-90");
        EXPECT_EQ(startup->Commu().GatewayDeviceString(), "");
        EXPECT_TRUE(startup->App().modified);
        Click(d, "closeButton");
    });
    // Only the direct entry was edited in the second run, once cancelled and once accepted.
    EXPECT_EQ(editorCalls, (std::vector<std::string>{CCommuProcess::kDirectEntry, CCommuProcess::kDirectEntry}));
    EXPECT_EQ(record.targetPlcNumber, 0u);
    EXPECT_EQ(record.relayPlc, "");
    EXPECT_EQ(record.targetPlc, kDirectPlc);
    // The status bar shows the new target's addresses.
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("接続先: ﾈｯﾄ:4 ﾉｰﾄﾞ:9 ﾕﾆｯﾄ:3  10進表示"));
}

// The profile is read only after startup.reset(), so the test checks what is on disk when the
// program has ended.
TEST_F(CommSettingDlgTest, EntriesEnteredAreInTheProfileAfterTheWindowClosesAndShownAtTheNextStart) {
    RunDialog([&](QDialog& d) {
        Click(d, "gatewayRadio");
        editorAnswers = {kGatewayPlc, kDirectPlc};
        Click(d, "changeButton");
        Click(d, "closeButton");
    });
    const std::string direct = startup->Commu().DirectDeviceString();
    ASSERT_NE(direct.find("DNA:4;"), std::string::npos) << direct;
    // "終了", not saving the document the dialog marked as changed.
    prompter.answers = {PromptAnswer::No};
    // No declines saving the document the dialog marked as changed, so the exit goes ahead.
    w->RunCommand(1);
    EXPECT_FALSE(w->isVisible());
    startup.reset();

    const CProfileFile profile(Path("profile.ini"));
    auto value = [&](const char* key) { return profile.ReadString("VLCProject", key, 2049); };
    EXPECT_EQ(value("PLCConfig"), direct);
    EXPECT_EQ(value("PLCComment"), "scripted");
    EXPECT_EQ(value("GPLCConfig"), kGatewayPlc);
    EXPECT_EQ(value("GPLCComment"), "scripted");
    EXPECT_EQ(value("ConnectionType"), "1");

    editorCalls.clear();
    prompter.shown.clear();
    ASSERT_TRUE(Start({}));
    w = startup->Window();
    w->show();
    // After a restart with no unit chosen, the status bar shows unit 0 next to the saved target's
    // net 4 and node 9.
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("接続先: ﾈｯﾄ:4 ﾉｰﾄﾞ:9 ﾕﾆｯﾄ:0  10進表示"));
    RunDialog([&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QRadioButton*>("gatewayRadio")->isChecked());
        EXPECT_EQ(Field(d, "gatewayField").toStdString(), "VR4K-MPU-A1");
        EXPECT_EQ(Field(d, "plcField").toStdString(), "VR4H-MPU-90");
        Click(d, "closeButton");
    });
    EXPECT_EQ(editorCalls, std::vector<std::string>{}) << "nothing was entered again";
    EXPECT_EQ(ShownIds(), std::vector<int>{});
}

// A cancelled gateway edit changes nothing. A new unit marks the document modified at once, but
// closing through the close box leaves the record's unit and target at 0.
TEST_F(CommSettingDlgTest, CancelledEditAndTheCloseBoxKeepTheRecord) {
    std::string plcBefore;
    RunDialog([&](QDialog& d) {
        plcBefore = Field(d, "plcField").toStdString();
        Click(d, "gatewayRadio");
        editorAnswers.clear();  // the entry editor is cancelled
        Click(d, "changeButton");
        EXPECT_EQ(editorCalls, std::vector<std::string>{CCommuProcess::kGatewayEntry});
        EXPECT_EQ(startup->Commu().m_connectionType, 0);
        EXPECT_EQ(Field(d, "gatewayField"), "");
        EXPECT_EQ(Field(d, "plcField").toStdString(), plcBefore);
        EXPECT_FALSE(startup->App().modified);

        Units(d)->setCurrentIndex(5);
        EXPECT_TRUE(startup->App().modified);
        // d.close() sends a close event, as the close box does, unlike clicking the close button.
        d.close();  // the close box
    });
    EXPECT_FALSE(plcBefore.empty());
    EXPECT_EQ(startup->Record().unitNumber, 0u);
    EXPECT_EQ(startup->Commu().m_unitNumber, 0);
    EXPECT_EQ(startup->Record().targetPlcNumber, 0u);
    EXPECT_TRUE(startup->App().modified);
    EXPECT_NE(w->StatusText().indexOf(QString::fromUtf8("ﾕﾆｯﾄ:0 ")), -1);
    EXPECT_EQ(ShownIds(), std::vector<int>{});
}

}  // namespace
