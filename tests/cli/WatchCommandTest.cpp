// linksmithctl watch as a user runs it: the built program against a simulated unit whose state
// the test changes while it watches.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <regex>
#include <sstream>

#include "model/FileIo.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"
#include "tests/support/UdpSimUnit.h"

namespace {
// A unit at number 2 with four nodes in the data link, node 4's upper layer in error, two error
// bits on and one history record.
const char kState[] =
    "unit 2\nparticipate 1 2 3 4\nnodestatus 1 10\nnodestatus 2 10\nnodestatus 3 11\nnodestatus 4 6\n"
    "errorstatus 0x8041\ncycle 1 10 50 48 60 3\nhistory 0x0201 0x0001 000107042612\n";

const std::regex kIsoTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d )");

// An event's time (its line's or JSON's first field) on the system clock, to compare with the
// test's own.
std::chrono::system_clock::time_point EventTime(const std::string& iso) {
    std::tm t{};
    int ms = 0, oh = 0, om = 0;
    char sign = '+';
    if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d.%d%c%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &ms, &sign, &oh, &om) != 10)
        return {};
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const long offset = (sign == '-' ? -1 : 1) * (oh * 3600L + om * 60L);
    return std::chrono::system_clock::from_time_t(timegm(&t) - offset) + std::chrono::milliseconds(ms);
}

class WatchProgram : public ::testing::Test {
protected:
    bool StartWatch(std::vector<std::string> args) {
        args.insert(args.begin(), {LINKSMITHCTL, "watch"});
        return watch.Start(args, TestPath("watch-err"));
    }
    // Lines until one holds text; every line read is kept in seen.
    bool LinesUntil(const std::string& text, std::vector<std::string>* seen) {
        std::string line;
        while (watch.ReadLine(&line)) {
            seen->push_back(line);
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Silent(bool silent) {
        SimFaults faults;
        faults.dropFraction = silent ? 1 : 0;
        unit.Sim().SetFaults(faults);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& tail) {
        for (const auto& l : lines)
            if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0) return true;
        return false;
    }

    UdpSimUnit unit{kState};
    ChildProgram watch;
};
}  // namespace

TEST_F(WatchProgram, StartingStateThenEveryChangeAsALineAndSigtermEndsWithZero) {
    ASSERT_TRUE(unit.Loaded());
    ASSERT_TRUE(StartWatch({"--device", unit.Device(), "--unit", "2", "--interval", "200"}));
    const auto start = watch.LinesUntil(" unit cycle-time: ");
    ASSERT_FALSE(start.empty()) << watch.Errors();
    for (const auto& line : start) EXPECT_TRUE(std::regex_search(line, kIsoTime)) << line;
    EXPECT_TRUE(Has(start, " unit datalink node 1: in"));
    EXPECT_TRUE(Has(start, " unit datalink node 4: in"));
    EXPECT_FALSE(Has(start, " unit datalink node 5: in"));
    EXPECT_TRUE(Has(start, " unit upper-layer node 3: running"));
    EXPECT_TRUE(Has(start, " unit upper-layer node 4: stopped, error"));
    EXPECT_TRUE(Has(start, " unit area-allocation node 3: error"));
    EXPECT_TRUE(Has(start, " unit error-bit bit 15 EEP-ROM異常: on"));
    EXPECT_TRUE(Has(start, " unit error-bit bit 0 FAﾘﾝｸ動作中: on"));
    EXPECT_TRUE(Has(start, " unit history: 1 records"));
    EXPECT_TRUE(Has(start, " unit cycle-time: current 48 ms, maximum 60 ms, minimum 3 ms"));

    // Node 4 drops out, node 2's upper layer stops, EEP-ROM clears, P/S comes on, a new record.
    unit.Change([](CUnitSimulator& u) {
        u.SetParticipation(4, false);
        u.SetNodeStatus(4, 4);
        u.SetNodeStatus(2, 2);
        u.SetErrorStatusWord(0x00C1);
        u.AddHistory({0x0234, 0x0056, {0x05, 0x30, 0x21, 0x13, 0x05, 0x10}});
    });
    const auto changes = watch.LinesUntil(" unit history: ");
    ASSERT_FALSE(changes.empty()) << watch.Errors();
    std::vector<std::string> all = changes;
    std::string line;
    // The rest of that round's events follow at once.
    while (watch.ReadLine(&line, std::chrono::milliseconds(150))) all.push_back(line);
    EXPECT_TRUE(Has(all, " unit datalink node 4: in -> out"));
    EXPECT_TRUE(Has(all, " unit upper-layer node 2: running -> stopped"));
    EXPECT_TRUE(Has(all, " unit error-bit bit 15 EEP-ROM異常: on -> off"));
    EXPECT_TRUE(Has(all, " unit error-bit bit 7 P/S　供給中: off -> on"));
    EXPECT_TRUE(Has(all, " unit history: 05/10/21 13:05:30 0234 0056"));
    // Node 4 left: its upper layer is no longer followed, so it makes no line of its own.
    EXPECT_FALSE(Has(all, " unit upper-layer node 4: stopped, error -> stopped"));
    EXPECT_EQ(watch.Stop(SIGTERM), 0) << watch.Errors();
}

TEST_F(WatchProgram, JsonLinesAndCountEndTheWatchByItself) {
    ASSERT_TRUE(unit.Loaded());
    ASSERT_TRUE(StartWatch({"--device", unit.Device(), "--unit", "2", "--interval", "100", "--count", "3", "--json"}));
    std::vector<nlohmann::json> events;
    std::string line;
    while (watch.ReadLine(&line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        events.push_back(j);
    }
    EXPECT_EQ(watch.Stop(0), 0) << watch.Errors();
    // Three reads of an unchanged unit: the starting state only.
    ASSERT_EQ(events.size(), 13u);
    for (const auto& e : events) {
        std::vector<std::string> keys;
        for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
        EXPECT_TRUE(std::regex_search(e["time"].get<std::string>() + " ", kIsoTime)) << e.dump();
        EXPECT_EQ(e["target"], "unit");
        EXPECT_TRUE(e["old"].is_null()) << "the starting state has no old value: " << e.dump();
    }
    EXPECT_EQ(events[0]["kind"], "datalink");
    EXPECT_EQ(events[0]["node"], 1);
    EXPECT_EQ(events[0]["new"], "in");
    bool bit15 = false;
    for (const auto& e : events)
        if (e["kind"] == "error-bit" && e["bit"] == 15) bit15 = e["node"].is_null() && e["new"] == "on";
    EXPECT_TRUE(bit15);
}

TEST_F(WatchProgram, AFailingReadAndItsRecoveryAreEvents) {
    ASSERT_TRUE(unit.Loaded());
    const int port = unit.Port();
    ASSERT_TRUE(StartWatch({"--device", unit.Device(0, 300), "--unit", "2", "--interval", "200"}));
    ASSERT_FALSE(watch.LinesUntil(" unit cycle-time: ").empty()) << watch.Errors();
    unit.Halt();
    const auto failed = watch.LinesUntil(" unit read: ok -> failed: ");
    ASSERT_FALSE(failed.empty()) << watch.Errors();
    // Nothing else is claimed about a unit that does not answer.
    EXPECT_EQ(failed.size(), 1u) << failed.front();
    ASSERT_TRUE(unit.Serve(port));
    const auto back = watch.LinesUntil(" -> ok");
    ASSERT_FALSE(back.empty()) << watch.Errors();
    EXPECT_NE(back.back().find(" unit read: failed: "), std::string::npos) << back.back();
    EXPECT_EQ(watch.Stop(SIGINT), 0) << watch.Errors();
}

namespace {
// A network file of the nodes given, each a PLC of plcs (unit 2); a node plcs does not host
// never answers.
std::string NetworkFile(UdpSimUnit& plcs, const std::vector<int>& nodes) {
    const std::string dir = ::testing::TempDir();
    std::ostringstream toml;
    toml << "name = \"watched\"\n";
    for (int n : nodes) {
        const std::string file = "watch-node" + std::to_string(n) + ".lsm";
        if (!WriteFileAtomically(dir + file, "")) return "";
        toml << "[[node]]\nnumber = " << n << "\nfile = \"" << file << "\"\nunit = 2\ndevice = \""
             << plcs.Device(n, 300) << "\"\n";
    }
    const std::string network = dir + "watch-network.toml";
    return WriteFileAtomically(network, toml.str()) ? network : "";
}

size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}
}  // namespace

// A unit that answers only later gets its starting state then; what changed while it was silent
// is told against its last good reading when it answers again, and each outage is dated from the
// start of the read that first failed.
TEST_F(WatchProgram, ChangesWhileTheUnitWasSilentAreToldWhenItAnswersAgain) {
    ASSERT_TRUE(unit.Loaded());
    const auto timeout = std::chrono::milliseconds(1000);
    Silent(true);
    ASSERT_TRUE(StartWatch({"--device", unit.Device(0, 1000), "--unit", "2", "--interval", "100", "--json"}));
    std::vector<nlohmann::json> events;
    std::chrono::system_clock::time_point told;
    // The next JSON line, and when the test got it.
    auto next = [&] {
        std::string line;
        if (!watch.ReadLine(&line)) return false;
        told = std::chrono::system_clock::now();
        events.push_back(nlohmann::json::parse(line, nullptr, false));
        return !events.back().is_discarded();
    };
    auto until = [&](const std::string& kind, const std::string& value) {
        while (next())
            if (events.back()["kind"] == kind && events.back()["new"].get<std::string>().rfind(value, 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(next()) << watch.Errors();
    EXPECT_EQ(events[0]["kind"], "read");
    EXPECT_TRUE(events[0]["old"].is_null());
    EXPECT_EQ(events[0]["new"].get<std::string>().rfind("failed: ", 0), 0u) << events[0].dump();
    // Dated from the read's start: it waited out its time-out before it was told.
    const auto firstFailure = EventTime(events[0]["time"]);
    EXPECT_LE(firstFailure + timeout, told) << events[0].dump();

    Silent(false);
    events.clear();
    ASSERT_TRUE(until("cycle-time", "current 48 ms")) << watch.Errors();
    EXPECT_EQ(events[0]["kind"], "read");
    EXPECT_EQ(events[0]["old"].get<std::string>().rfind("failed: ", 0), 0u) << events[0].dump();
    EXPECT_EQ(events[0]["new"], "ok");
    EXPECT_LE(firstFailure + timeout, EventTime(events[0]["time"])) << "the outage lasted a time-out at least";
    // Then its starting state, as a first read would have told it.
    ASSERT_EQ(events.size(), 14u) << events.back().dump();
    EXPECT_EQ(events[1]["kind"], "datalink");
    EXPECT_EQ(events[1]["node"], 1);
    EXPECT_TRUE(events[1]["old"].is_null());

    // Silent again; meanwhile node 4 leaves, node 2's upper layer stops, EEP-ROM clears, a record.
    Silent(true);
    events.clear();
    ASSERT_TRUE(until("read", "failed: ")) << watch.Errors();
    EXPECT_EQ(events.back()["old"], "ok");
    const std::string toldAs = events.back()["new"];
    const auto outage = EventTime(events.back()["time"]);
    EXPECT_LE(outage + timeout, told) << events.back().dump();
    unit.Change([](CUnitSimulator& u) {
        u.SetParticipation(4, false);
        u.SetNodeStatus(4, 4);
        u.SetNodeStatus(2, 2);
        u.SetErrorStatusWord(0x0041);
        u.AddHistory({0x0234, 0x0056, {0x05, 0x30, 0x21, 0x13, 0x05, 0x10}});
    });
    Silent(false);
    events.clear();
    ASSERT_TRUE(until("history", "05/10/21 13:05:30 0234 0056")) << watch.Errors();
    std::vector<std::string> said;
    for (const auto& e : events)
        said.push_back(e["kind"].get<std::string>() + " " + (e["node"].is_null() ? "" : e["node"].dump()) + " " +
                       (e["old"].is_null() ? "-" : e["old"].get<std::string>()) + " -> " +
                       e["new"].get<std::string>());
    ASSERT_EQ(said.size(), 5u) << ::testing::PrintToString(said);
    // The outage ends in the words it was told with, whatever the reads in between said.
    EXPECT_EQ(said[0], "read  " + toldAs + " -> ok");
    EXPECT_EQ(said[1], "upper-layer 2 running -> stopped");
    EXPECT_EQ(said[2], "datalink 4 in -> out");
    EXPECT_EQ(said[3], "error-bit  on -> off");
    EXPECT_EQ(said[4], "history  - -> 05/10/21 13:05:30 0234 0056");
    EXPECT_EQ(events[3]["bit"], 15);
    EXPECT_LE(outage + timeout, EventTime(events[0]["time"]));
    EXPECT_EQ(watch.Stop(SIGTERM), 0) << watch.Errors();
}

TEST_F(WatchProgram, CountEndsWithThreeWhenNoReadSucceededAndAFailedReadSaysWhyInItsOwnWords) {
    ASSERT_TRUE(unit.Loaded());
    Silent(true);
    ASSERT_TRUE(StartWatch({"--device", unit.Device(0, 200), "--unit", "2", "--interval", "100", "--count", "2"}));
    std::vector<std::string> lines;
    std::string line;
    while (watch.ReadLine(&line)) lines.push_back(line);
    EXPECT_EQ(watch.Stop(0), 3) << watch.Errors();
    // Told once, however many reads fail.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" unit read: failed: "), std::string::npos) << lines[0];

    // The unit answers the data link read with an error: a status read, not a transfer, failed.
    SimFaults refused;
    refused.endCodes[0x0104] = 0x0401;
    unit.Sim().SetFaults(refused);
    for (const char* language : {"en", "ja"}) {
        ASSERT_TRUE(watch.Start({LINKSMITHCTL, "--lang", language, "watch", "--device", unit.Device(0, 200), "--unit",
                                 "2", "--count", "1"},
                                TestPath("watch-err")));
        ASSERT_TRUE(watch.ReadLine(&line)) << watch.Errors();
        EXPECT_EQ(watch.Stop(0), 3) << watch.Errors();
        const std::string said = std::string(language) == "en"
                                     ? " unit read: failed: A communication error occurred while reading the status "
                                       "(Code:0x0401)"
                                     : " unit read: failed: ｽﾃｰﾀｽ読出し時に通信ｴﾗｰが発生しました(Code:0x0401)";
        EXPECT_TRUE(Has({line}, said)) << line;
    }
}

TEST_F(WatchProgram, NetworkFileWatchesEveryNodeByItsNumberAndTellsANetworkChangeOnce) {
    UdpSimUnit plcs(kState, {1, 2});
    ASSERT_TRUE(plcs.Loaded());
    // Node 7's PLC is not there: its reads fail from the start.
    const std::string network = NetworkFile(plcs, {1, 2, 7});
    ASSERT_FALSE(network.empty());
    ASSERT_TRUE(StartWatch({"--network", network, "--interval", "100", "--count", "1"}));
    std::vector<std::string> lines;
    std::string line;
    while (watch.ReadLine(&line)) lines.push_back(line);
    EXPECT_EQ(watch.Stop(0), 0) << watch.Errors();
    // What both units see of the network, once.
    EXPECT_TRUE(Has(lines, " 1 datalink node 4: in (seen by 1, 2)"));
    EXPECT_EQ(Count(lines, " datalink node 4: "), 1u);
    // Listed but not in the data link.
    EXPECT_TRUE(Has(lines, " 1 datalink node 7: out (seen by 1, 2)"));
    // A unit's own state, by each unit.
    EXPECT_TRUE(Has(lines, " 1 error-bit bit 15 EEP-ROM異常: on"));
    EXPECT_TRUE(Has(lines, " 2 error-bit bit 15 EEP-ROM異常: on"));
    EXPECT_EQ(Count(lines, " 7 read: failed: "), 1u) << watch.Errors();
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_LE(EventTime(lines[i - 1]), EventTime(lines[i])) << lines[i - 1] << "\n" << lines[i];

    // Node 4 leaves, as both units see it; then each unit's own P/S bit comes on, so once both
    // units have told that, each has been read after node 4 left.
    ASSERT_TRUE(StartWatch({"--network", network, "--interval", "100"}));
    std::vector<std::string> changes;
    while (Count(changes, " cycle-time: ") < 2) ASSERT_TRUE(LinesUntil(" cycle-time: ", &changes)) << watch.Errors();
    for (int n : {1, 2}) plcs.Change([](CUnitSimulator& u) { u.SetParticipation(4, false); }, n);
    for (int n : {1, 2}) plcs.Change([](CUnitSimulator& u) { u.SetErrorStatusWord(0x80C1); }, n);
    changes.clear();
    ASSERT_TRUE(LinesUntil("error-bit bit 7 P/S　供給中: off -> on", &changes));
    ASSERT_TRUE(LinesUntil("error-bit bit 7 P/S　供給中: off -> on", &changes)) << watch.Errors();
    EXPECT_EQ(watch.Stop(SIGTERM), 0) << watch.Errors();
    EXPECT_EQ(Count(changes, " datalink node 4: in -> out (seen by "), 1u);
    EXPECT_EQ(Count(changes, " datalink node 4: "), 1u);
    EXPECT_EQ(Count(changes, "P/S　供給中: off -> on"), 2u);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_LE(EventTime(changes[i - 1]), EventTime(changes[i])) << changes[i - 1] << "\n" << changes[i];
}

TEST(WatchRefusals, BadArgumentsExitWithTwoBeforeReading) {
    const std::string missing = TestPath("no-such-network.toml");
    const std::vector<std::vector<std::string>> cases = {
        {"watch", "--network", missing},
        {"watch", "--network", missing, "--device", "[NET]HOST:127.0.0.1;"},
        {"watch", "--device", "[NET]HOST"},
        {"watch", "--simulate", "--interval", "5"},
        {"watch", "--simulate", "--count", "0"},
    };
    for (const auto& args : cases) {
        const CtlRun run = RunCtl(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.out, "") << args.back();
        EXPECT_NE(run.err.find("linksmithctl: "), std::string::npos) << args.back();
    }
}

TEST(WatchInProcess, SimulatedUnitCountsItsReads) {
    const CtlRun run = RunCtl({"watch", "--simulate", "--count", "2", "--interval", "100"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The default simulated unit: nothing in the data link, no error bits, no history.
    EXPECT_NE(run.out.find(" unit history: 0 records\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(" datalink "), std::string::npos) << run.out;
}
