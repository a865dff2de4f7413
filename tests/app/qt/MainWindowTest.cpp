/*
 * Builds the main window straight over a temporary folder, an in-memory unit record, a recording
 * prompter and scripted file dialogs, then drives it by command ids and checks what reaches the
 * settings store, the record, the window and the files on disk. Answers and paths are queued in
 * the prompter and the dialog script before the command that uses them. Several tests let the
 * window's unique pointer go out of scope and only then read the store, because the view state and
 * the recent-file list are found there after the window is destroyed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QToolBar>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>

#include "app/qt/AppSettingsStore.h"
#include "app/qt/EntryEditorDlg.h"
#include "app/qt/LinkSmithStartup.h"
#include "app/qt/QtPrompter.h"
#include "comm/CommuProcess.h"
#include "comm/LinkMiddleware.h"
#include "app/qt/LinkSmithDlg.h"
#include "model/Messages.h"
#include "model/FileIo.h"
#include "model/Prompter.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// Each test gets a fresh fixture, so the store, the record and the scripted answers never carry
// over from one test to the next.
class MainWindowTest : public ::testing::Test {
protected:
    // Removed with the fixture; the store and the communication profile both live inside it.
    QTemporaryDir dir;
    CLinkSmithApp app;
    CUnitSettings record;
    RecordingPrompter prompter;
    ScriptedDialogs dialogs;
    // Built in SetUp over the temporary folder and kept past every window a test opens, so the
    // values a window writes back when destroyed can still be read afterwards.
    std::unique_ptr<CAppSettingsStore> store;
    CSystemClock clock;
    // Members are built in declaration order: the clock must come before the middleware, and the
    // middleware and record before the communication process that takes them.
    CLinkMiddleware middleware{clock};
    CCommuProcess commu{record, prompter, middleware};

    void SetUp() override {
        store = std::make_unique<CAppSettingsStore>(dir.path().toStdString());
        commu.SetProfileFile(dir.filePath("profile.ini").toStdString());
    }
    // A failed Start is recorded as a test failure but the window is still returned, so the test
    // goes on with it.
    std::unique_ptr<CLinkSmithDlg> Open(bool simulated = false) {
        auto w = std::make_unique<CLinkSmithDlg>(app, record, commu, prompter, &dialogs, *store, simulated);
        EXPECT_TRUE(w->Start());
        return w;
    }
    // An absolute path inside this test's temporary folder.
    std::string Path(const char* name) { return dir.filePath(name).toStdString(); }
};

TEST_F(MainWindowTest, ViewStateIsRestoredAndWrittenBack) {
    // Four fields read by the window: toolbar hidden, status bar shown, extension on, and display
    // mode 1, which checks item 32797 rather than 32796.
    store->SetViewStatus("0 1 1 1");
    {
        auto w = Open(true);
        EXPECT_TRUE(w->findChild<QToolBar*>("toolBar")->isHidden());
        EXPECT_FALSE(w->statusBar()->isHidden());
        EXPECT_TRUE(w->ExtensionOn());
        EXPECT_EQ(record.extensionCheck, 1u);
        EXPECT_TRUE(w->Action(32797)->isChecked());
        EXPECT_FALSE(w->Action(32796)->isChecked());
        EXPECT_NE(w->findChild<QWidget*>("simulatedPane"), nullptr);
        // Switching to decimal turns the last field to 0, and the toolbar toggle turns the first
        // to 1, which gives 1 1 1 0.
        w->RunCommand(32796);
        w->RunCommand(32780);
    }
    // The window has been destroyed at the end of the block; only then is its state read from the
    // store.
    EXPECT_EQ(store->ViewStatus(), "1 1 1 0");
}

TEST_F(MainWindowTest, DisplayModeSwitchConvertsOnlyFromTheModeShown) {
    store->SetViewStatus("1 1 0 7");  // no display mode has 7: decimal, as without the value
    auto w = Open();
    w->show();
    QAction* decimal = w->Action(32796);
    QAction* hexadecimal = w->Action(32797);
    auto* watchdog = w->findChild<QLineEdit*>("tokenWatchdogEdit");
    EXPECT_TRUE(decimal->isChecked());
    EXPECT_FALSE(hexadecimal->isChecked());
    // Selecting first makes the typed text replace the field's value instead of being added to it.
    watchdog->selectAll();
    QTest::keyClicks(watchdog, "255");
    ASSERT_EQ(watchdog->text(), "255");
    // Kept so the test can check that choosing the already checked mode leaves the status text
    // unchanged.
    const QString before = w->StatusText();
    // Chosen from the menu, the item that already carries the check mark changes nothing.
    decimal->trigger();
    EXPECT_TRUE(decimal->isChecked());
    EXPECT_EQ(w->StatusText(), before);
    EXPECT_EQ(watchdog->text(), "255");
    hexadecimal->trigger();
    // 255 shown in hexadecimal is FF, so the field's value is converted when the mode changes.
    EXPECT_EQ(watchdog->text(), "FF");
    EXPECT_TRUE(w->StatusText().endsWith(QString::fromUtf8("16進表示")));
    EXPECT_FALSE(decimal->isChecked());
    // Choosing hexadecimal again keeps the check mark and leaves FF as it stands.
    hexadecimal->trigger();
    EXPECT_TRUE(hexadecimal->isChecked());
    EXPECT_EQ(watchdog->text(), "FF");
    decimal->trigger();
    EXPECT_EQ(watchdog->text(), "255");
    // Destroying the window writes the view state back; the out-of-range 7 is replaced by 0, the
    // decimal mode in use.
    w.reset();
    EXPECT_EQ(store->ViewStatus(), "1 1 0 0");
}

TEST_F(MainWindowTest, OpenAddsRecentFilesAndReopensThem) {
    // Four copies of the sample file, one more than the recent list holds.
    for (const char* name : {"a.lsm", "b.lsm", "c.lsm", "d.lsm"})
        std::filesystem::copy_file(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm", Path(name));
    {
        auto w = Open();
        for (const char* name : {"a.lsm", "b.lsm", "c.lsm", "d.lsm"}) {
            dialogs.openPaths = {Path(name)};
            // Each open puts its file at the front, so after four opens a.lsm has dropped off and
            // the list reads d, c, b.
            w->RunCommand(32773);
        }
        EXPECT_EQ(w->Recent().Paths(), (std::vector<std::string>{Path("d.lsm"), Path("c.lsm"), Path("b.lsm")}));
        EXPECT_EQ(w->Document(), CLinkSmithDlg::kSettingsFile);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("d.lsm - LinkSmith"));
        EXPECT_EQ(record.unitNumber, 2u);
        ASSERT_NE(w->Action(32934), nullptr);
        // Item 32934 names the third entry of the list, here b.lsm.
        EXPECT_EQ(w->Action(32934)->text().toStdString(), Path("b.lsm"));
        // Reopening b.lsm moves it to the front without a duplicate: b, d, c.
        w->RunCommand(32934);
        EXPECT_EQ(w->Recent().Paths().front(), Path("b.lsm"));
        EXPECT_EQ(w->Recent().Paths().size(), 3u);
    }
    // The list the window held is found in the store after it closes.
    EXPECT_EQ(store->RecentFiles().front(), Path("b.lsm"));

    // An entry whose file has gone says so once and is dropped.
    std::filesystem::remove(Path("d.lsm"));
    {
        auto w = Open();
        prompter.shown.clear();
        // Item 32933 stands for the second entry, d.lsm, which has just been deleted.
        w->RunCommand(32933);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].id, Msg::kFileNotFound);
        EXPECT_EQ(w->Recent().Paths(), (std::vector<std::string>{Path("b.lsm"), Path("c.lsm")}));
        // With only two entries left there is no item for a third one.
        EXPECT_EQ(w->Action(32934), nullptr);
    }
    // The next start offers what is left and starts new documents beside the latest.
    auto again = Open();
    EXPECT_EQ(again->Recent().Paths().size(), 2u);
    // New documents start in the folder of the first entry, given with a trailing slash.
    EXPECT_EQ(app.documentFolder, dir.path().toStdString() + "/");
}

TEST_F(MainWindowTest, ModifiedDocumentAsksBeforeNewAndCancelKeepsEverything) {
    auto w = Open();
    record.pc.tokenWatchdog = 77;
    w->SetModified();
    // Cancel must leave both the record and the document as they were.
    prompter.answers = {PromptAnswer::Cancel};
    w->RunCommand(32771);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, 32899);
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(record.pc.tokenWatchdog, 77);

    // Closing asks once more and the window stays open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompter.shown.size(), 2u);

    prompter.answers = {PromptAnswer::No};
    // No discards the change: the record is reset, and its token watchdog goes back to 50.
    w->RunCommand(32771);
    EXPECT_EQ(record.pc.tokenWatchdog, 50);
    EXPECT_EQ(w->Document(), CLinkSmithDlg::kNewDocument);
}

TEST_F(MainWindowTest, SaveAsksForTheFileOnceThenWritesThereAgain) {
    auto w = Open();
    // An empty path list means the save dialog is cancelled.
    dialogs.savePaths.clear();
    w->SetModified();
    w->RunCommand(32774);  // cancelled file choice: nothing changes
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("無題 - LinkSmith"));
    EXPECT_EQ(w->Document(), CLinkSmithDlg::kNewDocument);
    EXPECT_TRUE(app.modified);

    dialogs.savePaths = {Path("new.lsm")};
    w->RunCommand(32774);
    EXPECT_TRUE(std::filesystem::exists(Path("new.lsm")));
    EXPECT_EQ(w->Document(), CLinkSmithDlg::kSettingsFile);
    EXPECT_FALSE(app.modified);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("new.lsm - LinkSmith"));

    // The comment dialog counts once for every save, even when no file is asked for.
    const int commentsBefore = dialogs.commentAsked;
    ASSERT_TRUE(w->Panel().EditText(CUnitAreaPanel::kTokenWatchdog, "99"));
    EXPECT_TRUE(app.modified);
    w->RunCommand(32774);  // no file choice left in the script: it must not ask
    EXPECT_EQ(dialogs.commentAsked, commentsBefore + 1);
    std::ifstream in(Path("new.lsm"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(",Token watchdog timer,99,"), std::string::npos);
}

TEST_F(MainWindowTest, FailedSaveReportsOnceAndKeepsTheDocumentModified) {
    auto w = Open();
    dialogs.savePaths = {Path("unit.lsm")};
    w->RunCommand(32774);
    ASSERT_FALSE(app.modified);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(Path("unit.lsm"), before));
    const QString title = w->windowTitle();
    const auto recent = w->Recent().Paths();

    ASSERT_TRUE(w->Panel().EditText(CUnitAreaPanel::kTokenWatchdog, "99"));
    // Every write fails with a disk-full error once the file ops' limit of 100 is passed.
    CFailingFileOps full;
    full.failAt = CFailingFileOps::kWrite;
    full.failErrno = ENOSPC;
    full.writeFailAfter = 100;
    // The window's settings file uses these failing file ops until they are reset to nullptr
    // below.
    w->SettingsFile().fileOps = &full;
    for (int command : {32774, 32775}) {  // Save to the same file, and Save as to a new one
        prompter.shown.clear();
        dialogs.savePaths = {Path("other.lsm")};
        w->RunCommand(command);
        ASSERT_EQ(prompter.shown.size(), 1u) << command;
        EXPECT_EQ(prompter.shown[0].id, Msg::kFileSaveError);
        EXPECT_TRUE(app.modified);
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(app.documentFileName, "unit.lsm");
        EXPECT_EQ(w->Recent().Paths(), recent);
        EXPECT_EQ(w->SettingsFile().saveState, command == 32775 ? 1 : 2);
        std::string now;
        ASSERT_TRUE(ReadWholeFile(Path("unit.lsm"), now));
        // The file saved before is left byte for byte as it was; neither the new target nor a
        // leftover .saving file beside it exists.
        EXPECT_EQ(now, before);
        EXPECT_FALSE(std::filesystem::exists(Path("other.lsm")));
        EXPECT_FALSE(std::filesystem::exists(Path("unit.lsm.saving")));
    }

    // Closing: Yes to saving runs save as; when that fails the window stays open.
    prompter.shown.clear();
    // The first prompt is the save question, answered Yes; the second is the error from the save
    // that follows.
    prompter.answers = {PromptAnswer::Yes};
    // Queued because the save run from closing asks for a file.
    dialogs.savePaths = {Path("unit.lsm")};
    EXPECT_FALSE(w->close());
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].id, Msg::kFileSaveError);
    EXPECT_TRUE(app.modified);

    // Back to the real file operations; the empty script shows that a plain save does not ask for
    // the file again.
    w->SettingsFile().fileOps = nullptr;
    dialogs.savePaths.clear();
    w->RunCommand(32774);
    EXPECT_FALSE(app.modified);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(Path("unit.lsm"), after));
    EXPECT_NE(after.find(",Token watchdog timer,99,"), std::string::npos);
}

// The help command, with and without the manual: DesktopTest; Escape and Enter: KeyBindingTest.
TEST_F(MainWindowTest, TabChangeValidatesThePageLeftAndEditItemsFollowTheMappingTab) {
    auto w = Open();
    EXPECT_FALSE(w->Action(32823)->isEnabled());
    // The empty octet is refused when the page is left, so the tab change below is reverted and a
    // message is shown.
    ASSERT_TRUE(w->SystemPage().EditOctet(0, ""));  // an empty subnet mask octet is refused
    w->Tabs()->setCurrentIndex(CLinkSmithDlg::kMappingTab);
    // The tab control's own index is put back as well, not only the window's record of the current
    // tab.
    EXPECT_EQ(w->Tabs()->currentIndex(), CLinkSmithDlg::kSystemTab);
    EXPECT_EQ(w->CurrentTab(), CLinkSmithDlg::kSystemTab);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().id, 32855);

    ASSERT_TRUE(w->SystemPage().EditOctet(0, "255"));
    w->Tabs()->setCurrentIndex(CLinkSmithDlg::kMappingTab);
    EXPECT_EQ(w->CurrentTab(), CLinkSmithDlg::kMappingTab);
    // Items 32823 and 32825 are enabled only while the mapping tab is current.
    EXPECT_TRUE(w->Action(32823)->isEnabled());
    EXPECT_TRUE(w->Action(32825)->isEnabled());
    w->Tabs()->setCurrentIndex(CLinkSmithDlg::kLocalTab);
    EXPECT_FALSE(w->Action(32824)->isEnabled());
}

TEST_F(MainWindowTest, ExtensionSwitchAddsAndRemovesTheFourthTab) {
    auto w = Open();
    EXPECT_EQ(w->Tabs()->count(), 3);
    // The fourth tab follows the extension switch, and so does the record's extensionCheck.
    w->RunCommand(32792);
    EXPECT_EQ(w->Tabs()->count(), 4);
    EXPECT_EQ(record.extensionCheck, 1u);
    w->Tabs()->setCurrentIndex(CLinkSmithDlg::kExtensionTab);
    EXPECT_EQ(w->CurrentTab(), CLinkSmithDlg::kExtensionTab);
    w->RunCommand(32792);
    EXPECT_EQ(w->Tabs()->count(), 3);
    // Removing the tab that is current brings the window back to the system tab.
    EXPECT_EQ(w->CurrentTab(), CLinkSmithDlg::kSystemTab);
    EXPECT_EQ(w->Tabs()->currentIndex(), CLinkSmithDlg::kSystemTab);
    EXPECT_EQ(record.extensionCheck, 0u);

    // New keeps the switch as it is.
    w->RunCommand(32792);
    // Turned on again just before the new document, so the count of 4 shows that New keeps the
    // switch.
    w->RunCommand(32771);
    EXPECT_EQ(w->Tabs()->count(), 4);
}

TEST_F(MainWindowTest, OldVersionFileIsSavedAsANewSettingsFile) {
    // Only queued here; the open command below is what uses the path.
    dialogs.openPaths = {LINKSMITH_EXAMPLES_DIR "/plant-line1-old.csv"};
    auto w = Open();
    w->RunCommand(32776);
    EXPECT_EQ(w->Document(), CLinkSmithDlg::kOldVersionFile);
    EXPECT_EQ(w->Recent().Paths().front(), LINKSMITH_EXAMPLES_DIR "/plant-line1-old.csv");
    EXPECT_EQ(TextOf(record.pc.nodeName, sizeof record.pc.nodeName).size(), 9u);
    dialogs.savePaths = {Path("converted.lsm")};
    w->RunCommand(32774);
    EXPECT_EQ(w->Document(), CLinkSmithDlg::kSettingsFile);
    EXPECT_EQ(app.documentFileName, "converted.lsm");
    std::ifstream in(Path("converted.lsm"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A rfind that may only start at position 0 is a test for the prefix: the saved file begins
    // with its Type line.
    EXPECT_EQ(text.rfind("Type,VR4K-LUX22,\r\n", 0), 0u);
    EXPECT_NE(text.find(",Node number,1,3,4,5,8,10,"), std::string::npos);
}

TEST_F(MainWindowTest, StatusBarShowsTheCommentAsTyped) {
    auto w = Open();
    auto* pane = w->findChild<QLabel*>("statusPane");
    ASSERT_NE(pane, nullptr);
    // Plain text, so the markup in the comment is shown as it is and not rendered.
    EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    // The comment's CR LF comes out as one space, while the double space and the markup are kept.
    const QString expected = QString::fromUtf8("接続先: ﾈｯﾄ:0 ﾉｰﾄﾞ:0 ﾕﾆｯﾄ:0 <b>A</b>  &amp; B next 10進表示");
    dialogs.comments = {"<b>A</b>  &amp; B\r\nnext"};
    dialogs.savePaths = {Path("comment.lsm")};
    w->RunCommand(32774);
    EXPECT_EQ(pane->text(), expected);
    // Read back from the file, the same.
    w->RunCommand(32771);
    dialogs.openPaths = {Path("comment.lsm")};
    w->RunCommand(32773);
    // The record keeps the comment as typed, line break included; only the status pane changes it.
    EXPECT_EQ(record.comment, "<b>A</b>  &amp; B\r\nnext");
    EXPECT_EQ(pane->text(), expected);
}

TEST_F(MainWindowTest, ToolbarHiddenFromTheRightClickMenuIsTheViewMenusSwitch) {
    {
        auto w = Open();
        w->show();
        auto* bar = w->findChild<QToolBar*>("toolBar");
        const int heightBefore = w->height();
        const QPoint at(bar->width() / 2, bar->height() / 2);
        // A right click on the middle of the toolbar, sent straight to the bar.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->actions().contains(w->Action(32780)));
        EXPECT_TRUE(menu->actions().contains(w->Action(32781)));
        w->Action(32780)->trigger();
        // The popup is closed by hand, since triggering its item directly does not close it.
        menu->close();
        EXPECT_TRUE(bar->isHidden());
        EXPECT_FALSE(w->Action(32780)->isChecked());
        // The window gets shorter by the toolbar's height instead of the settings area growing to
        // fill the space.
        EXPECT_LT(w->height(), heightBefore) << "the settings keep their size";
    }
    // Only the toolbar field is 0 here, since the extension and display mode keep their defaults.
    EXPECT_EQ(store->ViewStatus(), "0 1 0 0");
}

TEST_F(MainWindowTest, RecentFilesAreEveryKeyFoundAndOnlyKeysReadAreRemoved) {
    const std::string a = Path("a.lsm"), b = Path("b.lsm"), c = Path("c.lsm");
    const QString ini = QString::fromStdString(store->LinkSmithFile());
    // A fresh QSettings for each read and write, so every call goes to the file on disk.
    auto write = [&](const char* key, const std::string& value) {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QString("Recent File List/") + key, QString::fromStdString(value));
    };
    auto read = [&](const char* key) {
        QSettings s(ini, QSettings::IniFormat);
        // "(none)" marks a key that is not there.
        return s.value(QString("Recent File List/") + key, "(none)").toString().toStdString();
    };
    // The first key is missing: the two after it are still offered.
    write("SAVE_FILENAME2", a);
    write("SAVE_FILENAME3", b);
    {
        auto w = Open();
        EXPECT_EQ(w->Recent().Paths(), (std::vector<std::string>{a, b}));
        ASSERT_NE(w->Action(32933), nullptr);
        EXPECT_EQ(w->Action(32933)->text().toStdString(), b);
    }
    // On close the two entries found are written back into the first keys, and the key that was
    // read but no longer needed is removed.
    EXPECT_EQ(read("SAVE_FILENAME1"), a);
    EXPECT_EQ(read("SAVE_FILENAME2"), b);
    EXPECT_EQ(read("SAVE_FILENAME3"), "(none)") << "read, and now in the key before";
    std::ifstream file(ini.toStdString());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // QSettings writes the spaces of the group name as %20 in the INI file.
    EXPECT_NE(text.find("[Recent%20File%20List]"), std::string::npos) << text;

    // A key written by another run meanwhile was never read and is left alone.
    {
        auto w = Open();
        // Written after the window read the file at start, so the window never read this key and
        // leaves it in place when it closes.
        write("SAVE_FILENAME3", c);
    }
    EXPECT_EQ(read("SAVE_FILENAME2"), b);
    EXPECT_EQ(read("SAVE_FILENAME3"), c);
}

// Qt's own buttons in Japanese, and Japanese texts in our dialogs; the icon in the title and the
// About box.
TEST_F(MainWindowTest, DialogsSpeakJapaneseAndCarryTheProgramIcon) {
    QTemporaryDir empty;
    // An empty folder holds no translation, so nothing is installed.
    EXPECT_EQ(InstallQtTranslations(*QCoreApplication::instance(), empty.path()), nullptr)
        << "nothing to load: the program runs on in English buttons";
    QTranslator* japanese = InstallQtTranslations(*QCoreApplication::instance());
    // Loaded from the default place; a null pointer means the translations are not installed on
    // this machine.
    ASSERT_NE(japanese, nullptr) << "qtbase_ja.qm (Debian package qt6-translations-l10n)";

    auto w = Open();
    w->show();
    EXPECT_FALSE(w->windowIcon().pixmap(16, 16).isNull());
    EXPECT_FALSE(w->windowIcon().pixmap(32, 32).isNull());

    // Every visible text of a modal dialog: labels, button texts and form labels.
    std::vector<QString> texts;
    auto collect = [&](QWidget& dialog) {
        texts.clear();
        for (QLabel* label : dialog.findChildren<QLabel*>()) texts.push_back(label->text());
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) texts.push_back(button->text());
    };
    // The dialogs run modally and the call that opens them only returns once they close, so a
    // timer running inside the modal loop inspects and closes them; a null name accepts any modal
    // widget.
    auto whenShown = [&](const char* name, const std::function<void(QWidget&)>& inspect) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (name && modal->objectName() != name)) return;
            poll->stop();
            inspect(*modal);
            modal->close();
            // The timer deletes itself after its single inspection.
            poll->deleteLater();
        });
        poll->start(5);
    };
    auto contains = [&](const char* text) {
        return std::find(texts.begin(), texts.end(), QString::fromUtf8(text)) != texts.end();
    };

    bool iconShown = false;
    whenShown("aboutDialog", [&](QWidget& about) {
        collect(about);
        auto* icon = about.findChild<QLabel*>("aboutIcon");
        iconShown = icon && !icon->pixmap().isNull();
    });
    w->RunCommand(32795);
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(contains("LinkSmith Version 1.0"));
    EXPECT_TRUE(contains("Copyright (C) 2026 LinkSmith 開発者一同"));

    whenShown("plcEntryDialog", collect);
    std::string device = "[DEV]DEV:VR4H;", comment;
    // The dialog is closed without being accepted, so the edit reports false.
    EXPECT_FALSE(EditPlcEntry(w.get(), CCommuProcess::kDirectEntry, &device, &comment));
    EXPECT_TRUE(contains("ﾃﾞﾊﾞｲｽ文字列"));
    EXPECT_TRUE(contains("ｺﾒﾝﾄ"));
    EXPECT_TRUE(contains("キャンセル"));

    CQtPrompter boxes;
    whenShown(nullptr, collect);
    // A real message box, which blocks until the timer closes it.
    boxes.Show(32899, {"a.lsm"}, PromptButtons::YesNoCancel, PromptIcon::Exclamation);
    EXPECT_TRUE(contains("はい(&Y)"));
    EXPECT_TRUE(contains("いいえ(&N)"));
    EXPECT_TRUE(contains("キャンセル"));
    // No English button text is left now that the translation is installed.
    for (const QString& text : texts) EXPECT_FALSE(text.contains("Yes") || text.contains("Cancel")) << text.toStdString();

    // Removed so the tests that follow see untranslated texts again.
    QCoreApplication::removeTranslator(japanese);
    delete japanese;
}

}  // namespace
