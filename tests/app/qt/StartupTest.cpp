/*
 * Tests how the program starts from its command line: with no arguments, with a settings or
 * older-format file, with the `/n` launch switches and a launch file, and with `--simulate` or
 * `--scenario`. Each test calls the fixture's `Start(args)` and then reads the state it built:
 * messages through `ShownIds()`, the window, the record, the communication object and the
 * application's launch parameters. Tests that start more than once in a loop reset `startup`
 * between starts where state must not carry over. The launch-file tests rebuild the file before
 * each start because a successful read deletes it. `ScenarioStartupTest` adds a copied sample file
 * and a read of the four status blocks.
 */
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTest>
#include <cstring>
#include <iterator>

#include "app/qt/LinkSmithDlg.h"
#include "comm/CommuProcess.h"
#include "comm/ProfileFile.h"
#include "comm/ZephDatagram.h"
#include "model/Messages.h"
#include "sim/SimServer.h"
#include "tests/support/StartupFixture.h"

namespace {

namespace fs = std::filesystem;

// Message ids for a refused start. The tests below also require both to show the Stop icon and
// leave no main window.
constexpr int kLaunchSwitchesMalformed = 32900;
constexpr int kLaunchFileUnreadable = 32901;

// Gateway device string. Its `TMO:3000` is expected to survive unchanged, while the target's
// timeout is rewritten.
const char kRelayConfig[] = "[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;NET:HWSP;TMO:3000;";
// Target device string. Its `[ADDRESS]` values (DNA 1, DA1 2) are what the status bar later shows,
// not the launch file's NetworkAddress 5 and NodeAddress 6.
const char kTargetConfig[] = "[DEV]DEV:VR4K;CPU:MPU_A1;[NET]FRAME:1004;NET:ETHER;TMO:3000;[ADDRESS]DNA:1;DA1:2;";

// A launch file as the suite's tools write it: a gateway PLC, the target PLC behind it and the
// FL-net unit on the target.
std::string LaunchFile(const std::string& relayConfig, const std::string& targetConfig, const char* unit = "3") {
    // Sections and `Key:="value"` lines are joined with CRLF. Passing the same string as relay and
    // target is how the direct-connection test is built, and `unit` lets range tests pass "16" or
    // "-1".
    return std::string("[RelayPLC]\r\nName:=\"GW1\"\r\nModelName:=\"VR4H\"\r\nConfig:=\"") + relayConfig +
           "\"\r\n[TargetCompo]\r\nName:=\"PLC1\"\r\nModelName:=\"VR4K\"\r\nConfig:=\"" + targetConfig +
           "\"\r\nNetworkAddress:=\"5\"\r\nNodeAddress:=\"6\"\r\n[TargetSIOU]\r\nUnitNumber:=\"" + unit + "\"\r\n";
}

// Whole file as raw bytes, used to prove a file was left untouched. A file that cannot be opened
// reads as an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Shortcuts over the shared fixture; both need a successful `Start` first, because `Window()`
// dereferences the startup's window pointer.
class StartupTest : public StartupFixture {
protected:
    CLinkSmithDlg& Window() { return *startup->Window(); }
    // Reads one key of the `[NET]` section through the middleware, so the tests compare parsed
    // values rather than string layouts.
    std::string NetValue(const std::string& deviceString, const char* key) {
        return startup->Middleware().ReadDeviceValue(deviceString, "NET", key);
    }
};

// A start with no arguments must show nothing and open an untitled, unmodified document in the
// folder the suite's shared settings name.
TEST_F(StartupTest, WithoutArgumentsAnUntitledDocumentStartsInTheSuitesFolder) {
    {
        // Written into the fixture's temporary folder before `Start`. The braces end the
        // `QSettings` object so the value reaches the file before the program reads it.
        QSettings suite(dir.filePath("QUORVEX/Toolvane.ini"), QSettings::IniFormat);
        suite.setValue("FileSavePath", "/srv/plant/settings");
    }
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    EXPECT_EQ(Window().windowTitle(), QString::fromUtf8("無題 - LinkSmith"));
    EXPECT_EQ(Window().Document(), CLinkSmithDlg::kNewDocument);
    // Taken verbatim: this folder has no trailing slash, while a folder derived from an opened
    // file gets one (see the next test).
    EXPECT_EQ(startup->App().documentFolder, "/srv/plant/settings") << "used as it is, no separator added";
    EXPECT_EQ(startup->App().launch.launchedFromFile, 0);
    EXPECT_FALSE(startup->App().modified);
    EXPECT_EQ(Window().findChild<QWidget*>("simulatedPane"), nullptr);
    EXPECT_EQ(startup->Splash(), nullptr);
    EXPECT_FALSE(startup->Simulated());
    // A first start: both bars, decimal and no extension page.
    EXPECT_FALSE(Window().findChild<QToolBar*>("toolBar")->isHidden());
    EXPECT_FALSE(Window().statusBar()->isHidden());
    EXPECT_EQ(Window().DisplayMode(), 0);
    // Checked action of a first start, with no stored view settings.
    EXPECT_TRUE(Window().Action(32796)->isChecked());
    EXPECT_FALSE(Window().ExtensionOn());
    EXPECT_EQ(Window().StatusText(), QString::fromUtf8("接続先: ﾈｯﾄ:0 ﾉｰﾄﾞ:0 ﾕﾆｯﾄ:0  10進表示"));
}

// The space in the name checks that a path is taken as one argument and shown whole in the title.
TEST_F(StartupTest, SettingsFileNamedOnTheCommandLineIsOpened) {
    const std::string path = Path("line 1.lsm");
    fs::copy_file(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm", path);
    // The first argument that is not a switch is the file; switches and later words are not used.
    const std::vector<std::vector<std::string>> forms = {
        {path}, {path, "more"}, {"-x", path, "more", "words"}, {"/n", path}, {"/p", path, Path("other.lsm"), "x"},
    };
    // Five argument forms. In each, the first non-switch argument is the file, whatever switches
    // come before it or words come after it.
    for (const auto& args : forms) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ASSERT_TRUE(Start(args));
        EXPECT_EQ(ShownIds(), std::vector<int>{});
        EXPECT_EQ(Window().windowTitle(), QString::fromUtf8("line 1.lsm - LinkSmith"));
        EXPECT_EQ(Window().Document(), CLinkSmithDlg::kSettingsFile);
        // The folder derived from the opened file ends in "/", unlike the verbatim suite folder
        // above.
        EXPECT_EQ(startup->App().documentFolder, dir.path().toStdString() + "/");
        EXPECT_EQ(Window().Recent().Paths().front(), path);
        EXPECT_EQ(startup->Record().unitNumber, 2u);
        // The file's unit number is copied to the communication object, not only to the record.
        EXPECT_EQ(startup->Commu().m_unitNumber, 2) << "commands go to the file's unit";
        EXPECT_NE(Window().StatusText().indexOf(QString::fromUtf8("ﾕﾆｯﾄ:2 ")), -1) << Window().StatusText().toStdString();
        EXPECT_EQ(Window().MappingPage().Values().entryCount, 6u);
        EXPECT_FALSE(startup->App().modified);
        EXPECT_EQ(startup->App().launch.launchedFromFile, 0);
        // Destroying the startup ends this run; the recent-file list must persist for the next
        // start.
        startup.reset();  // the recent-file list is kept for the next start
    }
    // After five opens of the same path, a plain start lists it exactly once, so reopening does
    // not add duplicates.
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Window().Recent().Paths(), std::vector<std::string>{path});
    EXPECT_EQ(startup->App().documentFolder, dir.path().toStdString() + "/");
}

// An older-layout CSV must be recognised by its content, loaded with its extra keys, and never
// overwritten by a save.
TEST_F(StartupTest, OlderVersionFileNamedOnTheCommandLineIsReadAsOneAndNotOverwritten) {
    const std::string path = Path("LINE1.CSV");
    fs::copy_file(LINKSMITH_EXAMPLES_DIR "/plant-line1-old.csv", path);
    const std::string before = FileBytes(path);
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    EXPECT_EQ(Window().Document(), CLinkSmithDlg::kOldVersionFile);
    // Keys only the older layout has: the unit number and the second area's offsets.
    EXPECT_EQ(startup->Record().unitNumber, 2u);
    // The second area's offsets exist only in the older layout, so this value proves the older
    // reader ran.
    EXPECT_EQ(Window().MappingPage().Values().entries[1].area2Offset, 100);
    // Saving asks for a new file name; the older file stays as it was.
    dialogs.savePaths = {Path("line1.lsm")};
    // Marks the document modified so the save command has something to write.
    Window().SetModified();
    Window().RunCommand(32774);
    // The save dialog was asked once, because an older-version document has no file it may write
    // to.
    EXPECT_EQ(dialogs.saveAsked, 1);
    EXPECT_EQ(Window().Document(), CLinkSmithDlg::kSettingsFile);
    // The original CSV bytes are unchanged after the save.
    EXPECT_EQ(FileBytes(path), before);
}

// Both a missing file and a directory with a settings-file name must give the not-found message,
// yet still open an empty, untitled document.
TEST_F(StartupTest, SettingsFileThatCannotBeReadGivesTheMessageThenAnEmptyDocument) {
    const std::string folderNamedLikeAFile = Path("folder.lsm");
    fs::create_directory(folderNamedLikeAFile);
    for (const std::string& path : {Path("gone.lsm"), folderNamedLikeAFile}) {
        SCOPED_TRACE(path);
        prompter.shown.clear();
        ASSERT_TRUE(Start({path})) << "the program still starts";
        ASSERT_EQ(ShownIds(), std::vector<int>{Msg::kFileNotFound});
        EXPECT_EQ(Window().Document(), CLinkSmithDlg::kNewDocument);
        EXPECT_EQ(Window().windowTitle(), QString::fromUtf8("無題 - LinkSmith")) << "the title names no file";
        EXPECT_TRUE(Window().Recent().Paths().empty());
        EXPECT_EQ(Window().MappingPage().Values().entryCount, 0u);
        EXPECT_FALSE(startup->App().modified);
        // Saving it asks for a file: it is a new document.
        dialogs.savePaths.clear();
        Window().SetModified();
        Window().RunCommand(32774);
        EXPECT_EQ(dialogs.saveAsked, 1);
        // Reset because each pass expects exactly one ask.
        dialogs.saveAsked = 0;
        startup.reset();
    }
    // A directory named like a settings file is left in place by the failed open.
    EXPECT_TRUE(fs::is_directory(folderNamedLikeAFile));
}

// Each form must read the launch file, delete it and record its switches. Forms vary the mode
// switch, its absence, an upper-case file name, extra words and where `--simulate` sits.
TEST_F(StartupTest, EveryLaunchFormReadsTheLaunchFileAndDeletesIt) {
    struct Form {
        // The placeholder is replaced per pass, since the file is recreated under each form's
        // name.
        std::vector<std::string> args;  // "@" stands for the launch file
        const char* mode;
        const char* fileName;
    };
    const Form forms[] = {
        {{"/n", "/off", "@"}, "/off", "plc.cfg"},
        {{"/n", "/on", "@"}, "/on", "plc.cfg"},
        {{"/n", "/off", "@"}, "/off", "PLC.CFG"},
        {{"/n", "@", "ignored"}, "", "plc.cfg"},
        {{"--simulate", "/n", "/on", "@"}, "/on", "plc.cfg"},
        {{"/n", "/off", "@", "--simulate"}, "/off", "plc.cfg"},
    };
    for (const Form& form : forms) {
        // Rewritten every pass because the previous pass's successful read deleted it.
        const std::string file = Write(form.fileName, LaunchFile(kRelayConfig, kTargetConfig));
        std::vector<std::string> args = form.args;
        for (std::string& a : args)
            if (a == "@") a = file;
        SCOPED_TRACE(::testing::PrintToString(args));
        prompter.shown.clear();
        ASSERT_TRUE(Start(args));
        EXPECT_EQ(ShownIds(), std::vector<int>{});
        // Deletion is the sign that the read succeeded.
        EXPECT_FALSE(fs::exists(file)) << "deleted after a successful read";
        const LaunchParameters& launch = startup->App().launch;
        EXPECT_EQ(launch.firstSwitch, "/n");
        // The form without `/on` or `/off` records an empty mode switch; the trailing word is then
        // ignored.
        EXPECT_EQ(launch.modeSwitch, form.mode);
        EXPECT_EQ(launch.launchFilePath, file);
        EXPECT_EQ(launch.launchedFromFile, 1);
        EXPECT_EQ(launch.unitNumber, 3);
        EXPECT_EQ(Window().Document(), CLinkSmithDlg::kNewDocument);
        EXPECT_EQ(Window().windowTitle(), QString::fromUtf8("無題 - LinkSmith"));
        // The mode switch changes nothing else: the extension settings stay as they were.
        EXPECT_FALSE(Window().ExtensionOn());
        // Three tabs: the mode switch does not add the extension page.
        EXPECT_EQ(Window().Tabs()->count(), 3);
        // `--simulate` may appear anywhere among the arguments; the simulated pane exists exactly
        // when it was given.
        const bool simulated = std::find(args.begin(), args.end(), "--simulate") != args.end();
        EXPECT_EQ(startup->Simulated(), simulated);
        EXPECT_EQ(Window().findChild<QWidget*>("simulatedPane") != nullptr, simulated);
        startup.reset();
    }
}

// Checks where each launch-file value goes: the names and addresses into the launch parameters,
// the device strings into the connection and the record, and the unit into the record and
// commands.
TEST_F(StartupTest, LaunchFileValuesLandInTheConnectionTheRecordAndTheStatusBar) {
    const std::string file = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig));
    ASSERT_TRUE(Start({"/n", "/off", file}));
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    const LaunchParameters& launch = startup->App().launch;
    EXPECT_EQ(launch.relayPlcName, "GW1");
    EXPECT_EQ(launch.targetPlcName, "PLC1");
    EXPECT_EQ(launch.relayConfig, kRelayConfig);
    EXPECT_EQ(launch.networkAddress, 5);
    EXPECT_EQ(launch.nodeAddress, 6);

    CCommuProcess& commu = startup->Commu();
    // The target becomes the direct entry, reached through the gateway PLC of the relay.
    EXPECT_EQ(commu.m_connectionType, 1);
    EXPECT_EQ(commu.GatewayDeviceString(), kRelayConfig);
    // The target's string gains a `GATE` key, which the direct test shows absent.
    EXPECT_EQ(NetValue(commu.DirectDeviceString(), "GATE"), "Gateway");
    EXPECT_EQ(NetValue(commu.DirectDeviceString(), "TMO"), "5000");
    // Only the target's timeout is rewritten to 5000; the gateway string stays exactly as the
    // launch file gave it.
    EXPECT_EQ(NetValue(commu.GatewayDeviceString(), "TMO"), "3000") << "only the target gets the time-out";
    EXPECT_EQ(startup->Middleware().ReadDeviceValue(commu.DirectDeviceString(), "DEV", "CPU"), "MPU_A1");
    EXPECT_EQ(startup->Record().targetPlc, commu.DirectDeviceString());
    EXPECT_EQ(startup->Record().relayPlc, kRelayConfig);
    // 1 when a relay PLC is used, 0 in the direct case.
    EXPECT_EQ(startup->Record().targetPlcNumber, 1u);

    // The unit number is the record's default and the unit the commands address.
    EXPECT_EQ(startup->Record().unitNumber, 3u);
    // Commands address the launch file's unit 3.
    EXPECT_EQ(commu.m_unitNumber, 3);
    // The addresses shown are the target's own; the launch file's are only kept.
    EXPECT_EQ(Window().StatusText(), QString::fromUtf8("接続先: ﾈｯﾄ:1 ﾉｰﾄﾞ:2 ﾕﾆｯﾄ:3  10進表示"));

    // A new document goes back to unit 0 everywhere; the connection stays.
    Window().RunCommand(32771);
    // A new document resets the unit in the record, the communication object and the launch
    // parameters together.
    EXPECT_EQ(startup->Record().unitNumber, 0u);
    EXPECT_EQ(commu.m_unitNumber, 0);
    EXPECT_EQ(startup->App().launch.unitNumber, 0);
    // The connection built from the launch file survives a new document.
    EXPECT_EQ(commu.m_connectionType, 1);
    EXPECT_EQ(Window().StatusText(), QString::fromUtf8("接続先: ﾈｯﾄ:1 ﾉｰﾄﾞ:2 ﾕﾆｯﾄ:0  10進表示"));
}

// With the relay string equal to the target's, the program must treat the link as direct: no
// relay, no `GATE` key, but still a 5000 timeout.
TEST_F(StartupTest, TargetEqualToTheRelayIsADirectConnectionWithOnlyTheTimeOutEdited) {
    const std::string file = Write("plc.cfg", LaunchFile(kTargetConfig, kTargetConfig, "0"));
    ASSERT_TRUE(Start({"/n", "/on", file}));
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    CCommuProcess& commu = startup->Commu();
    // An empty relay config shows that the duplicate relay was dropped, not kept.
    EXPECT_EQ(startup->App().launch.relayConfig, "");
    EXPECT_EQ(commu.m_connectionType, 0);
    EXPECT_EQ(NetValue(commu.DirectDeviceString(), "GATE"), "");
    EXPECT_EQ(NetValue(commu.DirectDeviceString(), "TMO"), "5000");
    EXPECT_EQ(startup->Record().targetPlcNumber, 0u);
    EXPECT_FALSE(fs::exists(file));
}

// A missing launch file and a directory named like one both end the start with a Stop message.
// Neither is deleted and no window is made.
TEST_F(StartupTest, LaunchFileThatCannotBeReadEndsTheStartAndIsKept) {
    const std::string folder = Path("folder.cfg");
    fs::create_directory(folder);
    for (const std::string& path : {Path("missing.cfg"), folder}) {
        SCOPED_TRACE(path);
        prompter.shown.clear();
        // Unlike an unreadable settings file, an unreadable launch file makes `Start` fail.
        EXPECT_FALSE(Start({"/n", "/off", path}));
        ASSERT_EQ(ShownIds(), std::vector<int>{kLaunchFileUnreadable});
        EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Stop);
        EXPECT_EQ(startup->Window(), nullptr) << "no main window is made";
    }
    // The failed read leaves the directory in place.
    EXPECT_TRUE(fs::is_directory(folder));
}

// Switches are checked before the launch file is read: a wrong case, a wrong extension or an
// unknown mode word ends the start and the file survives.
TEST_F(StartupTest, MalformedLaunchSwitchesEndTheStartAndKeepTheFile) {
    const std::string file = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig));
    const std::vector<std::vector<std::string>> bad = {
        {"/N", "/off", file},          // the switch is case-sensitive
        {"/n", "/off", Path("plc.txt")},  // not a launch file
        {"/n", "/OFF", file},          // "/OFF" is not a mode switch, so the launch file would be "/OFF"
    };
    // Each form fails with the same message and no window.
    for (const auto& args : bad) {
        SCOPED_TRACE(::testing::PrintToString(args));
        prompter.shown.clear();
        EXPECT_FALSE(Start(args));
        ASSERT_EQ(ShownIds(), std::vector<int>{kLaunchSwitchesMalformed});
        EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Stop);
        EXPECT_EQ(startup->Window(), nullptr);
    }
    // Two arguments are never launch switches: the file is not read as a launch file (it is the
    // first argument that is no switch, so it is opened as a document) and is kept.
    prompter.shown.clear();
    // `/n` with only a file is not a launch form. The file is opened as a document instead, so
    // launch parameters stay at zero and the file is kept.
    ASSERT_TRUE(Start({"/n", file}));
    EXPECT_EQ(startup->App().launch.launchedFromFile, 0);
    EXPECT_EQ(startup->App().launch.unitNumber, 0);
    EXPECT_EQ(startup->App().documentFileName, "plc.cfg");
    EXPECT_TRUE(fs::exists(file));
}

// Without a file or a launch file the simulated unit sits at unit 0 and answers there.
TEST_F(StartupTest, SimulateAloneAnswersTheModelCheckAtUnitZero) {
    // With `--simulate` alone and no unit named anywhere, the simulated unit must answer the model
    // check at unit 0 without a message.
    ASSERT_TRUE(Start({"--simulate"}));
    // The model check needs an open PLC connection, which is closed again after it.
    ASSERT_TRUE(startup->Commu().OpenPlc());
    EXPECT_TRUE(Window().Workflow().CheckUnitModel());
    startup->Commu().ClosePlc();
    EXPECT_EQ(ShownIds(), std::vector<int>{});
}

// A short splash time makes the splash appear and then hide on its own while the main window stays
// visible.
TEST_F(StartupTest, SplashClosesByItselfWhileTheWindowIsUp) {
    auto options = Options();
    options.splashMilliseconds = 30;
    // Built directly instead of through `Start` so the splash time can be set in the options
    // first.
    startup = std::make_unique<CLinkSmithStartup>(options);
    ASSERT_TRUE(startup->Start({}));
    ASSERT_NE(startup->Splash(), nullptr);
    EXPECT_TRUE(startup->Splash()->isVisible());
    startup->Window()->show();
    // Polls the event loop for up to 2000 ms until the splash hides.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !startup->Splash()->isVisible(); }, 2000));
    EXPECT_TRUE(startup->Window()->isVisible());
}

// Launch files with no keys, random bytes or oversized values must still start normally, and every
// one of them counts as read.
TEST_F(StartupTest, JunkInALaunchFileNeverStopsTheStart) {
    std::string junk;
    for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));  // NULs and quotes too
    struct Case {
        std::string bytes;
        std::vector<int> ids;
    };
    // Each case pairs file bytes with the exact messages expected.
    const Case cases[] = {
        {"", {}},    // no key at all: a plain start with the usual entries
        {junk, {}},
        {"[TargetCompo]\r\nConfig:=\"" + junk + "\"\r\n", {}},
        // Values far beyond any buffer: the entry is refused by the middleware once, then the
        // default entry is used.
        {"[TargetCompo]\r\nConfig:=\"" + std::string(200000, 'A') + "\"\r\nName:=\"" + std::string(100000, 'B') +
             "\"\r\n",
         {32849}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const std::string file = Write("junk.cfg", c.bytes);
        prompter.shown.clear();
        ASSERT_TRUE(Start({"/n", "/off", file}));
        EXPECT_EQ(ShownIds(), c.ids);
        // Even junk counts as a successful read, so the file is deleted.
        EXPECT_FALSE(fs::exists(file)) << "it was read";
        // Junk supplies no usable unit, so unit 0 stays in both the record and the commands, and
        // the target timeout is still set to 5000.
        EXPECT_EQ(startup->Record().unitNumber, 0u);
        EXPECT_EQ(startup->Commu().m_unitNumber, 0);
        EXPECT_EQ(NetValue(startup->Commu().DirectDeviceString(), "TMO"), "5000");
        EXPECT_EQ(Window().Document(), CLinkSmithDlg::kNewDocument);
        startup.reset();
    }
}

// Unit numbers outside 0 to 15 are refused. "16", "-1" and "99" each end the start and keep the
// file, while "15" (and "0" in the direct test) are accepted.
TEST_F(StartupTest, LaunchFileNamingAUnitNumberOutsideTheRangeIsRefusedAndKept) {
    for (const char* unit : {"16", "-1", "99"}) {
        SCOPED_TRACE(unit);
        const std::string file = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig, unit));
        prompter.shown.clear();
        EXPECT_FALSE(Start({"/n", "/off", file}));
        ASSERT_EQ(ShownIds(), std::vector<int>{kLaunchFileUnreadable});
        EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Stop);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(startup->Window(), nullptr);
    }
    const std::string file = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig, "15"));
    ASSERT_TRUE(Start({"/n", "/off", file}));
    // The upper bound is inclusive: 15 reaches the commands.
    EXPECT_EQ(startup->Commu().m_unitNumber, 15);
}

// The entries a launch file named are kept when the program ends through its event loop (here
// after its window picture), and the next start without a launch file connects the same way.
TEST_F(StartupTest, LaunchFileEntriesOutliveTheProgramAndServeTheNextStart) {
    // Runs the real program in a child process, so its settings are written as at a normal exit.
    const std::string file = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child's config home at the temporary folder, so the profile lands at the path
    // read below.
    environment.insert("XDG_CONFIG_HOME", dir.path());
    // Offscreen platform, so the child runs without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The preceding comment says the program ends after this window picture, which lets the child
    // exit by itself.
    environment.insert("LINKSMITH_SCREENSHOT", dir.filePath("window.png"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(LINKSMITH_PROGRAM, {"/n", "/off", QString::fromStdString(file)});
    // The child gets up to 60 s to exit.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(file));

    const std::string profilePath = Path("LinkSmith/LinkSmith.ini");
    const CProfileFile profile(profilePath);
    auto value = [&](const char* key) { return profile.ReadString("VLCProject", key, 2049); };
    const std::string direct = value("PLCConfig");
    // The three edits made at launch must all be in the stored direct entry: gateway, timeout and
    // destination network.
    for (const char* edited : {"GATE:Gateway;", "TMO:5000;", "DNA:1;"})
        EXPECT_NE(direct.find(edited), std::string::npos) << direct;
    EXPECT_EQ(value("GPLCConfig"), kRelayConfig);
    EXPECT_EQ(value("ConnectionType"), "1");

    auto options = Options();
    // The in-process start reads the profile the child wrote, with no launch file, and must
    // rebuild the same relayed connection.
    options.profileFile = profilePath;
    startup = std::make_unique<CLinkSmithStartup>(options);
    ASSERT_TRUE(startup->Start({}));
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    EXPECT_EQ(startup->Commu().m_connectionType, 1);
    EXPECT_EQ(startup->Commu().DirectDeviceString(), direct);
    EXPECT_EQ(startup->Commu().GatewayDeviceString(), kRelayConfig);
    // Unit 0: the unit came from the launch file and is not part of the stored entries.
    EXPECT_EQ(Window().StatusText(), QString::fromUtf8("接続先: ﾈｯﾄ:1 ﾉｰﾄﾞ:2 ﾕﾆｯﾄ:0  10進表示"));
}

// The sample file with its "Unit Number" line replaced (or left out when line is empty).
std::string SampleWithUnitLine(const std::string& line) {
    std::string text = FileBytes(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm");
    const size_t at = text.find(",Unit Number,2\r\n");
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, std::strlen(",Unit Number,2\r\n"), line.empty() ? "" : line + "\r\n");
}

// After every launch, load, new and read the status bar names the unit that the commands then
// address (a read from the unit is tried each time, answered or not).
TEST_F(StartupTest, CommandsAddressTheUnitTheStatusBarShows) {
    // Three sources of a unit: a file naming 5, a file naming none and a launch file naming 3.
    const std::string unit5 = Write("unit5.lsm", SampleWithUnitLine(",Unit Number,5"));
    const std::string noUnit = Write("nounit.lsm", SampleWithUnitLine(""));
    const std::string launch = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig, "3"));
    ASSERT_TRUE(Start({"--simulate", "/n", "/off", launch}));
    Window().show();
    std::vector<unsigned> units;
    // Records the destination unit of every outgoing datagram that decodes cleanly, so the test
    // checks what was actually sent.
    startup->Middleware().SetFrameLog([&units](bool outgoing, const std::vector<uint8_t>& bytes) {
        ZephDatagram d;
        if (outgoing && DecodeDatagram(bytes.data(), bytes.size(), &d) == DatagramCheck::Ok &&
            d.destination.unit < 0x10)  // 0x10 is the PLC's CPU
            units.push_back(d.destination.unit);
    });
    auto expectUnit = [&](unsigned unit, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(startup->Record().unitNumber, unit);
        const QString shown = QString::fromUtf8("ﾕﾆｯﾄ:%1 ").arg(unit);
        EXPECT_NE(Window().StatusText().indexOf(shown), -1) << Window().StatusText().toStdString();
        // Cleared before each read so only that read's frames are checked.
        units.clear();
        Window().RunCommand(32783);  // transfer from the PLC
        ASSERT_FALSE(units.empty());
        // Every frame sent must go to the unit the status bar showed before the read.
        for (unsigned sent : units) EXPECT_EQ(sent, unit);
        EXPECT_NE(Window().StatusText().indexOf(shown), -1) << "a read keeps the unit";
        // An unmodified document lets the next open or new run without a save question.
        ASSERT_FALSE(startup->App().modified) << "the next step asks nothing";
    };
    auto open = [&](const std::string& path) {
        dialogs.openPaths = {path};
        Window().RunCommand(32773);
    };
    expectUnit(3, "launch");
    open(unit5);
    expectUnit(5, "file naming unit 5");
    open(noUnit);
    // A file without a unit keeps the current unit: 3 from the launch here, but 0 once a new
    // document has reset it (last step).
    expectUnit(3, "file naming no unit: the launch's");
    Window().RunCommand(32771);
    expectUnit(0, "new");
    open(unit5);
    expectUnit(5, "file naming unit 5 again");
    open(noUnit);
    expectUnit(0, "file naming no unit after new");
}

// A new document must reset the unit information fields to the default model and version, not keep
// those of the file loaded before.
TEST_F(StartupTest, NewShowsTheUnitInformationOfNewSettings) {
    std::string text = FileBytes(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm");
    // Swaps the sample's leading type and version text. The replaced length is that of the
    // original prefix, so the rest of the file is unchanged.
    text.replace(0, std::strlen("Type,VR4K-LUX22,\r\nVersion,1,"), "Type,VR4K-LUX01,\r\nVersion,2,");
    ASSERT_TRUE(Start({Write("lux01.lsm", text)}));
    auto info = [&](const char* name) { return Window().findChild<QLineEdit*>(name)->text().toStdString(); };
    EXPECT_EQ(info("modelNameEdit"), "VR4K-LUX01");
    EXPECT_EQ(info("protocolVersionEdit"), "2");
    Window().RunCommand(32771);
    // After a new document the default model and version return, and the other fields are blank or
    // all-zero.
    EXPECT_EQ(info("modelNameEdit"), "VR4K-LUX22");
    EXPECT_EQ(info("protocolVersionEdit"), "1");
    EXPECT_EQ(info("vendorNameEdit"), "");
    EXPECT_EQ(info("softwareVersionEdit"), "");
    EXPECT_EQ(info("unitIpAddressEdit"), "0.0.0.0");
}

// ---- --scenario and the status view picture ----

const char kScenario[] = LINKSMITH_EXAMPLES_DIR "/scenario-faults.txt";

// Adds a sample settings file and a read of the unit's status blocks to the startup tests.
class ScenarioStartupTest : public StartupTest {
protected:
    // The sample settings file: unit 2, as the scenario.
    std::string SettingsFile() {
        const std::string path = Path("line1.lsm");
        // Copied only once, so later calls in the same test reuse the same file.
        if (!fs::exists(path)) fs::copy_file(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm", path);
        return path;
    }
    // The status records as the window's communication object reads them from the unit.
    void ReadStatus() {
        // Opens the connection, reads the four status blocks into the record and closes it. Each
        // read must succeed against the simulated unit.
        CCommuProcess& commu = startup->Commu();
        ASSERT_TRUE(commu.OpenPlc());
        EXPECT_TRUE(commu.ReadDataLinkStatus());
        EXPECT_TRUE(commu.ReadNetworkStatus());
        EXPECT_TRUE(commu.ReadErrorStatusWord());
        EXPECT_TRUE(commu.ReadCycleTime());
        commu.ClosePlc();
    }
};

// Three argument forms of `--scenario` must each imply the simulated unit, still open the settings
// file and let the unit answer with the scenario's status values.
TEST_F(ScenarioStartupTest, ScenarioGivesTheSimulatedUnitItsStatusInEveryForm) {
    const std::string before = FileBytes(kScenario);
    const std::string file = SettingsFile();
    const std::vector<std::vector<std::string>> forms = {
        {"--scenario", kScenario, file},
        {file, std::string("--scenario=") + kScenario},
        {"--simulate", "--scenario", kScenario, file},
    };
    for (const auto& args : forms) {
        SCOPED_TRACE(::testing::PrintToString(args));
        prompter.shown.clear();
        ASSERT_TRUE(Start(args));
        EXPECT_EQ(ShownIds(), std::vector<int>{});
        // `--scenario` alone turns the simulation on.
        EXPECT_TRUE(startup->Simulated()) << "--scenario implies the simulated unit";
        QWidget* pane = Window().findChild<QWidget*>("simulatedPane");
        ASSERT_NE(pane, nullptr);
        // The simulated pane lives in the status bar.
        EXPECT_EQ(pane->parentWidget(), Window().statusBar());
        Window().show();
        EXPECT_TRUE(pane->isVisible());
        EXPECT_EQ(Window().Document(), CLinkSmithDlg::kSettingsFile) << "the file is still opened";
        ReadStatus();
        EXPECT_EQ(ShownIds(), std::vector<int>{});
        // A few of the scenario's values; every one of them, shown in its view, is StatusMenuTest's.
        const StatusArea& status = startup->Record().status;
        EXPECT_NE(status.participation[4], 0u);  // participate 1 2 3 4
        EXPECT_NE(status.nodeStatus[2].areaAllocError, 0u);  // nodestatus 3 11
        EXPECT_EQ(status.errorStatusWord, 0x8041);
        EXPECT_EQ(status.cycleTime.refreshCurrent, 48);  // cycle 1 10 50 48 60 3
        startup.reset();
    }
    // Loading the scenario leaves its file byte for byte the same.
    EXPECT_EQ(FileBytes(kScenario), before) << "the scenario is not written back";

    // Without a scenario the simulated unit has none of it.
    ASSERT_TRUE(Start({"--simulate", file}));
    ReadStatus();
    // Without a scenario the same reads give zeros.
    EXPECT_EQ(startup->Record().status.errorStatusWord, 0);
    EXPECT_EQ(startup->Record().status.nodeStatus[2].areaAllocError, 0u);
}

// `--scenario` and its file are consumed before launch parsing, so `/n /off file` that follow
// still form a launch: the file is read, deleted and its unit 2 used.
TEST_F(ScenarioStartupTest, ScenarioIsNoLaunchArgument) {
    const std::string file = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig, "2"));
    ASSERT_TRUE(Start({"--scenario", kScenario, "/n", "/off", file}));
    EXPECT_EQ(startup->App().launch.launchedFromFile, 1);
    EXPECT_EQ(startup->App().launch.modeSwitch, "/off");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(startup->Commu().m_unitNumber, 2);
}

// A scenario that cannot be loaded stops the start before the launch file is read. The reason goes
// to stderr only, and the launch file survives.
TEST_F(ScenarioStartupTest, ScenarioThatCannotBeLoadedEndsTheStartBeforeAnythingElse) {
    const std::string missing = Path("missing.txt");
    const std::string unknownKey = Write("bad.txt", "unit 2\nfrobnicate 1\n");
    const std::string folder = dir.path().toStdString();
    struct Case {
        std::vector<std::string> args;  // the launch switches follow
        std::string said;               // on stderr
    };
    const Case cases[] = {
        {{"--scenario", missing}, missing},
        {{"--scenario", unknownKey}, "frobnicate"},
        {{"--scenario", folder}, "cannot open"},
        {{"--scenario="}, "--scenario needs a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string launch = Write("plc.cfg", LaunchFile(kRelayConfig, kTargetConfig, "2"));
        std::vector<std::string> args = c.args;
        // The launch switches are appended to show that they are never reached.
        for (const char* a : {"/n", "/off"}) args.push_back(a);
        args.push_back(launch);
        prompter.shown.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Start(args));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("linksmith: "), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(startup->Window(), nullptr);
        // Nothing goes through the prompter; the only report is on stderr.
        EXPECT_EQ(ShownIds(), std::vector<int>{});
        EXPECT_TRUE(fs::exists(launch)) << "the launch file is kept for the next try";
    }
    // The option as the last argument, without its file.
    ::testing::internal::CaptureStderr();
    // `--scenario` as the last argument, with no file after it, is refused the same way.
    EXPECT_FALSE(Start({SettingsFile(), "--scenario"}));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--scenario needs a file"), std::string::npos);
    EXPECT_EQ(startup->Window(), nullptr);
}

TEST_F(ScenarioStartupTest, StatusViewPictureShowsTheScenarioAndLeavesTheWindowIdle) {
    // Names map exactly: case, trailing spaces and unknown words give 0.
    EXPECT_EQ(StatusViewCommand("network"), 33044);
    EXPECT_EQ(StatusViewCommand("datalink"), 32786);
    EXPECT_EQ(StatusViewCommand("cycletime"), 32788);
    for (const char* name : {"", "Network", "network ", "status"}) EXPECT_EQ(StatusViewCommand(name), 0) << name;

    // A short command timeout for the unit that stops answering below.
    ASSERT_TRUE(CProfileFile(Path("profile.ini"))
                    .WriteString("VLCProject", "PLCConfig", "[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;NET:HWSP;TMO:200;"));
    ASSERT_TRUE(Start({"--scenario", kScenario, SettingsFile()}));
    Window().show();
    const QString file = dir.filePath("view.png");
    // Opens the network status view and saves its picture to the file.
    ASSERT_TRUE(SaveStatusViewPicture(Window(), 33044, file));
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 300);
    // Node 3's area allocation error and node 4's upper layer error: cells in red.
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) red += picture.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, 100);
    // After the picture the window is left idle: enabled, not busy, no override cursor and no
    // modal dialog.
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_FALSE(Window().Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A unit that does not answer: no view, no picture.
    SimFaults drop;
    // A fraction of 1 drops every frame, so the unit never answers.
    drop.dropFraction = 1;
    startup->Simulator()->SetFaults(drop);
    EXPECT_FALSE(SaveStatusViewPicture(Window(), 33044, dir.filePath("none.png")));
    // A failed view writes no picture file.
    EXPECT_FALSE(fs::exists(Path("none.png")));
    EXPECT_FALSE(Window().Busy());
}

// With real message boxes, the no-answer message must be closed by the picture routine itself,
// leaving no modal dialog behind.
TEST_F(ScenarioStartupTest, StatusViewPictureDismissesTheMessageOfAUnitThatDoesNotAnswer) {
    ASSERT_TRUE(CProfileFile(Path("profile.ini"))
                    .WriteString("VLCProject", "PLCConfig", "[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;NET:HWSP;TMO:200;"));
    auto options = Options();
    // A null prompter makes the program show its own message boxes.
    options.prompter = nullptr;  // real message boxes, as the unattended program shows them
    startup = std::make_unique<CLinkSmithStartup>(options);
    ASSERT_TRUE(startup->Start({"--scenario", kScenario, SettingsFile()}));
    Window().show();
    SimFaults drop;
    drop.dropFraction = 1;
    startup->Simulator()->SetFaults(drop);
    EXPECT_FALSE(SaveStatusViewPicture(Window(), 32786, dir.filePath("none.png")));
    // The failed picture leaves no dialog open and the window enabled.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Window().isEnabled());
}

}  // namespace
