/*
 * Runs linksmithctl status subcommands against a UdpSimUnit loaded from a text script and reached
 * through the device string from unit.Device. The first test reads each status kind as JSON and
 * compares fields with the script's values. It then clears the history with and without --yes,
 * reading the simulator's count through Change. The second test queries unit 3, which the script
 * does not define, and expects every status kind, as JSON and as text, and watch to report message
 * 33007 with exit 4.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/Messages.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/UdpSimUnit.h"

// linksmithctl status against a simulated unit (unit number 2) served over loopback UDP.
TEST(StatusCommand, JsonHoldsTheSimulatorsValues) {
    UdpSimUnit unit("unit 2\nmodel VR4K-LUX22\nmodelname VR4K-LUX22\nparticipate 1 3 200\n"
                    "nodestatus 3 10\nerrorstatus 0x8001\ncycle 7 12 50 5 9 3\n"
                    "nodeinfo 5 0 0x41 0x80 9 50 3 100 0x80 10 20 30 40\n"
                    "history 0x0a01 2 261207102030\nsequence 11 22\nsend 253 99\nreceive 0 1 2 3\n");
    ASSERT_TRUE(unit.Loaded());
    const std::string device = unit.Device(0, 2000);
    // Builds a status command line with device, unit 2 and --json, expects exit 0 and returns the
    // parsed stdout.
    auto status = [&](std::vector<std::string> kind) {
        kind.insert(kind.begin(), "status");
        kind.insert(kind.end(), {"--device", device, "--unit", "2", "--json"});
        const CtlRun run = RunCtl(kind);
        EXPECT_EQ(run.status, 0) << run.err;
        return nlohmann::json::parse(run.out);
    };
    // The participating list is exactly the script's participate line, 1 3 200.
    EXPECT_EQ(status({"datalink"})["participating"], nlohmann::json::parse("[1,3,200]"));
    nlohmann::json network = status({"network"});
    EXPECT_EQ(network["nodes"][2]["participating"], true);
    EXPECT_EQ(network["nodes"][2]["upperLayerRunning"], true);
    EXPECT_EQ(network["nodes"][2]["areaAllocError"], false);
    EXPECT_EQ(status({"error"})["errorStatusWord"], 0x8001);
    nlohmann::json cycle = status({"cycle"});
    EXPECT_EQ(cycle["tokenNode"], 7);
    EXPECT_EQ(cycle["refreshMinimum"], 3);
    nlohmann::json node = status({"node", "5"});
    EXPECT_EQ(node["node"], 5);
    EXPECT_EQ(node["state1"], 0x41);
    EXPECT_EQ(node["area2Size"], 40);
    nlohmann::json history = status({"history"});
    EXPECT_EQ(history["stored"], 1);
    EXPECT_EQ(history["records"][0]["errorCode"], 0x0a01);
    EXPECT_EQ(history["records"][0]["detail"], 2);
    nlohmann::json sequence = status({"sequence"});
    EXPECT_EQ(sequence["sequenceVersion"], 11);
    EXPECT_EQ(sequence["nodes"][253]["send"], 99);
    EXPECT_EQ(sequence["nodes"][0]["receiveOneToOne"], 3);

    // Clearing asks first; not confirmed, the history read is printed with the refusal beside it
    // in the one object. With --yes the unit's history is empty afterwards.
    auto stored = [&unit] {
        // Reads the history count inside unit.Change, which is how the test reaches the
        // simulator's state.
        size_t n = 0;
        unit.Change([&n](CUnitSimulator& u) { n = u.HistoryCount(); });
        return n;
    };
    CtlRun declined = RunCtl({"status", "history", "--clear", "--device", device, "--unit", "2", "--json"});
    // Without --yes the clear is refused with exit 2, and the stored record is still there.
    EXPECT_EQ(declined.status, 2);
    EXPECT_EQ(stored(), 1u);
    const nlohmann::json j = nlohmann::json::parse(declined.out);
    EXPECT_EQ(j["stored"], 1);
    // The refusal is reported as the clear-history question's message id.
    EXPECT_EQ(j["error"]["id"], Msg::kClearHistoryQuestion);
    CtlRun cleared = RunCtl({"status", "history", "--clear", "--yes", "--device", device, "--unit", "2"});
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    EXPECT_EQ(stored(), 0u);
    // A node number of 255 is refused with exit 2.
    EXPECT_EQ(RunCtl({"status", "node", "255", "--device", device}).status, 2);
}

// The status records come from the PLC's CPU, which answers whatever the unit number: a unit
// number with no network unit behind it must read as no unit (33007, exit 4), never as an
// empty, healthy network.
TEST(StatusCommand, AUnitNumberWithNoUnitBehindItIsNoUnitInEveryStatusReadAndInWatch) {
    UdpSimUnit unit("unit 2\nparticipate 1 3\nerrorstatus 0x8001\n");
    ASSERT_TRUE(unit.Loaded());
    const std::string device = unit.Device(0, 2000);
    for (std::vector<std::string> kind :
         {std::vector<std::string>{"datalink"}, {"network"}, {"error"}, {"cycle"}, {"history"}, {"sequence"}, {"node", "5"}}) {
        kind.insert(kind.begin(), "status");
        kind.insert(kind.end(), {"--device", device, "--unit", "3", "--json"});
        const CtlRun run = RunCtl(kind);
        // Exit 4 and an object holding only the error show that no status values are printed for
        // the missing unit.
        EXPECT_EQ(run.status, 4) << kind[1] << ": " << run.out;
        const nlohmann::json j = nlohmann::json::parse(run.out);
        EXPECT_EQ(j["error"]["id"], 33007) << kind[1];
        EXPECT_EQ(j["error"]["code"], "0x0202") << kind[1];
        EXPECT_EQ(j.size(), 1u) << kind[1] << ": nothing read is shown: " << run.out;
        // Dropping --json repeats the read in text form: stdout stays empty and the message goes
        // to stderr.
        kind.pop_back();
        const CtlRun text = RunCtl(kind);
        EXPECT_EQ(text.status, 4) << kind[1];
        EXPECT_EQ(text.out, "") << kind[1];
        EXPECT_NE(text.err.find(MessageText(33007)), std::string::npos) << kind[1] << ": " << text.err;
    }
    // At its own number the same unit reads, and its status is what it holds.
    const CtlRun right = RunCtl({"status", "datalink", "--device", device, "--unit", "2"});
    EXPECT_EQ(right.status, 0) << right.err;
    // The same simulator answers normally at unit 2, listing the participants from its script.
    EXPECT_EQ(right.out, "Nodes in the data link: 1 3\n");

    const CtlRun watch = RunCtl({"watch", "--device", device, "--unit", "3", "--count", "1", "--interval", "100"});
    // Watch reports the failed unit read and prints no datalink or error-bit lines for that cycle.
    EXPECT_NE(watch.out.find(" unit read: failed: " + MessageText(33007)), std::string::npos) << watch.out;
    EXPECT_EQ(watch.out.find(" datalink "), std::string::npos) << watch.out;
    EXPECT_EQ(watch.out.find(" error-bit "), std::string::npos) << watch.out;
}
