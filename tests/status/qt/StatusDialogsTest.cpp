/*
 * Drives the two status dialogs only through their named controls, as a user would. Each dialog
 * gets a settings record, a prompter and a read callback whose result the test switches between
 * success and failure. The tests check grid colours after successful and failed updates, that both
 * buttons are usable again afterwards, that Escape leaves the network dialog open, that auto
 * refresh turns itself off on failure, and the CSV copy.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include "status/qt/ColorListCtrl.h"
#include "status/qt/DataLinkStatusDlg.h"
#include "status/qt/NetworkStatusDlg.h"
#include "tests/support/QtFind.h"

TEST(DataLinkStatusDlg, UpdateButtonShowsTheGridAndFailureReenablesButtons) {
    CUnitSettings settings;
    RecordingPrompter prompter;
    bool ok = true;
    bool disabledDuringRead = false;
    CDataLinkStatusDlg* self = nullptr;
    CDataLinkStatusDlg dlg(settings, prompter, [&] {
        if (self) disabledDuringRead = !Find<QPushButton>(*self, "updateButton")->isEnabled() &&
                                       !Find<QPushButton>(*self, "closeButton")->isEnabled();
        return ok;
    });
    self = &dlg;
    ASSERT_TRUE(dlg.OpenView());
    auto* grid = Find<CColorListCtrl>(dlg, "dataLinkGrid");
    EXPECT_EQ(grid->CellText(1, 1), "17");
    EXPECT_EQ(grid->CellBackground(1, 1), QColor(255, 255, 255));
    // Changed before the click so the blue cell can only come from a successful update reading it.
    settings.status.participation[17] = 1;
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_TRUE(disabledDuringRead);
    EXPECT_EQ(grid->CellBackground(1, 1), QColor(0, 0, 255));
    EXPECT_EQ(grid->CellTextColour(1, 1), QColor(255, 255, 255));
    EXPECT_EQ(grid->CellText(0, 0), "");
    // From here every read fails: cell (1,1) goes back to white with grey text, and both buttons
    // must be enabled again.
    ok = false;
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(grid->CellBackground(1, 1), QColor(255, 255, 255));
    EXPECT_EQ(grid->CellTextColour(1, 1), QColor(210, 210, 210));
    EXPECT_TRUE(Find<QPushButton>(dlg, "updateButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dlg, "closeButton")->isEnabled());
}

TEST(NetworkStatusDlg, TableColoursEscapeAndAutoRefreshStopsOnFailure) {
    CUnitSettings settings;
    RecordingPrompter prompter;
    int calls = 0;
    bool ok = true;
    settings.status.nodeStatus[0].participating = 1;
    CNetworkStatusDlg dlg(settings, prompter, [&] {
        ++calls;
        return ok;
    });
    ASSERT_TRUE(dlg.OpenView());
    dlg.show();
    auto* table = Find<CColorListCtrl>(dlg, "networkTable");
    EXPECT_EQ(table->rowCount(), 254);
    EXPECT_EQ(table->CellText(0, 2), QString::fromUtf8("加入"));
    EXPECT_EQ(table->CellBackground(0, 2), QColor(0, 0, 255));
    EXPECT_EQ(table->CellText(253, 4), QString::fromUtf8("停止中"));
    EXPECT_EQ(table->CellBackground(5, 0), QColor(225, 225, 225));

    // Sent straight to the dialog; it must still be visible afterwards.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_TRUE(dlg.isVisible());

    auto* autoRefresh = Find<QCheckBox>(dlg, "autoRefresh");
    // The shortest interval makes the failing refresh come soon; the loop below pumps events in 20
    // ms slices for at most 5 s, until the box is unchecked.
    dlg.View().AutoRefresh().SetIntervalMs(CAutoRefresh::kMinIntervalMs);
    autoRefresh->setChecked(true);
    ok = false;
    QElapsedTimer clock;
    clock.start();
    while (autoRefresh->isChecked() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(autoRefresh->isChecked());
    EXPECT_FALSE(dlg.View().AutoRefresh().IsOn());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(Find<QPushButton>(dlg, "updateButton")->isEnabled());
    // Another 600 ms of events with no new calls shows the timer itself stopped, not only the
    // check box.
    const int after = calls;
    clock.restart();
    while (clock.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, after);

    Find<QPushButton>(dlg, "copyCsvButton")->click();
    EXPECT_TRUE(dlg.CopiedText().startsWith(QString::fromUtf8("ﾉｰﾄﾞNo,")));
    Find<QPushButton>(dlg, "closeButton")->click();
    EXPECT_FALSE(dlg.isVisible());
}
