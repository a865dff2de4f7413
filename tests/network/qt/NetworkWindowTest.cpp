#include <algorithm>
#include <fstream>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

#include "app/qt/LinkSmithDlg.h"
#include "monitor/qt/MonitorDlg.h"
#include "network/NetworkPlan.h"
#include "sim/SimServer.h"
#include "sim/UnitSimulatorAdapter.h"
#include "network/CommonMemoryMap.h"
#include "network/qt/CommonMemoryMapWidget.h"
#include "network/qt/NetworkDlg.h"
#include "platform/UdpSocket.h"
#include "tests/support/OverlapWatch.h"
#include "tests/support/StartupFixture.h"
#include "tests/support/InterruptedSync.h"
#include "tests/support/NetworkTestFiles.h"

namespace {

constexpr int kNetworkMenu = 33102;
constexpr int kSaveChangesQuestion = 32899;
constexpr int kNetworkFileUnusable = 40160;
constexpr int kSyncQuestion = 40161;
constexpr int kSyncRefused = 40162;
constexpr int kSyncCompleted = 40168;
constexpr int kSyncRolledBack = 40169;
constexpr int kSyncUnfinished = 40182;
constexpr int kWriteQuestion = 40180;
constexpr int kReadFolderHoldsPlan = 40181;
constexpr int kSave = 32774;

class NetworkWindowTest : public StartupFixture {
protected:
    NetworkFolder net;

    CNetworkDlg* Network() { return startup->Window()->Network(); }
    template <class T>
    T* Find(const char* name) {
        T* widget = Network()->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTableWidget* Nodes() { return Find<QTableWidget>("nodeList"); }
    QString Cell(int row, int column) {
        const QTableWidgetItem* item = Nodes()->item(row, column);
        return item ? item->text() : QString();
    }
    int RowOf(int node) {
        for (int row = 0; row < Nodes()->rowCount(); ++row)
            if (Cell(row, CNetworkDlg::kNumberColumn) == QString::number(node)) return row;
        return -1;
    }
    // The colour the window painted inside a block, away from its border and label.
    QColor PaintedAt(const MapRect& r) {
        CCommonMemoryMapWidget* map = Find<CCommonMemoryMapWidget>("memoryMap");
        const QImage image = map->grab().toImage();
        return image.pixelColor(static_cast<int>(r.x) + 4, static_cast<int>(r.y) + 4);
    }
    const MapBlock* Block(int area, int node) {
        for (const auto& b : Network()->MapWidget()->Map().Blocks())
            if (b.area == area && b.node == node) return &b;
        return nullptr;
    }
    // Every node's unit simulated on network 1 at its node number, each seeing itself alone take
    // part in the data link; the window's runs reach them there.
    void SimulateUnits(CSimServer& sim, int missing = 0) {
        for (const auto& n : Network()->Plan()->nodes) {
            if (n.Number() == missing) continue;
            auto adapter = std::make_unique<CUnitSimulatorAdapter>();
            adapter->Unit().SetUnitNumber(static_cast<int>(n.unit));
            adapter->Unit().SetParticipation(n.Number(), true);
            sim.AddPlc(1, static_cast<uint8_t>(n.Number()), std::move(adapter));
        }
        Network()->operationOptions.simulatedPeer = &sim;
        Network()->operationOptions.timeoutMs = 300;
    }
    // The unit of node on network 1 answers every command after delay.
    static bool SlowUnit(CSimServer& sim, int node, std::chrono::milliseconds delay) {
        SimFaults slow;
        slow.delayFraction = 1;
        slow.delay = delay;
        return sim.SetPlcFaults(1, static_cast<uint8_t>(node), slow);
    }
    void DoubleClickRow(int row) {
        QAbstractItemView* view = Nodes();
        const QRect cell = view->visualRect(Nodes()->model()->index(row, CNetworkDlg::kFileColumn));
        // As a mouse does it: the first click's press and release, then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(NetworkWindowTest, NetworkOptionOpensTheWindowWithEveryNodeAndTheirSendingAreas) {
    ASSERT_TRUE(Start({"--network", net.net}));
    ASSERT_NE(Network(), nullptr);
    EXPECT_TRUE(Network()->isVisible());
    EXPECT_EQ(Network()->windowTitle(), QString::fromUtf8("ﾈｯﾄﾜｰｸ - line1"));
    ASSERT_EQ(Nodes()->rowCount(), 7);
    // The network file's order, each with its settings file's node name and sending parts.
    const int numbers[] = {1, 2, 3, 4, 5, 8, 10};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(Cell(row, CNetworkDlg::kNumberColumn), QString::number(numbers[row]));
        EXPECT_EQ(Cell(row, CNetworkDlg::kCheckColumn), "OK") << numbers[row];
    }
    EXPECT_EQ(Cell(0, CNetworkDlg::kNameColumn), "PRESS1");
    EXPECT_EQ(Cell(0, CNetworkDlg::kFileColumn), "press.lsm");
    EXPECT_EQ(Cell(0, CNetworkDlg::kArea1Column), QString::fromUtf8("0～15 (16)"));
    EXPECT_EQ(Cell(0, CNetworkDlg::kArea2Column), QString::fromUtf8("0～99 (100)"));
    EXPECT_EQ(Cell(RowOf(8), CNetworkDlg::kArea1Column), "-");
    EXPECT_EQ(Cell(RowOf(10), CNetworkDlg::kArea2Column), "-");
    EXPECT_EQ(Find<QListWidget>("findingList")->count(), 0);

    // The picture: a block per node and area it sends in, none red.
    const auto& blocks = Network()->MapWidget()->Map().Blocks();
    EXPECT_EQ(blocks.size(), 11u);
    ASSERT_NE(Block(1, 10), nullptr);
    EXPECT_EQ(PaintedAt(Block(1, 10)->rect), QColor(CCommonMemoryMap::kBlockFill));
    EXPECT_EQ(Block(2, 10), nullptr);
    EXPECT_EQ(Block(1, 8), nullptr);
}

TEST_F(NetworkWindowTest, MenuItemAsksForTheNetworkFileAndAnUnusableOneIsSaid) {
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Network(), nullptr);
    std::vector<std::string> chosen = {"", net.net};
    int asked = 0;
    startup->Window()->NetworkWindow()->chooseNetworkFile = [&] { return chosen[static_cast<size_t>(asked++)]; };
    startup->Window()->Action(kNetworkMenu)->trigger();
    EXPECT_EQ(asked, 1);  // cancelled
    EXPECT_FALSE(Network()->Loaded());
    startup->Window()->Action(kNetworkMenu)->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Network()->Loaded());
    EXPECT_EQ(Nodes()->rowCount(), 7);
    // Loaded: the menu item shows the window again without asking.
    startup->Window()->Action(kNetworkMenu)->trigger();
    EXPECT_EQ(asked, 2);

    // A node number out of range: the message names the line, the list empties.
    net.WriteNet("name = \"x\"\n[[node]]\nnumber = 300\nfile = \"press.lsm\"\n");
    Find<QPushButton>("checkButton")->click();
    ASSERT_EQ(ShownIds(), std::vector<int>{kNetworkFileUnusable});
    EXPECT_NE(prompter.shown[0].inserts[0].find("line1.toml:3"), std::string::npos) << prompter.shown[0].inserts[0];
    EXPECT_EQ(Nodes()->rowCount(), 0);
    EXPECT_FALSE(Find<QPushButton>("syncButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("verifyAllButton")->isEnabled());
}

TEST_F(NetworkWindowTest, NetworkOptionWithoutAFileEndsTheProgram) {
    EXPECT_FALSE(Start({"--network"}));
}

// The program itself: with --network its picture is the network window's, not the main window's.
TEST_F(NetworkWindowTest, ProgramStartedWithNetworkShowsTheNetworkWindow) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", dir.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LINKSMITH_SCREENSHOT", dir.filePath("network.png"));
    program.setProcessEnvironment(environment);
    program.start(LINKSMITH_PROGRAM, {"--network", QString::fromStdString(net.net)});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage picture(dir.filePath("network.png"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(Start({"--network", net.net}));
    EXPECT_EQ(picture.size(), Network()->size());
    EXPECT_NE(picture.size(), startup->Window()->size());
}

// Node 3's area-1 part moved onto node 2's: both blocks red, the zone shaded, node 3's stale
// mappings marked in every other table, the check column says which nodes are at fault.
TEST_F(NetworkWindowTest, OverlapIsPaintedRedAndStaleMappingsMarked) {
    net.Change("welder.lsm", [](SettingsImage& pc) { pc.localArea1ComStart = 20; });
    ASSERT_TRUE(Start({"--network", net.net}));
    ASSERT_NE(Block(1, 2), nullptr);
    ASSERT_NE(Block(1, 3), nullptr);
    EXPECT_EQ(PaintedAt(Block(1, 2)->rect), QColor(CCommonMemoryMap::kOverlapFill));
    EXPECT_EQ(PaintedAt(Block(1, 3)->rect), QColor(CCommonMemoryMap::kOverlapFill));
    EXPECT_EQ(PaintedAt(Block(1, 1)->rect), QColor(CCommonMemoryMap::kBlockFill));
    EXPECT_EQ(PaintedAt(Block(2, 3)->rect), QColor(CCommonMemoryMap::kBlockFill));
    // The two overlapping blocks lie in lanes of their own, so both stay visible.
    EXPECT_NE(Block(1, 2)->rect.y, Block(1, 3)->rect.y);

    const auto& marks = Network()->MapWidget()->Map().Marks();
    ASSERT_FALSE(marks.empty());
    for (const auto& m : marks) {
        EXPECT_EQ(m.ofNode, 3);
        EXPECT_EQ(m.first, 32);
        EXPECT_EQ(PaintedAt(m.rect), QColor(CCommonMemoryMap::kMarkFill));
    }
    EXPECT_TRUE(Cell(RowOf(2), CNetworkDlg::kCheckColumn).startsWith(QString::fromUtf8("ｴﾗｰ")));
    EXPECT_TRUE(Cell(RowOf(3), CNetworkDlg::kCheckColumn).startsWith(QString::fromUtf8("ｴﾗｰ")));
    EXPECT_TRUE(Cell(RowOf(1), CNetworkDlg::kCheckColumn).startsWith(QString::fromUtf8("ｴﾗｰ")));  // its table
    EXPECT_GT(Find<QListWidget>("findingList")->count(), 1);

    // A click on a block selects its node in the list.
    CCommonMemoryMapWidget* map = Find<CCommonMemoryMapWidget>("memoryMap");
    const MapRect r = Block(2, 4)->rect;
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + 3)));
    EXPECT_EQ(Nodes()->currentRow(), RowOf(4));
}

// A network file saved with a byte order mark, in which node 3 names a text file, node 10's set
// address makes it host 100 of the subnet, and no table maps node 5 yet: the check shows each,
// one warning for node 5 on every node's row, and the sync refuses and writes nothing.
TEST_F(NetworkWindowTest, CheckShowsAFileThatIsNoSettingsFileAndAnAddressOfAnotherNode) {
    std::ofstream(net.Path("notes.txt"), std::ios::binary) << "Type,notes of the line\r\n";
    std::string text = net.Bytes("line1.toml");
    text.replace(text.find("welder.lsm"), 10, "notes.txt");
    net.WriteNet("\xEF\xBB\xBF" + text);
    net.Change("supervisor.lsm", [](SettingsImage& pc) { pc.ipAddress[3] = 100; });
    for (const char* file : {"press.lsm", "line1.lsm", "paint.lsm", "panel.lsm", "supervisor.lsm"})
        net.Change(file, [](SettingsImage& pc) {
            const auto end = std::remove_if(pc.entries, pc.entries + pc.entryCount,
                                            [](const MappingEntry& e) { return e.nodeNumber == 5; });
            pc.entryCount = pc.faLinkNodeCount = static_cast<uint32_t>(end - pc.entries);
        });
    ASSERT_TRUE(Start({"--network", net.net}));

    QStringList findings;
    for (int i = 0; i < Find<QListWidget>("findingList")->count(); ++i) findings << Find<QListWidget>("findingList")->item(i)->text();
    EXPECT_EQ(findings,
              QStringList({"error file: node 3: notes.txt (line 13): is not a settings file: its name does not end in "
                           ".lsm (or .csv)",
                           "error ip-node: node 10: IP address 192.168.250.100 with subnet mask 255.255.255.0 has "
                           "host number 100, not the node number",
                           "warning not-received: node 5 sends area 1 words 64-79 and area 2 words 400-499, the "
                           "mapping tables of nodes 1, 2, 4, 8, 10 have no record for it"}));
    EXPECT_EQ(Cell(RowOf(3), CNetworkDlg::kCheckColumn), QString::fromUtf8("ｴﾗｰ 1"));
    EXPECT_EQ(Cell(RowOf(10), CNetworkDlg::kCheckColumn), QString::fromUtf8("ｴﾗｰ 1"));  // and the warning
    EXPECT_EQ(Cell(RowOf(1), CNetworkDlg::kCheckColumn), QString::fromUtf8("警告 1"));
    EXPECT_EQ(Cell(RowOf(5), CNetworkDlg::kCheckColumn), "OK");

    const auto before = net.Snapshot();
    Find<QPushButton>("syncButton")->click();
    ASSERT_EQ(ShownIds(), std::vector<int>{kSyncRefused});
    EXPECT_NE(prompter.shown[0].inserts[0].find("node 3: notes.txt: is not a settings file"), std::string::npos)
        << prompter.shown[0].inserts[0];
    EXPECT_EQ(net.Snapshot(), before);
}

// Stale tables (node 1 maps node 2 with an old area-1 size, node 3 lost node 10): the sync
// button asks once, No writes nothing, Yes rewrites the tables and the check comes back clean.
TEST_F(NetworkWindowTest, SyncFromTheButtonThenCheckIsClean) {
    net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[0].area1Size = 8; });
    net.Change("welder.lsm", [](SettingsImage& pc) {
        pc.entries[4] = MappingEntry{};
        pc.entryCount = pc.faLinkNodeCount = 4;
    });
    ASSERT_TRUE(Start({"--network", net.net}));
    ASSERT_FALSE(Network()->Findings().empty());
    EXPECT_EQ(Network()->MapWidget()->Map().Marks().size(), 1u);
    const auto before = net.Snapshot();

    prompter.answers = {PromptAnswer::No};
    Find<QPushButton>("syncButton")->click();
    ASSERT_EQ(ShownIds(), std::vector<int>{kSyncQuestion});
    EXPECT_EQ(prompter.shown[0].inserts, std::vector<std::string>{"2"});
    EXPECT_EQ(net.Snapshot(), before);

    prompter.answers = {PromptAnswer::Yes};
    Find<QPushButton>("syncButton")->click();
    EXPECT_EQ(ShownIds(), (std::vector<int>{kSyncQuestion, kSyncQuestion}));
    EXPECT_NE(net.Bytes("press.lsm"), before.at("press.lsm"));
    EXPECT_NE(net.Bytes("welder.lsm"), before.at("welder.lsm"));
    EXPECT_EQ(net.Bytes("line1.lsm"), before.at("line1.lsm"));

    Find<QPushButton>("checkButton")->click();
    EXPECT_TRUE(Network()->Findings().empty());
    EXPECT_EQ(Find<QListWidget>("findingList")->count(), 0);
    EXPECT_TRUE(Network()->MapWidget()->Map().Marks().empty());
    for (int row = 0; row < Nodes()->rowCount(); ++row) EXPECT_EQ(Cell(row, CNetworkDlg::kCheckColumn), "OK");
}

// A sync stopped part-way is finished before the window shows the network: completed when every
// new file was on the disk, else rolled back, with a message saying which. A read-only file stops
// the sync button before its question, naming the file.
TEST_F(NetworkWindowTest, InterruptedSyncIsFinishedOnOpeningAndReadOnlyFilesAreRefused) {
    auto breakTables = [this] {
        net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[0].area1Size = 8; });
        net.Change("welder.lsm", [](SettingsImage& pc) { pc.entries[1].area2Size = 50; });
    };
    const std::string press = net.Bytes("press.lsm");
    const std::string welder = net.Bytes("welder.lsm");
    breakTables();
    const auto broken = net.Snapshot();
    // Killed after press.lsm was replaced (the journal's two renames, then press.lsm's).
    CKilledAt afterPress(4, "Rename");
    EXPECT_THROW(SyncThrough(net.net, afterPress), Killed);
    ASSERT_EQ(net.Bytes("press.lsm"), press);
    ASSERT_NE(net.Bytes("welder.lsm"), welder);

    ASSERT_TRUE(Start({"--network", net.net}));
    ASSERT_EQ(ShownIds(), std::vector<int>{kSyncCompleted});
    EXPECT_EQ(net.Bytes("welder.lsm"), welder);
    EXPECT_TRUE(Network()->Findings().empty());
    auto after = net.Snapshot();
    EXPECT_EQ(after.size(), broken.size() + 1);  // and the backup folder
    EXPECT_TRUE(after.count("line1.toml.sync-backup"));

    // Killed before the journal said "commit": the check button rolls it back.
    breakTables();
    const auto before = net.Snapshot();
    CKilledAt beforeCommit(2, "Rename");
    EXPECT_THROW(SyncThrough(net.net, beforeCommit), Killed);
    Find<QPushButton>("checkButton")->click();
    EXPECT_EQ(ShownIds(), (std::vector<int>{kSyncCompleted, kSyncRolledBack}));
    EXPECT_EQ(net.Snapshot(), before);
    EXPECT_FALSE(Network()->Findings().empty());

    namespace fs = std::filesystem;
    fs::permissions(net.Path("welder.lsm"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Find<QPushButton>("syncButton")->click();
    ASSERT_EQ(ShownIds(), (std::vector<int>{kSyncCompleted, kSyncRolledBack, kSyncRefused}));
    EXPECT_EQ(prompter.shown.back().inserts, std::vector<std::string>{net.Path("welder.lsm") + ": no write permission"});
    EXPECT_EQ(net.Snapshot(), before);
    fs::permissions(net.Path("welder.lsm"), fs::perms::owner_write, fs::perm_options::add);

    // A journal that cannot be carried out or undone (here it names a file of no node): the
    // message says so, not that the network file cannot be read.
    std::ofstream(net.net + ".sync-journal", std::ios::binary)
        << "linksmith file set journal\nsync\ncommit\n" << net.net << ".sync-backup/9\n" << net.Path("notes.lsm") << "\nend\n";
    std::ofstream(net.Path("notes.lsm"), std::ios::binary) << "mine";
    Find<QPushButton>("checkButton")->click();
    ASSERT_EQ(ShownIds().back(), kSyncUnfinished);
    EXPECT_NE(prompter.shown.back().inserts[0].find("notes.lsm is not a settings file of the network"), std::string::npos)
        << prompter.shown.back().inserts[0];
    EXPECT_EQ(net.Bytes("notes.lsm"), "mine");
}

// press.lsm is open in the editor while a sync rewrites it. Unchanged, the editor shows the file
// as rewritten, so a save keeps the new table. Changed, its save prompt comes first: Cancel stops
// the sync, No drops the changes and the sync goes on.
TEST_F(NetworkWindowTest, SyncShowsTheRewrittenFileInTheEditorAfterItsSavePrompt) {
    auto stale = [this] { net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[0].area1Size = 8; }); };
    stale();
    ASSERT_TRUE(Start({"--network", net.net}));
    CLinkSmithDlg& window = *startup->Window();
    DoubleClickRow(RowOf(1));
    ASSERT_EQ(window.SettingsFile().currentFileName, "press.lsm");
    const std::string old = net.Bytes("press.lsm");

    prompter.answers = {PromptAnswer::Yes};
    Find<QPushButton>("syncButton")->click();
    ASSERT_EQ(ShownIds(), std::vector<int>{kSyncQuestion});
    const std::string synced = net.Bytes("press.lsm");
    ASSERT_NE(synced, old);
    window.Action(kSave)->trigger();
    EXPECT_EQ(net.Bytes("press.lsm"), synced);

    stale();
    window.OpenSettingsFile(net.Path("press.lsm"));
    window.SetModified();
    prompter.shown.clear();
    prompter.answers = {PromptAnswer::Cancel};
    Find<QPushButton>("syncButton")->click();
    ASSERT_EQ(ShownIds(), std::vector<int>{kSaveChangesQuestion});
    EXPECT_EQ(net.Bytes("press.lsm"), old);

    prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    Find<QPushButton>("syncButton")->click();
    EXPECT_EQ(ShownIds(), (std::vector<int>{kSaveChangesQuestion, kSaveChangesQuestion, kSyncQuestion}));
    EXPECT_EQ(net.Bytes("press.lsm"), synced);
    window.Action(kSave)->trigger();
    EXPECT_EQ(net.Bytes("press.lsm"), synced);
}

TEST_F(NetworkWindowTest, DoubleClickOpensTheNodesFileInTheEditorAfterTheSavePrompt) {
    ASSERT_TRUE(Start({"--network", net.net}));
    CLinkSmithDlg& window = *startup->Window();
    // Unchanged document: no question.
    DoubleClickRow(RowOf(3));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(window.SettingsFile().currentFileName, "welder.lsm");
    EXPECT_EQ(window.Document(), CLinkSmithDlg::kSettingsFile);
    EXPECT_TRUE(window.windowTitle().startsWith("welder.lsm"));

    // Changed: the save prompt; Cancel keeps the document, No opens the node's file.
    window.SetModified();
    prompter.answers = {PromptAnswer::Cancel};
    DoubleClickRow(RowOf(1));
    ASSERT_EQ(ShownIds(), std::vector<int>{kSaveChangesQuestion});
    EXPECT_EQ(prompter.shown[0].inserts[0], net.Path("welder.lsm"));
    EXPECT_EQ(window.SettingsFile().currentFileName, "welder.lsm");

    prompter.answers = {PromptAnswer::No};
    DoubleClickRow(RowOf(1));
    EXPECT_EQ(ShownIds(), (std::vector<int>{kSaveChangesQuestion, kSaveChangesQuestion}));
    EXPECT_EQ(window.SettingsFile().currentFileName, "press.lsm");
    EXPECT_TRUE(window.windowTitle().startsWith("press.lsm"));
    EXPECT_EQ(window.Recent().Paths().front(), net.Path("press.lsm"));
}

// Every node's unit simulated on network 1 at its node number, but node 5's PLC is missing: the
// other nodes are written, read and verified side by side, node 5 fails on its own row.
TEST_F(NetworkWindowTest, WriteReadAndVerifyAllAgainstSimulatedUnitsWithOneNodeMissing) {
    ASSERT_TRUE(Start({"--network", net.net}));
    CSimServer sim;
    SimulateUnits(sim, 5);
    auto run = [&](const char* button, int nodes = 7) {
        Find<QPushButton>(button)->click();
        EXPECT_TRUE(Network()->Running());
        EXPECT_FALSE(Find<QPushButton>("syncButton")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>("cancelButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!Network()->Running(), 30000);
        QProgressBar* bar = Find<QProgressBar>("networkProgress");
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(bar->maximum(), nodes);
        EXPECT_EQ(Network()->LastRun().nodes.size(), static_cast<size_t>(nodes));
    };
    auto results = [&] {
        std::map<int, QString> byNode;
        for (int row = 0; row < Nodes()->rowCount(); ++row)
            byNode[Cell(row, CNetworkDlg::kNumberColumn).toInt()] = Cell(row, CNetworkDlg::kResultColumn);
        return byNode;
    };
    const QString failed = QString::fromUtf8("失敗");

    // The fresh units hold their defaults: every reachable one differs from its file.
    run("verifyAllButton");
    for (const auto& [node, text] : results())
        EXPECT_TRUE(text.startsWith(node == 5 ? failed : QString::fromUtf8("照合不一致"))) << node << " " << text.toStdString();

    // Write all asks once for the whole network, naming the units; No sends nothing.
    prompter.answers = {PromptAnswer::No};
    Find<QPushButton>("writeAllButton")->click();
    EXPECT_FALSE(Network()->Running());
    ASSERT_EQ(ShownIds(), std::vector<int>{kWriteQuestion});
    EXPECT_EQ(prompter.shown[0].inserts, (std::vector<std::string>{"7", "1-5,8,10"}));
    run("verifyAllButton");
    EXPECT_TRUE(results()[1].startsWith(QString::fromUtf8("照合不一致")));

    prompter.shown.clear();
    run("writeAllButton");
    EXPECT_EQ(ShownIds().front(), kWriteQuestion);
    for (const auto& [node, text] : results())
        EXPECT_EQ(text, node == 5 ? text : QString::fromUtf8("完了")) << node;
    EXPECT_TRUE(results()[5].startsWith(failed));
    EXPECT_EQ(Network()->LastRun().Count(NodeOutcome::Done), 6u);

    run("verifyAllButton");
    for (const auto& [node, text] : results())
        EXPECT_TRUE(text.startsWith(node == 5 ? failed : QString::fromUtf8("照合一致"))) << node << " " << text.toStdString();

    // The read proposes a new folder beside the network file, named after the network and the
    // time; the network's own folder is refused with a message and nothing is read or written.
    std::string proposed;
    Network()->chooseReadFolder = [&](const std::string& p) {
        proposed = p;
        return net.dir.string();
    };
    const auto plan = net.Snapshot();
    prompter.shown.clear();
    Find<QPushButton>("readAllButton")->click();
    EXPECT_FALSE(Network()->Running());
    ASSERT_EQ(ShownIds(), std::vector<int>{kReadFolderHoldsPlan});
    EXPECT_NE(prompter.shown[0].inserts[0].find("press.lsm"), std::string::npos) << prompter.shown[0].inserts[0];
    EXPECT_EQ(net.Snapshot(), plan);
    EXPECT_EQ(std::filesystem::path(proposed).parent_path(), net.dir);
    EXPECT_EQ(std::filesystem::path(proposed).filename().string().rfind("line1-read-", 0), 0u) << proposed;
    EXPECT_FALSE(std::filesystem::exists(proposed));

    // Read all into the proposed folder, one settings file per node.
    const std::string out = proposed;
    Network()->chooseReadFolder = [&](const std::string&) { return out; };
    run("readAllButton");
    for (const auto& n : Network()->Plan()->nodes) {
        const std::string file = (std::filesystem::path(out) / n.entry.file).string();
        EXPECT_EQ(std::filesystem::exists(file), n.Number() != 5) << file;
    }
    EXPECT_TRUE(results()[1].startsWith(QString::fromUtf8("完了: ")));
    EXPECT_TRUE(results()[5].startsWith(failed));

    // Rows picked with the mouse: the buttons say so, the question names those units, and the
    // run works on them alone, leaving the other rows without a result.
    net.Change("welder.lsm", [](SettingsImage& pc) { pc.etherBaudRate = pc.etherBaudRate ? 0 : 1; });
    auto click = [&](int node, Qt::KeyboardModifiers modifiers) {
        const QRect cell = Nodes()->visualRect(Nodes()->model()->index(RowOf(node), CNetworkDlg::kNumberColumn));
        QTest::mouseClick(Nodes()->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    click(3, {});
    click(8, Qt::ControlModifier);
    EXPECT_EQ(Find<QPushButton>("writeAllButton")->text(), QString::fromUtf8("選択ﾉｰﾄﾞ書込み(&W)"));
    run("verifyAllButton", 2);
    EXPECT_TRUE(results()[3].startsWith(QString::fromUtf8("照合不一致"))) << results()[3].toStdString();
    EXPECT_TRUE(results()[8].startsWith(QString::fromUtf8("照合一致")));
    EXPECT_TRUE(results()[1].isEmpty());
    prompter.shown.clear();
    run("writeAllButton", 2);
    ASSERT_EQ(ShownIds().front(), kWriteQuestion);
    EXPECT_EQ(prompter.shown[0].inserts, (std::vector<std::string>{"2", "3,8"}));
    EXPECT_EQ(Network()->LastRun().Count(NodeOutcome::Done), 2u);
    Nodes()->clearSelection();
    EXPECT_EQ(Find<QPushButton>("writeAllButton")->text(), QString::fromUtf8("全ﾉｰﾄﾞ書込み(&W)"));
    run("verifyAllButton");
    for (const auto& [node, text] : results())
        EXPECT_TRUE(text.startsWith(node == 5 ? failed : QString::fromUtf8("照合一致"))) << node << " " << text.toStdString();
}

// In a simulated session (linksmith --simulate) nothing reaches the plant: write all, verify all
// and the monitor talk to one simulated unit per node, at its node's unit number, whatever the
// network file's devices name; the window says the units are simulated.
TEST_F(NetworkWindowTest, ASimulatedSessionSendsNothingWhereTheNetworkFilesDevicesPoint) {
    CUdpSocket plant;
    std::string error;
    ASSERT_TRUE(plant.Bind("127.0.0.1", 0, &error)) << error;
    const std::string device = "[NET]HOST:127.0.0.1;PORT:" + std::to_string(plant.LocalPort()) + ";TMO:300;";
    std::string text = "name = \"line1\"\n";
    const std::pair<int, const char*> nodes[] = {{1, "press.lsm"}, {2, "line1.lsm"},  {3, "welder.lsm"},    {4, "paint.lsm"},
                                                 {5, "inspect.lsm"}, {8, "panel.lsm"}, {10, "supervisor.lsm"}};
    for (const auto& [number, file] : nodes) {
        text += "[[node]]\nnumber = " + std::to_string(number) + "\nfile = \"" + file + "\"\ndevice = \"" + device + "\"\n";
        if (number == 8) text += "gateway = \"" + device + "\"\n";
        if (number == 10) text += "unit = 1\n";
    }
    net.WriteNet(text);
    ASSERT_TRUE(Start({"--simulate", "--network", net.net}));
    EXPECT_TRUE(Find<QLabel>("simulatedPane")->isVisible());
    auto run = [&](const char* button) {
        Find<QPushButton>(button)->click();
        EXPECT_TRUE(Network()->Running()) << button;
        QTRY_VERIFY_WITH_TIMEOUT(!Network()->Running(), 30000);
        EXPECT_EQ(Network()->LastRun().Count(NodeOutcome::Done), 7u) << button;
    };
    run("writeAllButton");
    run("verifyAllButton");
    Find<QPushButton>("monitorButton")->click();
    CMonitorDlg* monitor = Network()->Monitor();
    ASSERT_NE(monitor, nullptr);
    const auto stop = qScopeGuard([monitor] { monitor->close(); });
    const CMonitorLog& log = monitor->Log();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (size_t i = 0; i < log.TargetCount(); ++i)
                if (!log.LastGood(i)) return false;
            return true;
        },
        10000));
    EXPECT_TRUE(monitor->findChild<QLabel*>("simulatedPane") != nullptr) << "the monitor says it is simulated";
    bool failed = false;
    EXPECT_FALSE(plant.WaitReadable(std::chrono::milliseconds(0), &failed)) << "a simulated session reached the plant";
}

// Cancel during write all stops a node between two chunks of its mapping table: its row says
// the unit may now hold a partial table instead of reading as merely cancelled.
TEST_F(NetworkWindowTest, CancelPartWayThroughAWriteSaysTheUnitMayHoldAPartialTable) {
    net.Change("press.lsm", [](SettingsImage& pc) { pc.mappingTableMethod = 1; });
    net.AddToNode("press.lsm", "device = \"[NET]FRAME:24;\"");
    ASSERT_TRUE(Start({"--network", net.net}));
    CSimServer sim;
    SimulateUnits(sim);
    ASSERT_TRUE(SlowUnit(sim, 1, std::chrono::milliseconds(60)));
    Find<QPushButton>("writeAllButton")->click();
    ASSERT_TRUE(Network()->Running());
    // Once the unit has taken its first chunk, more are to come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(0, CNetworkDlg::kResultColumn).startsWith(QString::fromUtf8("実行中 1/")); }, 10000))
        << Cell(0, CNetworkDlg::kResultColumn).toStdString();
    Find<QPushButton>("cancelButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Network()->Running(), 30000);
    EXPECT_EQ(Network()->LastRun().nodes[0].outcome, NodeOutcome::Failed);
    EXPECT_EQ(Cell(0, CNetworkDlg::kResultColumn),
              QString::fromUtf8("失敗: cancelled; the unit may now hold a partial mapping table"));
}

// Nodes that reach one unit (one PLC named by several nodes) are read one after another by the
// monitor: it is not paused, as nothing else uses the unit.
TEST_F(NetworkWindowTest, MonitorReadsNodesThatShareAUnitInTurnWithoutPausing) {
    for (const char* file : {"line1.lsm", "welder.lsm"}) net.AddToNode(file, "device = \"[ADDRESS]DNA:1;DA1:1;\"");
    ASSERT_TRUE(Start({"--network", net.net}));
    CSimServer sim;
    SimulateUnits(sim);
    ASSERT_TRUE(SlowUnit(sim, 1, std::chrono::milliseconds(30)));
    OverlapWatch watch(sim);
    Network()->operationOptions.simulatedPeer = &watch;
    Find<QPushButton>("monitorButton")->click();
    CMonitorDlg* monitor = Network()->Monitor();
    ASSERT_NE(monitor, nullptr);
    const auto stop = qScopeGuard([monitor] { monitor->close(); });
    auto* paused = monitor->findChild<QLabel*>("monitorPaused");
    bool sawPaused = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            sawPaused = sawPaused || paused->isVisible();
            return monitor->Rounds() >= 3;
        },
        15000));
    EXPECT_FALSE(sawPaused);
    EXPECT_EQ(watch.Overlaps(), 0) << "two of the monitor's reads talked to the one unit at once";
    const CMonitorLog& log = monitor->Log();
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(log.LastGood(i).has_value()) << log.Target(i).label;
}

// The monitor button watches every unit of the network side by side, each row reading its own
// unit; a run from the window takes each unit from the monitor while it works on it.
TEST_F(NetworkWindowTest, MonitorButtonWatchesEveryUnitAndLeavesThemToARun) {
    ASSERT_TRUE(Start({"--network", net.net}));
    CSimServer sim;
    SimulateUnits(sim);
    OverlapWatch watch(sim);
    Network()->operationOptions.simulatedPeer = &watch;
    Network()->operationOptions.timeoutMs = 1000;
    ASSERT_TRUE(Find<QPushButton>("monitorButton")->isEnabled());
    Find<QPushButton>("monitorButton")->click();
    CMonitorDlg* monitor = Network()->Monitor();
    ASSERT_NE(monitor, nullptr);
    // Its reads end before the simulated units go.
    const auto stop = qScopeGuard([monitor] { monitor->close(); });
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_FALSE(monitor->isModal());
    auto* choice = monitor->findChild<QComboBox*>("monitorTarget");
    ASSERT_EQ(choice->count(), 7);
    EXPECT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->itemText(2), QString::fromUtf8("ﾉｰﾄﾞ 3"));

    const CMonitorLog& log = monitor->Log();
    ASSERT_EQ(log.TargetCount(), 7u);
    const auto allRead = [&] {
        for (size_t i = 0; i < log.TargetCount(); ++i)
            if (!log.LastGood(i)) return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allRead, 10000));
    for (size_t i = 0; i < log.TargetCount(); ++i) {
        const int node = Network()->Plan()->nodes[i].Number();
        EXPECT_EQ(log.Target(i).label, std::to_string(node));
        EXPECT_EQ(log.Target(i).listedNodes.size(), 7u);
        // Its own unit: the one that sees this node alone in the data link.
        EXPECT_TRUE(log.LastGood(i)->dataLink[static_cast<size_t>(node)]) << node;
        EXPECT_EQ(log.LastGood(i)->DataLinkCount(), 1) << node;
    }
    choice->setCurrentIndex(2);
    auto* shownNodes = monitor->findChild<QTableWidget*>("monitorNodes");
    ASSERT_EQ(shownNodes->rowCount(), 1);
    EXPECT_EQ(shownNodes->item(0, 0)->text(), "3");
    Find<QPushButton>("monitorButton")->click();
    EXPECT_EQ(Network()->Monitor(), monitor) << "the button shows the same window again";

    // Node 1's unit answers slowly, so verify all runs for a while; the monitor reads on at
    // 0.5 s, every unit but the ones the run holds: never two exchanges at one unit.
    monitor->findChild<QDoubleSpinBox*>("monitorInterval")->setValue(0.5);
    ASSERT_TRUE(SlowUnit(sim, 1, std::chrono::milliseconds(400)));
    auto* paused = monitor->findChild<QLabel*>("monitorPaused");
    EXPECT_FALSE(paused->isVisible());
    Find<QPushButton>("verifyAllButton")->click();
    ASSERT_TRUE(Network()->Running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return paused->isVisible() || !Network()->Running(); }, 10000));
    EXPECT_TRUE(Network()->Running()) << "the run ended before the monitor met a unit it holds";
    QTRY_VERIFY_WITH_TIMEOUT(!Network()->Running(), 30000);
    const auto endedAt = std::chrono::system_clock::now();
    EXPECT_EQ(Network()->LastRun().Count(NodeOutcome::Failed), 0u);
    EXPECT_EQ(watch.Overlaps(), 0) << "the monitor and the run talked to one unit at once";
    EXPECT_GT(watch.Requests(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paused->isVisible(); }, 8000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.Last(1)->time > endedAt; }, 8000)) << "reads again afterwards";
}

}  // namespace
