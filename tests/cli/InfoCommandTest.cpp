#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include "model/Messages.h"
#include "sim/SimServer.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/LoopbackSim.h"
#include "tests/support/ScriptedUnit.h"

namespace {
// linksmithctl info against a simulator served over loopback UDP.
class InfoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        sim.AddPlc(0, 0, std::make_unique<CScriptedUnit>());
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
    }
    std::string Device() const { return "[NET]" + server.Endpoint(); }
    int Run(std::vector<std::string> args) {
        CtlRun run = RunCtl(std::move(args));
        out = run.out;
        err = run.err;
        return run.status;
    }

    CSimServer sim;
    LoopbackSim server{sim};
    std::string out;
    std::string err;
};
}  // namespace

TEST_F(InfoCommand, PrintsModelAndVersionOverUdp) {
    ASSERT_EQ(Run({"info", "--device", Device()}), 0) << err;
    EXPECT_NE(out.find("Unit model: VR4K-LUX22\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Software version: V1.0\n"), std::string::npos) << "one digit after the point";
    EXPECT_TRUE(err.empty()) << err;

    ASSERT_EQ(Run({"info", "--device", Device(), "--json", "--unit", "3"}), 0) << err;
    nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["unitModel"], "VR4K-LUX22");
    EXPECT_EQ(j["softwareVersion"], "V1.0");
    EXPECT_EQ(j["unitIpAddress"], "192.168.250.1");
    EXPECT_EQ(j["unitNumber"], 3);
}

TEST_F(InfoCommand, LogFramesWritesBothDatagramsAsHex) {
    ASSERT_EQ(Run({"info", "--device", Device(), "--unit", "2", "--log-frames"}), 0) << err;
    std::string e = err;
    // Request: magic, version 1, kind 1 ... unit 2, command 0x0501, no data.
    EXPECT_NE(e.find(" -> 4c 5a 01 01"), std::string::npos) << e;
    EXPECT_NE(e.find("00 02 00 00 00 00 05 01 00 00\n"), std::string::npos) << e;
    EXPECT_NE(e.find(" <- 4c 5a 01 02"), std::string::npos) << e;
}

TEST_F(InfoCommand, BadInputIsRefusedWithStatus2) {
    // With --json, the one object on stdout; the tool's own texts have no string id.
    EXPECT_EQ(Run({"info", "--device", "[NET]HOST:127.0.0.1", "--json"}), 2);
    EXPECT_EQ(err, "linksmithctl: malformed device string: [NET]HOST:127.0.0.1\n");
    EXPECT_EQ(nlohmann::json::parse(out),
              nlohmann::json::parse(R"({"error": {"id": 0, "text": "malformed device string: [NET]HOST:127.0.0.1"}})"));
    EXPECT_EQ(Run({"info", "--unit", "16", "--json"}), 2);
    EXPECT_EQ(nlohmann::json::parse(out)["error"]["id"], 0);
    EXPECT_EQ(Run({"info", "--unit", "16"}), 2);
    EXPECT_TRUE(out.empty());
    // A gateway that itself names a gateway would route in a circle: refused with one message
    // by every command that reaches a unit, before anything is sent.
    const std::string circular = "[NET]HOST:127.0.0.1;GATE:Gateway;";
    const std::string refusal = "linksmithctl: the gateway's device string names a gateway itself: " + circular + "\n";
    for (std::vector<std::string> command : {std::vector<std::string>{"info"}, {"status", "datalink"}, {"read", "out.lsm"}}) {
        command.insert(command.end(), {"--device", Device(), "--gateway", circular});
        EXPECT_EQ(Run(command), 2) << command[0];
        EXPECT_EQ(err, refusal) << command[0];
        EXPECT_TRUE(out.empty()) << command[0];
    }
    // A value the route cannot use is refused, never replaced by its default (a mistyped port
    // would reach whatever unit listens on the default one).
    const std::string here = "[NET]HOST:127.0.0.1;PORT:" + std::to_string(server.Port()) + ";";
    const std::pair<std::string, std::string> unusable[] = {
        {"[NET]HOST:127.0.0.1;PORT:abc;", "the device string has PORT \"abc\", not a number from 1 to 65535"},
        {"[NET]HOST:127.0.0.1;PORT:99999;", "the device string has PORT \"99999\", not a number from 1 to 65535"},
        {here + "TMO:soon;", "the device string has TMO \"soon\", not a number from 1 to 3600000"},
        {here + "[ADDRESS]DNA:0;DA1:300;", "the device string has DA1 \"300\", not a number from 0 to 255"},
        {here + "LINK:TCP;", "the device string names an unknown LINK \"TCP\""},
        {"[NET]HOST:;PORT:9600;", "the device string names an empty HOST"},
        {"[NET]HOST: ;PORT:9600;", "the device string names an empty HOST"},
        {here + "GATE:1;", "the device string routes through a gateway entry \"1\" that is not given"},
    };
    for (const auto& [device, why] : unusable) {
        EXPECT_EQ(Run({"status", "error", "--device", device, "--json"}), 2) << device;
        EXPECT_EQ(err, "linksmithctl: " + why + ": " + device + "\n");
        EXPECT_EQ(nlohmann::json::parse(out)["error"]["text"], why + ": " + device);
    }
    EXPECT_EQ(sim.Count().requests, 0u);
}

