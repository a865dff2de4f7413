#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "model/Messages.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/NetworkTestFiles.h"

namespace {

CtlRun Ctl(std::vector<std::string> args) {
    args.insert(args.begin(), "network");
    return RunCtl(std::move(args));
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::set<std::string> Kinds(const nlohmann::json& j) {
    std::set<std::string> kinds;
    for (const auto& f : j["findings"]) kinds.insert(f["kind"].get<std::string>());
    return kinds;
}

const nlohmann::json* FindingOf(const nlohmann::json& j, const std::string& kind, std::vector<int> nodes) {
    for (const auto& f : j["findings"])
        if (f["kind"] == kind && f["nodes"].get<std::vector<int>>() == nodes) return &f;
    return nullptr;
}

// The example network with stale tables only: node 1 maps node 2 with an old area-1 size, node 2
// (which receives node 4 in reverse order) maps node 5 at an old area-2 offset, node 3 lost its
// record of node 10, node 4 still maps node 7, which left the network. A sync makes every file
// what the example holds.
void BreakTables(NetworkFolder& net) {
    net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[0].area1Size = 8; });
    net.Change("line1.lsm", [](SettingsImage& pc) { pc.entries[3].area2Offset = 350; });
    net.Change("welder.lsm", [](SettingsImage& pc) {
        pc.entries[4] = MappingEntry{};
        pc.entryCount = pc.faLinkNodeCount = 4;
    });
    net.Change("paint.lsm", [](SettingsImage& pc) {
        pc.entries[5] = MappingEntry{7, 0, 0, 112, 0, 600};
        pc.entryCount = pc.faLinkNodeCount = 6;
    });
}

TEST(NetworkCommandTest, ExampleNetworkIsCleanAndInSync) {
    NetworkFolder net;
    const auto before = net.Snapshot();
    CtlRun check = Ctl({"check", net.net});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "7 node(s), 0 error(s), 0 warning(s)\n");
    EXPECT_EQ(check.err, "");

    CtlRun json = Ctl({"check", "--json", net.net});
    ASSERT_EQ(json.status, 0);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["network"], "line1");
    EXPECT_TRUE(j["findings"].empty());
    ASSERT_EQ(j["nodes"].size(), 7u);
    // The node's connection: the network file's values where it gives them, else the settings file's.
    const auto& panel = j["nodes"][5];
    EXPECT_EQ(panel["number"], 8);
    EXPECT_EQ(panel["device"], "[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;TMO:5000;[ADDRESS]DNA:1;DA1:8;");
    EXPECT_TRUE(Has(panel["gateway"].get<std::string>(), "HOST:192.168.250.10;"));
    EXPECT_TRUE(panel["sends"].empty());
    EXPECT_EQ(j["nodes"][6]["unit"], 1);
    EXPECT_EQ(j["nodes"][1]["nodeName"], "第1ライン");
    EXPECT_EQ(j["nodes"][1]["sends"], nlohmann::json::parse(R"([{"area":1,"first":16,"last":31},{"area":2,"first":100,"last":199}])"));

    CtlRun sync = Ctl({"sync", net.net});
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_EQ(sync.out, "0 file(s) changed\n");
    EXPECT_EQ(net.Snapshot(), before);
}

TEST(NetworkCommandTest, CheckReportsEveryKindOfFinding) {
    NetworkFolder net;
    // file: a bad token watchdog value is read as the default.
    std::string panel = net.Bytes("panel.lsm");
    panel.replace(panel.find(",Token watchdog timer,50,"), 25, ",Token watchdog timer,999,");
    std::ofstream(net.Path("panel.lsm"), std::ios::binary) << panel;
    // page: node 5's local area 1 lies on the PLC channels of its first record.
    net.Change("inspect.lsm", [](SettingsImage& pc) { pc.localArea1Start = 1000; });
    // overlap and mismatch: node 10 moved its area 1 onto node 5's; every table still maps it at 80.
    // ip-conflict: node 10's set address is node 3's (192.168.250 plus the node number).
    net.Change("supervisor.lsm", [](SettingsImage& pc) {
        pc.localArea1ComStart = 70;
        pc.ipAddress[3] = 3;
    });
    // unknown-node and not-received.
    net.Change("paint.lsm", [](SettingsImage& pc) {
        pc.entries[5] = MappingEntry{7, 0, 0, 112, 0, 600};
        pc.entryCount = 6;
    });
    net.Change("welder.lsm", [](SettingsImage& pc) {
        pc.entries[4] = MappingEntry{};
        pc.entryCount = 4;
    });

    CtlRun text = Ctl({"check", net.net});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_TRUE(Has(text.out, "error file: node 8: panel.lsm (line 25): read with defaults put in for bad values\n")) << text.out;
    EXPECT_TRUE(Has(text.out, "error page: node 5: 33034 " + FormatMessage(33034, {"1"}) + "\n")) << text.out;
    EXPECT_TRUE(Has(text.out, "error overlap: area 1: node 5 sends words 64-79, node 10 sends words 70-101\n"));
    EXPECT_TRUE(Has(text.out, "error ip-conflict: IP address 192.168.250.3 is used by nodes 3, 10\n"));
    EXPECT_TRUE(Has(text.out, "error ip-node: node 10: IP address 192.168.250.3 with subnet mask 255.255.255.0 has host "
                              "number 3, not the node number\n"));
    EXPECT_TRUE(Has(text.out, "error unknown-node: node 4's mapping table maps node 7 (record 6), which is not in the network\n"));
    EXPECT_TRUE(Has(text.out, "error mismatch: area 1: node 1 maps node 10 at offset 80 size 32, node 10 sends at offset 70 size 32\n"));
    EXPECT_TRUE(Has(text.out, "warning not-received: node 10 sends area 1 words 70-101, node 3's mapping table has no record for it\n"));
    // Six tables map node 10 (node 3's no longer does): five mismatches.
    EXPECT_TRUE(Has(text.out, "7 node(s), 11 error(s), 1 warning(s)\n")) << text.out;

    CtlRun json = Ctl({"check", net.net, "--json"});
    EXPECT_EQ(json.status, 1);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(Kinds(j), (std::set<std::string>{"file", "page", "overlap", "ip-conflict", "ip-node", "unknown-node",
                                                "mismatch", "not-received"}));
    for (const auto& f : j["findings"]) {
        std::set<std::string> keys;
        for (const auto& [k, v] : f.items()) keys.insert(k);
        std::set<std::string> expected{"kind", "severity", "nodes", "area", "ranges", "text"};
        if (f["kind"] == "page") expected.insert("id");
        if (f["kind"] == "not-received") expected.insert("pairs");
        EXPECT_EQ(keys, expected) << f.dump();
        EXPECT_TRUE(f["severity"] == "error" || f["severity"] == "warning");
    }
    const auto* overlap = FindingOf(j, "overlap", {5, 10});
    ASSERT_NE(overlap, nullptr);
    EXPECT_EQ((*overlap)["area"], 1);
    EXPECT_EQ((*overlap)["ranges"], nlohmann::json::parse(R"([{"node":5,"area":1,"first":64,"last":79,"seenBy":"sends"},
                                                               {"node":10,"area":1,"first":70,"last":101,"seenBy":"sends"}])"));
    const auto* mismatch = FindingOf(j, "mismatch", {2, 10});
    ASSERT_NE(mismatch, nullptr);
    EXPECT_EQ((*mismatch)["ranges"][0], nlohmann::json::parse(R"({"node":10,"area":1,"first":80,"last":111,"seenBy":"mapped by 2"})"));
    const auto* page = FindingOf(j, "page", {5});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ((*page)["id"], 33034);
    EXPECT_EQ((*page)["area"], nullptr);
    const auto* notReceived = FindingOf(j, "not-received", {3, 10});
    ASSERT_NE(notReceived, nullptr);
    EXPECT_EQ((*notReceived)["severity"], "warning");
    EXPECT_EQ((*notReceived)["area"], 1);
    EXPECT_EQ((*notReceived)["pairs"], nlohmann::json::parse("[[3, 10]]"));
    EXPECT_EQ(j["nodes"][5]["read"], "defaults");

    // A node read with defaults would spread them: sync refuses and writes nothing.
    auto before = net.Snapshot();
    CtlRun refused = Ctl({"sync", net.net});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Has(refused.err, "node 8: panel.lsm: read with defaults put in for bad values; correct it first\n"));
    EXPECT_EQ(net.Snapshot(), before);

    // With node 8 mended, sync takes the tables to the sending areas as they are; what only the
    // nodes' own settings can mend stays.
    std::string good = panel;
    good.replace(good.find(",Token watchdog timer,999,"), 26, ",Token watchdog timer,50,");
    std::ofstream(net.Path("panel.lsm"), std::ios::binary) << good;
    CtlRun sync = Ctl({"sync", net.net});
    // Node 5's grown table reaches its own local area: done, with a warning.
    EXPECT_EQ(sync.status, 1) << sync.err;
    EXPECT_TRUE(Has(sync.err, "warning: node 5: the synced settings fail a page check: 33034 ")) << sync.err;
    CtlRun after = Ctl({"check", net.net, "--json"});
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(Kinds(nlohmann::json::parse(after.out)), (std::set<std::string>{"page", "overlap", "ip-conflict", "ip-node"}));
}

// What a node's unit takes part as: its address where the file fixes it (method 2 the set
// address, method 3 192.168.250 plus the node number), whose host part is the node number, in
// the one subnet of the network. The rotary switch methods fix nothing to compare.
TEST(NetworkCommandTest, AddressesAgreeWithNodeNumbersInOneSubnet) {
    NetworkFolder net;
    const auto setAddress = [&](const std::string& file, uint16_t method, std::array<uint8_t, 4> address,
                                std::array<uint8_t, 4> mask = {255, 255, 255, 0}) {
        net.Change(file, [&](SettingsImage& pc) {
            pc.ipAddressMethod = method;
            std::copy(address.begin(), address.end(), pc.ipAddress);
            std::copy(mask.begin(), mask.end(), pc.subnetMask);
        });
    };
    setAddress("line1.lsm", 2, {192, 168, 250, 99});   // node 2 would take part as node 99
    setAddress("welder.lsm", 2, {10, 1, 1, 3});        // node 3: right host, another subnet
    setAddress("paint.lsm", 3, {0, 0, 0, 0}, {255, 255, 0, 0});  // 192.168.250.4 under a /16
    setAddress("inspect.lsm", 0, {0, 0, 0, 0});        // switches: nothing to compare
    setAddress("panel.lsm", 1, {0, 0, 0, 0}, {255, 0, 0, 0});

    CtlRun text = Ctl({"check", net.net});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out,
              "error ip-node: node 2: IP address 192.168.250.99 with subnet mask 255.255.255.0 has host number 99, not "
              "the node number\n"
              "error ip-node: node 4: IP address 192.168.250.4 with subnet mask 255.255.0.0 has host number 64004, not "
              "the node number\n"
              "error subnet: node 3 is in subnet 10.1.1.0 (mask 255.255.255.0), nodes 1, 2, 10 in 192.168.250.0 (mask "
              "255.255.255.0)\n"
              "error subnet: node 4 is in subnet 192.168.0.0 (mask 255.255.0.0), nodes 1, 2, 10 in 192.168.250.0 (mask "
              "255.255.255.0)\n"
              "7 node(s), 4 error(s), 0 warning(s)\n");
    const auto j = nlohmann::json::parse(Ctl({"check", "--json", net.net}).out);
    const auto* subnet = FindingOf(j, "subnet", {3});
    ASSERT_NE(subnet, nullptr);
    EXPECT_EQ((*subnet)["severity"], "error");
    EXPECT_EQ((*subnet)["area"], nullptr);
    ASSERT_NE(FindingOf(j, "ip-node", {2}), nullptr);

    // Set right, the network is clean again.
    setAddress("line1.lsm", 2, {192, 168, 250, 2});
    setAddress("welder.lsm", 3, {0, 0, 0, 0});
    setAddress("paint.lsm", 3, {0, 0, 0, 0});
    CtlRun clean = Ctl({"check", net.net});
    EXPECT_EQ(clean.status, 0) << clean.out;
}

// A node's file that is no settings file is a file error naming the node and its line, and
// nothing writes it: not sync, not a write to the units.
TEST(NetworkCommandTest, NodeFileThatIsNoSettingsFileIsNeverWritten) {
    NetworkFolder net;
    std::ofstream(net.Path("notes.txt"), std::ios::binary) << "Type,notes of the line\r\n";
    std::ofstream(net.Path("pic.png"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::ofstream(net.Path("notes.lsm"), std::ios::binary) << "commissioning notes, node 3\r\n";
    std::filesystem::create_directory(net.Path("old.lsm"));
    const std::string good = net.Bytes("line1.toml");
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {"line1.toml", "it is the network file"},
        {"notes.txt", "its name does not end in .lsm (or .csv)"},
        {"pic.png", "its name does not end in .lsm (or .csv)"},
        {"notes.lsm", "its first line is not that of a settings file (Type,...)"},
        {"old.lsm", "it is a folder"},
    };
    for (const auto& c : cases) {
        std::string text = good;
        text.replace(text.find("welder.lsm"), 10, c.file);
        net.WriteNet(text);
        const auto before = net.Snapshot();
        CtlRun check = Ctl({"check", net.net});
        EXPECT_EQ(check.status, 1) << c.file;
        EXPECT_TRUE(Has(check.out, "error file: node 3: " + c.file + " (line 13): is not a settings file: " + c.why + "\n"))
            << check.out;
        EXPECT_EQ(nlohmann::json::parse(Ctl({"check", "--json", net.net}).out)["nodes"][2]["read"], "not-settings");
        CtlRun sync = Ctl({"sync", net.net});
        EXPECT_EQ(sync.status, 2) << c.file;
        EXPECT_TRUE(Has(sync.err, "node 3: " + c.file + ": is not a settings file: " + c.why + "\n")) << sync.err;
        CtlRun write = Ctl({"write", net.net, "--yes", "--simulate"});
        EXPECT_EQ(write.status, 2) << c.file;
        EXPECT_EQ(net.Snapshot(), before) << c.file;
        // A read works on the other nodes and says why it leaves this one alone.
        const std::string out = TestPath("read-" + c.file);
        CtlRun read = Ctl({"read", net.net, "--out", out, "--simulate"});
        EXPECT_EQ(read.status, 2) << c.file;
        EXPECT_TRUE(Has(read.out, "3\t" + c.file + "\tfailed\t0\t" + c.file + ": is not a settings file: " + c.why + "\t"))
            << read.out;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(out) / c.file)) << c.file;
        EXPECT_EQ(net.Snapshot(), before) << c.file;
    }
    // A settings file an editor saved with a byte order mark is one, as the reader takes it.
    net.WriteNet(good);
    const std::string welder = "\xEF\xBB\xBF" + net.Bytes("welder.lsm");
    std::ofstream(net.Path("welder.lsm"), std::ios::binary) << welder;
    const CtlRun check = Ctl({"check", net.net});
    EXPECT_FALSE(Has(check.out, "error file")) << check.out;
}

TEST(NetworkCommandTest, SyncMakesEveryTableAgreeAndCheckClean) {
    NetworkFolder net;
    const auto example = net.Snapshot();
    BreakTables(net);
    CtlRun check = Ctl({"check", net.net});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(Has(check.out, "7 node(s), 3 error(s), 1 warning(s)\n")) << check.out;

    CtlRun sync = Ctl({"sync", net.net});
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_EQ(sync.out,
              "node 1: press.lsm: 1 change(s)\nnode 2: line1.lsm: 1 change(s)\nnode 3: welder.lsm: 5 change(s)\n"
              "node 4: paint.lsm: 4 change(s)\n4 file(s) changed\n");
    // Byte for byte the example again: records in node-number order, the sender's offsets and
    // sizes, node 2's reverse order for node 4 kept, the node count following the records. The
    // files replaced are kept beside the network file.
    auto synced = net.Snapshot();
    EXPECT_EQ(synced.erase("line1.toml.sync-backup"), 1u);
    EXPECT_EQ(synced, example);
    CtlRun clean = Ctl({"check", net.net});
    EXPECT_EQ(clean.status, 0) << clean.out;
}

TEST(NetworkCommandTest, UndoPutsBackTheFilesOfTheLastSyncsAllOrNone) {
    NetworkFolder net;
    BreakTables(net);
    const auto broken = net.Snapshot();
    ASSERT_EQ(Ctl({"sync", net.net}).status, 0);
    const std::string pressSynced = net.Bytes("press.lsm");
    const std::string welderSynced = net.Bytes("welder.lsm");
    // A second sync, of one file: undo takes back the last sync only.
    net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[1].area1Size = 4; });
    const auto beforeSecond = net.Snapshot();
    CtlRun second = Ctl({"sync", net.net});
    ASSERT_EQ(second.out, "node 1: press.lsm: 1 change(s)\n1 file(s) changed\n");

    CtlRun undo = Ctl({"sync", "--undo", net.net});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out, "restored " + std::filesystem::canonical(net.Path("press.lsm")).string() +
                            "\n1 file(s) as they were before the last sync\n");
    EXPECT_EQ(net.Snapshot(), beforeSecond);

    // Files saved since the sync would lose what was saved: nothing is undone.
    net.Change("welder.lsm", [](SettingsImage& pc) { pc.tokenWatchdog = 60; });
    const auto edited = net.Snapshot();
    CtlRun refused = Ctl({"sync", "--undo", net.net});
    EXPECT_EQ(refused.status, 2);
    namespace fs = std::filesystem;
    EXPECT_TRUE(Has(refused.err, "changed since the last sync, so not undone (nothing was written):\n  " +
                                     fs::canonical(net.Path("press.lsm")).string() + "\n  " +
                                     fs::canonical(net.Path("welder.lsm")).string() + "\n"))
        << refused.err;
    EXPECT_EQ(net.Snapshot(), edited);
    std::ofstream(net.Path("press.lsm"), std::ios::binary) << pressSynced;
    std::ofstream(net.Path("welder.lsm"), std::ios::binary) << welderSynced;

    undo = Ctl({"sync", "--undo", net.net});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_TRUE(Has(undo.out, "4 file(s) as they were before the last sync\n")) << undo.out;
    // The last backup gone, the backup folder goes too.
    EXPECT_EQ(net.Snapshot(), broken);
    undo = Ctl({"sync", "--undo", net.net});
    EXPECT_EQ(undo.status, 2);
    EXPECT_TRUE(Has(undo.err, "no sync to undo: " + net.net + ".sync-backup holds no backup\n")) << undo.err;

    // The last five syncs are kept.
    for (int i = 0; i < 7; ++i) {
        net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[0].area1Size = 8; });
        ASSERT_EQ(Ctl({"sync", net.net}).status, 0);
    }
    size_t sets = 0;
    for (const auto& e : std::filesystem::directory_iterator(net.Path("line1.toml.sync-backup"))) sets += e.is_directory();
    EXPECT_EQ(sets, 5u);
}

// A journal or backup list that names files the network file does not (damaged, or planted)
// touches nothing: not those files, not a folder it calls its backup set.
TEST(NetworkCommandTest, AJournalNamingOtherFilesTouchesNothing) {
    NetworkFolder net;
    namespace fs = std::filesystem;
    const fs::path keep = net.dir.parent_path() / "keep";
    fs::create_directories(keep);
    std::ofstream(keep / "notes.txt", std::ios::binary) << "mine";
    std::ofstream(keep / "notes.txt.syncing", std::ios::binary) << "planted";
    const std::string journal = net.net + ".sync-journal";
    for (const char* state : {"commit", "staged"}) {
        std::ofstream(journal, std::ios::binary) << "linksmith file set journal\nsync\n" << state << "\n"
                                                 << keep.string() << "\n" << (keep / "notes.txt").string() << "\nend\n";
        const CtlRun check = Ctl({"check", net.net});
        EXPECT_EQ(check.status, 2) << state;
        EXPECT_TRUE(Has(check.err, "notes.txt is not a settings file of the network")) << check.err;
        EXPECT_EQ(net.Bytes("../keep/notes.txt"), "mine");
        EXPECT_TRUE(fs::exists(keep / "notes.txt.syncing"));
    }
    // Pointing at the network's own files but at a foreign backup folder: the folder stays.
    std::ofstream(journal, std::ios::binary) << "linksmith file set journal\nsync\nstaged\n" << keep.string() << "\n"
                                             << fs::canonical(net.Path("press.lsm")).string() << "\nend\n";
    EXPECT_EQ(Ctl({"check", net.net}).status, 2);
    EXPECT_TRUE(fs::exists(keep / "notes.txt"));
    // A backup list naming another file is not undone either.
    fs::remove(journal);
    BreakTables(net);
    ASSERT_EQ(Ctl({"sync", net.net}).status, 0);
    const fs::path set = fs::path(net.net + ".sync-backup") / "1";
    std::ofstream(set / "manifest", std::ios::binary) << "linksmith file set backup\n1-press.lsm\t" << (keep / "notes.txt").string() << "\n";
    std::ofstream(set / "1-press.lsm.synced", std::ios::binary) << "mine";
    const CtlRun undo = Ctl({"sync", "--undo", net.net});
    EXPECT_EQ(undo.status, 2);
    EXPECT_TRUE(Has(undo.err, "notes.txt is not a settings file of the network")) << undo.err;
    EXPECT_EQ(net.Bytes("../keep/notes.txt"), "mine");
}

// A sync that cannot write a file writes none and says so: the rows read "would change", then
// the reason, exit 2. The mode bits count, whoever runs the sync.
TEST(NetworkCommandTest, ReadOnlyFilesAndFoldersAreRefusedBeforeAnythingIsWritten) {
    NetworkFolder net;
    BreakTables(net);
    namespace fs = std::filesystem;
    fs::permissions(net.Path("welder.lsm"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = net.Snapshot();
    CtlRun sync = Ctl({"sync", net.net});
    EXPECT_EQ(sync.status, 2);
    EXPECT_EQ(sync.out,
              "node 1: press.lsm: would change 1 row(s)\nnode 2: line1.lsm: would change 1 row(s)\n"
              "node 3: welder.lsm: would change 5 row(s)\nnode 4: paint.lsm: would change 4 row(s)\n"
              "4 file(s) would change; nothing written: 1 file(s) or folder(s) cannot be written\n");
    EXPECT_EQ(sync.err, "linksmithctl: " + net.Path("welder.lsm") + ": no write permission\nlinksmithctl: nothing written\n");
    EXPECT_EQ(net.Snapshot(), before);

    // A folder the files cannot be replaced in.
    fs::permissions(net.Path("welder.lsm"), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(net.dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Named from inside it, the folder is one folder, not "." and its whole path.
    const fs::path started = fs::current_path();
    fs::current_path(net.dir);
    sync = Ctl({"sync", "line1.toml"});
    fs::current_path(started);
    fs::permissions(net.dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(sync.status, 2);
    EXPECT_TRUE(Has(sync.err, fs::canonical(net.dir).string() + ": folder without write permission\n")) << sync.err;
    EXPECT_TRUE(Has(sync.out, "nothing written: 1 file(s) or folder(s) cannot be written\n")) << sync.out;
    EXPECT_EQ(net.Snapshot(), before);

    // A network in sync needs nothing written: a read-only folder is then no reason to refuse.
    ASSERT_EQ(Ctl({"sync", net.net}).status, 0);
    fs::permissions(net.dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    sync = Ctl({"sync", net.net});
    fs::permissions(net.dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_EQ(sync.out, "0 file(s) changed\n");
}

// A sync that leaves a table failing a page check finishes with a warning: exit 1.
TEST(NetworkCommandTest, SyncWithWarningsExitsOne) {
    NetworkFolder net;
    // Node 1's table maps area 1 to end just below its own local area: the grown record reaches it.
    net.Change("press.lsm", [](SettingsImage& pc) {
        pc.mapArea1Start = 1910;
        pc.entries[0].area1Size = 8;
    });
    ASSERT_EQ(Ctl({"check", net.net}).out.find("page"), std::string::npos);
    CtlRun dry = Ctl({"sync", "--dry-run", net.net});
    EXPECT_EQ(dry.status, 1);
    CtlRun sync = Ctl({"sync", net.net});
    EXPECT_EQ(sync.status, 1);
    EXPECT_TRUE(Has(sync.err, "linksmithctl: warning: node 1: the synced settings fail a page check: 33034 ")) << sync.err;
    EXPECT_EQ(sync.out, "node 1: press.lsm: 1 change(s)\n1 file(s) changed\n");
}

TEST(NetworkCommandTest, DryRunPrintsTheRowsAndWritesNothing) {
    NetworkFolder net;
    BreakTables(net);
    const auto before = net.Snapshot();
    CtlRun dry = Ctl({"sync", "--dry-run", net.net});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(net.Snapshot(), before);
    EXPECT_TRUE(Has(dry.out, "node 1: press.lsm: would change 1 row(s)\n1\t" + FormatMessage(32886, {"2"}) + "\t8\t16\n")) << dry.out;
    // Node 4 loses the record of node 7: the rows name the node count and every field of the record.
    EXPECT_TRUE(Has(dry.out, "node 4: paint.lsm: would change 4 row(s)\n1\t" + MessageText(32873) + "\t6\t5\n")) << dry.out;
    EXPECT_TRUE(Has(dry.out, "4 file(s) would change; nothing written (--dry-run)\n"));

    // The rows are those diff gives for the synced file against the old one.
    NetworkFolder synced("-synced");
    BreakTables(synced);
    ASSERT_EQ(Ctl({"sync", synced.net}).status, 0);
    const CtlRun diff = RunCtl({"diff", synced.Path("press.lsm"), net.Path("press.lsm")});
    EXPECT_EQ(diff.status, 1);
    EXPECT_TRUE(Has(dry.out, diff.out.substr(0, diff.out.find(" difference(s)") - 1))) << diff.out;
}

TEST(NetworkCommandTest, KeepNodesCorrectsOffsetsAndSizesOnly) {
    NetworkFolder net;
    const std::string press = net.Bytes("press.lsm");
    const std::string line1 = net.Bytes("line1.lsm");
    BreakTables(net);
    const std::string welder = net.Bytes("welder.lsm");
    const std::string paint = net.Bytes("paint.lsm");
    CtlRun sync = Ctl({"sync", "--keep-nodes", net.net});
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_EQ(sync.out, "node 1: press.lsm: 1 change(s)\nnode 2: line1.lsm: 1 change(s)\n2 file(s) changed\n");
    EXPECT_EQ(net.Bytes("press.lsm"), press);
    EXPECT_EQ(net.Bytes("line1.lsm"), line1);
    EXPECT_EQ(net.Bytes("welder.lsm"), welder);
    EXPECT_EQ(net.Bytes("paint.lsm"), paint);
    const auto j = nlohmann::json::parse(Ctl({"check", "--json", net.net}).out);
    EXPECT_EQ(Kinds(j), (std::set<std::string>{"unknown-node", "not-received"}));
}

TEST(NetworkCommandTest, TooManySendersForOneTable) {
    NetworkFolder net;
    // 129 senders of 3 words each and one node that sends nothing: each sender's table needs 128
    // records, the silent node's 129.
    std::string text = "name = \"big\"\n";
    for (int number = 1; number <= 130; ++number) {
        const std::string name = "n" + std::to_string(number) + ".lsm";
        std::filesystem::copy_file(net.Path("panel.lsm"), net.Path(name));
        net.Change(name, [number](SettingsImage& pc) {
            pc.entryCount = 0;
            pc.faLinkNodeCount = 0;
            pc.localArea2Size = 0;
            pc.localArea1Size = number <= 129 ? 3 : 0;
            pc.localArea1ComStart = static_cast<uint16_t>(number <= 129 ? 3 * (number - 1) : 0);
        });
        text += "[[node]]\nnumber = " + std::to_string(number) + "\nfile = \"" + name + "\"\n";
    }
    net.WriteNet(text);
    const auto j = nlohmann::json::parse(Ctl({"check", "--json", net.net}).out);
    const auto* f = FindingOf(j, "too-many-senders", {130});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ((*f)["text"], "129 nodes send, but a mapping table holds at most 128 other nodes (1 node(s) cannot map them all)");
    // No table maps anyone yet: one warning per sender, naming every node that does not map it.
    size_t notReceived = 0;
    for (const auto& finding : j["findings"]) notReceived += finding["kind"] == "not-received" ? 1 : 0;
    EXPECT_EQ(notReceived, 129u);
    std::vector<int> nodes;  // the nodes without a record, then the sender
    for (int number = 2; number <= 130; ++number) nodes.push_back(number);
    nodes.push_back(1);
    const auto* first = FindingOf(j, "not-received", nodes);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)["text"], "node 1 sends area 1 words 0-2, the mapping tables of nodes 2-130 have no record for it");
    EXPECT_EQ((*first)["pairs"].size(), 129u);
    EXPECT_EQ((*first)["pairs"][0], nlohmann::json::parse("[2, 1]"));

    const auto before = net.Snapshot();
    CtlRun sync = Ctl({"sync", net.net});
    EXPECT_EQ(sync.status, 2);
    EXPECT_TRUE(Has(sync.err, "node 130: more than 128 other nodes send\n")) << sync.err;
    EXPECT_EQ(net.Snapshot(), before);
}

// Network files that cannot be used: a message naming the line (and the node where there is one),
// exit 2, and nothing written by sync.
TEST(NetworkCommandTest, BadNetworkFiles) {
    NetworkFolder net;
    const std::string good = net.Bytes("line1.toml");
    // In the example, node 3's [[node]] is line 13, its number line 14 and its file line 15.
    ASSERT_TRUE(Has(good, "\n\n[[node]]\nnumber = 3\nfile = \"welder.lsm\"\n"));
    ASSERT_EQ(std::count(good.begin(), good.begin() + good.find("number = 3"), '\n'), 13);
    const std::string folderBack = "../" + net.dir.filename().string() + "/";
    const std::string absolute = (net.dir / "press.lsm").generic_string();  // no backslash to escape
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        std::string text;
        std::string message;
    };
    std::vector<Case> cases = {
        {with("number = 3\n", "number = = 3\n"), "line1.toml:14: not a TOML file: "},
        {with("welder.lsm", "gone.lsm"), "line1.toml:13: node 3: settings file \"gone.lsm\" not found\n"},
        {with("number = 4\n", "number = 3\n"), "line1.toml:17: node 3: node number repeated (first at line 13)\n"},
        {with("number = 3\n", "number = 300\n"), "line1.toml:14: node number 300 is out of range 1 to 254\n"},
        {with("number = 3\n", "number = \"3\"\n"), "line1.toml:14: number must be an integer, not a string\n"},
        {with("file = \"welder.lsm\"\n", "file = \"welder.lsm\"\nunit = 16\n"),
         "line1.toml:16: node 3: unit number 16 is out of range 0 to 15\n"},
        {with("file = \"welder.lsm\"\n", ""), "line1.toml:13: node 3: no settings file (file = \"...\")\n"},
        {with("file = \"welder.lsm\"\n", "file = \"press.lsm\"\n"),
         "line1.toml:13: node 3: settings file \"press.lsm\" is also node 1's (line 5)\n"},
        // One file through another path: a way out of the folder and back, the absolute path (and
        // a symbolic link, below).
        {with("welder.lsm", folderBack + "press.lsm"),
         "line1.toml:13: node 3: settings file \"" + folderBack + "press.lsm\" is also node 1's \"press.lsm\" (line 5)\n"},
        {with("welder.lsm", absolute),
         "line1.toml:13: node 3: settings file \"" + absolute + "\" is also node 1's \"press.lsm\" (line 5)\n"},
        {"\xff\xfe binary", "line1.toml:1: not a TOML file: "},
        {with("number = 3\n", std::string("number = 3\0\n", 12)), "line1.toml:14: not a TOML file: a NUL byte\n"},
        // TOML allows other characters only in strings and comments (and the parser may not be
        // handed them elsewhere).
        {with("number = 3\n", "number = 3 \u3001\n"),
         "line1.toml:14: not a TOML file: a character that is not ASCII outside a string or comment\n"},
        {with("welder.lsm\"", "welder\\\u3001.lsm\""),
         "line1.toml:15: not a TOML file: a backslash before a character that is not ASCII\n"},
    };
    // Windows lets only some users make a symbolic link.
    std::error_code linkRefused;
    std::filesystem::create_symlink("press.lsm", net.Path("alias.lsm"), linkRefused);
    if (!linkRefused)
        cases.push_back({with("welder.lsm", "alias.lsm"),
                         "line1.toml:13: node 3: settings file \"alias.lsm\" is also node 1's \"press.lsm\" (line 5)\n"});
    // Where the system can make a hard link and tell it is one.
    std::error_code hardLinkRefused;
    std::filesystem::create_hard_link(net.Path("press.lsm"), net.Path("hard.lsm"), hardLinkRefused);
    if (!hardLinkRefused && std::filesystem::hard_link_count(net.Path("press.lsm"), hardLinkRefused) == 2)
        cases.push_back({with("welder.lsm", "hard.lsm"),
                         "line1.toml:13: node 3: settings file \"hard.lsm\" is also node 1's \"press.lsm\" (line 5)\n"});
    const std::filesystem::path started = std::filesystem::current_path();
    for (const auto& c : cases) {
        net.WriteNet(c.text);
        const auto before = net.Snapshot();
        CtlRun check = Ctl({"check", net.net});
        EXPECT_EQ(check.status, 2) << c.message;
        EXPECT_TRUE(Has(check.err, net.net + ":" + c.message.substr(c.message.find(':') + 1))) << check.err;
        // The same from the network's own folder, the network file named without one.
        std::filesystem::current_path(net.dir);
        CtlRun sync = Ctl({"sync", "line1.toml"});
        std::filesystem::current_path(started);
        EXPECT_EQ(sync.status, 2) << c.message;
        EXPECT_TRUE(Has(sync.err, c.message.substr(c.message.find(':') + 1))) << sync.err;
        EXPECT_EQ(net.Snapshot(), before) << c.message;
    }

    // A repeated node is also shown among the findings, with both lines.
    net.WriteNet(with("number = 4\n", "number = 3\n"));
    CtlRun duplicate = Ctl({"check", "--json", net.net});
    EXPECT_EQ(duplicate.status, 2);
    const auto findings = nlohmann::json::parse(duplicate.out);
    const auto* f = FindingOf(findings, "duplicate-node", {3});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ((*f)["text"], "node 3 is listed 2 times (lines 13, 17)");

    CtlRun missing = Ctl({"check", net.Path("none.toml")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "linksmithctl: " + net.Path("none.toml") + ": cannot be read\n");

    // In strings and comments any character is fine, in literal strings backslashes and quotes too.
    net.WriteNet(with("name = \"line1\"\n", "name = \"第1ライン、組立\"  # 組立、塗装\n"));
    CtlRun japanese = Ctl({"check", "--json", net.net});
    EXPECT_EQ(japanese.status, 0) << japanese.err;
    EXPECT_EQ(nlohmann::json::parse(japanese.out)["network"], "第1ライン、組立");
    net.WriteNet(with("name = \"line1\"\n", "name = '第1\"ライン\"\\組立'\n"));
    japanese = Ctl({"check", "--json", net.net});
    EXPECT_EQ(japanese.status, 0) << japanese.err;
    EXPECT_EQ(nlohmann::json::parse(japanese.out)["network"], "第1\"ライン\"\\組立");

    // A byte order mark before the text is nothing.
    net.WriteNet("\xEF\xBB\xBF" + good);
    CtlRun marked = Ctl({"check", net.net});
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.err, "");

    // An unknown key is only a warning, with its line; check says so in its status.
    net.WriteNet(with("file = \"welder.lsm\"\n", "file = \"welder.lsm\"\ncolour = \"red\"\n"));
    CtlRun warned = Ctl({"check", net.net});
    EXPECT_EQ(warned.status, 1);
    EXPECT_EQ(warned.err, "linksmithctl: " + net.net + ":16: warning: node 3: unknown key \"colour\" ignored\n");
    EXPECT_EQ(Ctl({"sync", net.net}).status, 0);
}

}  // namespace
