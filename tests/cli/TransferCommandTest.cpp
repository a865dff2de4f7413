#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "model/FileIo.h"
#include "platform/Folders.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "model/SettingsFile.h"
#include "sim/SimServer.h"
#include "sim/UnitSimulatorAdapter.h"
#include "tests/support/LoopbackSim.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"

namespace {
// read, write and verify against a simulated unit (unit number 2) served over loopback UDP.
class TransferCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Set up before the server thread starts; afterwards only through Change().
        auto adapter = std::make_unique<CUnitSimulatorAdapter>();
        adapter->Unit().SetModelName("VR4K-LUX22");
        adapter->Unit().SetUnitNumber(2);
        sim.AddPlc(0, 0, std::move(adapter));
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
    }
    void TearDown() override { server.Stop(); }
    std::string Device() const { return "[NET]" + server.Endpoint(); }
    int Run(std::vector<std::string> args, std::istream* answers = nullptr) {
        CtlRun run = RunCtl(std::move(args), answers);
        out = run.out;
        err = run.err;
        return run.status;
    }
    // The example plant file without its comment (the unit keeps none), by the given method.
    std::string PlantFile(int method) {
        CUnitSettings record;
        RecordingPrompter prompter;
        CSettingsFile file(record, prompter);
        EXPECT_TRUE(file.ReadFile(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm", false));
        record.comment.clear();
        record.pc.mappingTableMethod = static_cast<uint16_t>(method);
        record.pc.systemFlags = CUnitSettings::ComposeSystemFlags(record.pc.systemFlags, record.pc);
        std::string path = (dir / ("plant-" + std::to_string(method) + ".lsm")).string();
        EXPECT_TRUE(file.WriteFile(path));
        return path;
    }

    // The lines of a settings file as written: CR LF ends.
    static std::vector<std::string> Lines(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        std::vector<std::string> lines;
        for (size_t at = 0; at < bytes.size();) {
            size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    static const std::string* LineWithKey(const std::vector<std::string>& lines, const std::string& key) {
        for (const std::string& l : lines)
            if (l.rfind("," + key + ",", 0) == 0) return &l;
        return nullptr;
    }

    // The simulated unit, changed or looked at under the server's lock: the server thread may be
    // answering a datagram at the same time.
    void Change(const std::function<void(CUnitSimulator&)>& change) {
        ASSERT_TRUE(sim.WithUnit(0, 0, [&](ISimUnit& u) { change(static_cast<CUnitSimulatorAdapter&>(u).Unit()); }));
    }
    // The one JSON object a failure prints on stdout: {"error": {...}}.
    nlohmann::json Error() const {
        nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
        return j.is_object() && j.contains("error") ? j["error"] : nlohmann::json();
    }

    CSimServer sim;
    LoopbackSim server{sim};
    const std::filesystem::path dir = TestFolder();
    std::string out;
    std::string err;
};
}  // namespace

TEST_F(TransferCommand, AFreshUnitsParametersGoBackAndVerifyUnchanged) {
    // Taking a unit's parameters and putting them back must work before anyone has written it.
    const std::string taken = (dir / "fresh.lsm").string();
    ASSERT_EQ(Run({"read", taken, "--device", Device(), "--unit", "2"}), 0) << err;
    ASSERT_EQ(Run({"verify", taken, "--device", Device()}), 0) << out << err;
    ASSERT_EQ(Run({"write", taken, "--device", Device(), "--yes"}), 0) << err;
    EXPECT_EQ(Run({"verify", taken, "--device", Device()}), 0) << out << err;
    // Another file differs from what the unit holds: exit 1, one line a difference and the count.
    EXPECT_EQ(Run({"verify", PlantFile(1), "--device", Device()}), 1) << err;
    EXPECT_NE(out.find(" difference(s)\n"), std::string::npos) << out;
    EXPECT_EQ(err, "");
}

TEST_F(TransferCommand, ReadWritesTheWrittenFileByteForByteButForTheConnectionAndUnitAreaLines) {
    // By either method, what was written verifies unchanged and reads back as the same file, line
    // for line (the records, the method, the unit number, every value). What may differ, and why:
    // TargetPLC names the connection the read used (the written file names none). The node name:
    // a file carries no enable flags, so the write sends the unit area values of unchecked items
    // (all-zero name, watchdog 50, interval 1, wait 0) and the read gets those back; the plant
    // file's watchdog, interval and wait are those values already.
    for (int method : {0, 1}) {
        const std::string in = PlantFile(method);
        ASSERT_EQ(Run({"write", in, "--device", Device(), "--yes"}), 0) << err;
        ASSERT_EQ(Run({"verify", in, "--device", Device()}), 0) << out << err;
        const std::string back = (dir / "back.lsm").string();
        ASSERT_EQ(Run({"read", back, "--device", Device(), "--unit", "2"}), 0) << err;
        const std::vector<std::string> a = Lines(in), b = Lines(back);
        ASSERT_EQ(a.size(), b.size()) << method;
        std::vector<std::string> differing;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) differing.push_back(a[i].substr(0, a[i].find(',', 1) + 1));
        EXPECT_EQ(differing, (std::vector<std::string>{",TargetPLC,", ",Node name,"})) << method;
        ASSERT_NE(LineWithKey(b, "TargetPLC"), nullptr);
        EXPECT_EQ(*LineWithKey(b, "TargetPLC"), ",TargetPLC,0,\"" + Device() + "\"");
        EXPECT_EQ(*LineWithKey(b, "Node name"), ",Node name,,");
        EXPECT_EQ(*LineWithKey(b, "RelayPLC"), ",RelayPLC,");
    }
}

TEST_F(TransferCommand, ReadNamesTheConnectionItUsedNotAGatewayTheProfileRemembers) {
    // An earlier command through a gateway leaves that gateway in the tool's profile.
    const std::string gateway = "[DEV]DEV:VR3K;CPU:GW;[NET]" + server.Endpoint();
    const std::string routed = "[DEV]DEV:VR4H;CPU:MPU90;[NET]TMO:2000;[ADDRESS]DNA:0;DA1:0;";
    const std::string viaGateway = (dir / "via-gateway.lsm").string();
    ASSERT_EQ(Run({"read", viaGateway, "--device", routed, "--gateway", gateway, "--unit", "2"}), 0) << err;
    std::string profile;
    ASSERT_TRUE(ReadWholeFile(UserConfigFolder() + "/LinkSmith/linksmithctl.ini", profile));
    ASSERT_NE(profile.find("CPU:GW"), std::string::npos) << "the profile keeps the gateway:\n" << profile;
    // That read names the gateway it went through, and the routed target.
    const std::vector<std::string> routedLines = Lines(viaGateway);
    EXPECT_EQ(*LineWithKey(routedLines, "RelayPLC"), ",RelayPLC,\"" + gateway + "\"");
    const std::string* target = LineWithKey(routedLines, "TargetPLC");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->rfind(",TargetPLC,1,\"", 0), 0u) << *target;
    EXPECT_NE(target->find("GATE:Gateway"), std::string::npos) << *target;

    // A direct read afterwards: the file names the direct connection only.
    const std::string direct = (dir / "direct.lsm").string();
    ASSERT_EQ(Run({"read", direct, "--device", Device(), "--unit", "2"}), 0) << err;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(direct, bytes));
    EXPECT_EQ(bytes.find("CPU:GW"), std::string::npos) << bytes;
    const std::vector<std::string> lines = Lines(direct);
    EXPECT_EQ(*LineWithKey(lines, "RelayPLC"), ",RelayPLC,");
    EXPECT_EQ(*LineWithKey(lines, "TargetPLC"), ",TargetPLC,0,\"" + Device() + "\"");
    // Loaded again, the file gives a direct connection (a relay string would switch to the gateway).
    CUnitSettings record;
    RecordingPrompter prompter;
    CSettingsFile file(record, prompter);
    ASSERT_TRUE(file.ReadFile(direct, false));
    EXPECT_TRUE(record.relayPlc.empty());
    EXPECT_EQ(record.targetPlcNumber, 0u);
}

TEST_F(TransferCommand, WriteIsRefusedBeforeAnyCommand) {
    // A page check failure: node number 0 in a used row is refused by the mapping table checks.
    CUnitSettings record;
    RecordingPrompter prompter;
    CSettingsFile file(record, prompter);
    ASSERT_TRUE(file.ReadFile(LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm", false));
    record.pc.localArea1Type = record.pc.mapArea1Type;
    record.pc.localArea1Start = record.pc.mapArea1Start;
    const std::string bad = (dir / "overlap.lsm").string();
    ASSERT_TRUE(file.WriteFile(bad));
    EXPECT_EQ(Run({"write", bad, "--device", Device(), "--yes", "--json"}), 2);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(sim.Count().requests, 0u) << err;
    EXPECT_GE(Error()["id"], 33034) << out;
    EXPECT_LE(Error()["id"], 33037) << out;
    EXPECT_FALSE(Error().contains("code")) << "no end code was involved";

    // Without --yes and without a terminal: the question, then a refusal, and nothing sent.
    const std::string good = PlantFile(1);
    EXPECT_EQ(Run({"write", good, "--device", Device(), "--json"}), 2);
    EXPECT_NE(err.find(MessageText(32941)), std::string::npos) << err;
    EXPECT_EQ(Error()["text"], MessageText(32941));
    EXPECT_NE(err.find("give --yes"), std::string::npos) << err;
    EXPECT_EQ(sim.Count().requests, 0u);

    // A person saying no at the terminal, then yes.
    std::istringstream no("n\n");
    EXPECT_EQ(Run({"write", good, "--device", Device()}, &no), 2);
    EXPECT_EQ(sim.Count().requests, 0u);
    std::istringstream yes("y\n");
    EXPECT_EQ(Run({"write", good, "--device", Device()}, &yes), 0) << err;
    EXPECT_GT(sim.Count().requests, 0u);
}

TEST_F(TransferCommand, UnitFailuresExitWith4AndNameTheEndCode) {
    // A unit number the PLC has no unit at: the PLC answers 0x0202, and nothing is written.
    EXPECT_EQ(Run({"info", "--device", Device(), "--unit", "3", "--json"}), 4);
    EXPECT_EQ(err, "linksmithctl: " + MessageText(33007) + "\n");
    EXPECT_EQ(Error(), (nlohmann::json{{"id", 33007}, {"text", MessageText(33007)}, {"code", "0x0202"}}));
    std::vector<uint8_t> before;
    Change([&before](CUnitSimulator& u) { before = u.SettingsBlock(); });
    EXPECT_EQ(Run({"write", PlantFile(1), "--device", Device(), "--unit", "5", "--yes"}), 4);
    EXPECT_NE(err.find(MessageText(33007)), std::string::npos) << err;
    Change([&before](CUnitSimulator& u) { EXPECT_EQ(u.SettingsBlock(), before); });

    // A protected unit refuses the first write; no mapping table chunk was sent, so no word of one.
    Change([](CUnitSimulator& u) { u.SetProtected(true); });
    EXPECT_EQ(Run({"write", PlantFile(1), "--device", Device(), "--yes", "--json"}), 4);
    EXPECT_NE(err.find(MessageText(33008)), std::string::npos) << err;
    EXPECT_EQ(err.find("partial"), std::string::npos) << err;
    EXPECT_EQ(Error()["id"], 33008);
    EXPECT_EQ(Error()["code"], "0x2102");
}

TEST_F(TransferCommand, CommunicationFailuresExitWith3) {
    const std::string plant = PlantFile(1);
    SimFaults faults;
    faults.dropFraction = 1;
    sim.SetFaults(faults);
    EXPECT_EQ(Run({"verify", plant, "--device", Device(), "--timeout", "100", "--json"}), 3);
    EXPECT_EQ(err, "linksmithctl: " + MessageText(33069) + "\n");
    EXPECT_EQ(Error()["id"], 33069);
    EXPECT_EQ(Error()["code"], "0x8a1b");

    // A reply cut short: the middleware ends the exchange with its own code.
    faults = SimFaults();
    faults.truncateFraction = 1;
    sim.SetFaults(faults);
    EXPECT_EQ(Run({"read", (dir / "cut.lsm").string(), "--device", Device(), "--unit", "2", "--json"}), 3);
    EXPECT_EQ(Error()["id"], 32858);
    EXPECT_EQ(Error()["code"], "0x800a");
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.lsm"));

    // A reply that is whole but too short for its data, with the end code it came with.
    faults = SimFaults();
    faults.endCodes[0x0501] = 0x0001;
    sim.SetFaults(faults);
    EXPECT_EQ(Run({"info", "--device", Device(), "--unit", "2", "--json"}), 3);
    EXPECT_EQ(err, "linksmithctl: " + FormatMessage(Msg::kBadReply, {"0x0501"}) + "\n");
    EXPECT_EQ(Error()["code"], "0x0001");
}

TEST_F(TransferCommand, AChunkedWriteFailingPartWaySaysTheTableMayBePartial) {
    // FRAME 35 moves the six records' table in chunks of 25 bytes. Request 1 is the model check,
    // 2 the unit setting write, 3 the first chunk; the second chunk fails.
    const std::string device = "[NET]FRAME:35;" + Device().substr(5);
    SimFaults faults;
    faults.endCodeAt[4] = 0x1234;
    sim.SetFaults(faults);
    const std::string plant = PlantFile(1);
    EXPECT_EQ(Run({"write", plant, "--device", device, "--yes"}), 4);
    const std::string said = "linksmithctl: " + plant + ": " + FormatMessage(32858, {"0x1234"}) + "\n" +
                             "linksmithctl: the unit may now hold a partial mapping table; linksmithctl verify " +
                             plant + " shows what it holds\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(sim.Count().requests, 4u);
}

TEST_F(TransferCommand, FramesOf30To39BytesTransferBothWays) {
    const std::string plant = PlantFile(1);
    for (int frame : {30, 35, 39}) {
        const std::string device = "[NET]FRAME:" + std::to_string(frame) + ";" + Device().substr(5);
        ASSERT_EQ(Run({"write", plant, "--device", device, "--yes"}), 0) << frame << err;
        const std::string back = (dir / "small-frame.lsm").string();
        ASSERT_EQ(Run({"read", back, "--device", device, "--unit", "2"}), 0) << frame << err;
        EXPECT_EQ(Run({"verify", plant, "--device", device}), 0) << frame << out << err;
        CUnitSettings wrote, read;
        RecordingPrompter p;
        CSettingsFile fa(wrote, p), fb(read, p);
        ASSERT_TRUE(fa.ReadFile(plant, false));
        ASSERT_TRUE(fb.ReadFile(back, false));
        EXPECT_EQ(read.pc.entryCount, 6u) << frame;
        EXPECT_EQ(std::memcmp(&wrote.pc.entries, &read.pc.entries, sizeof read.pc.entries), 0) << frame;
    }
    // A frame with no room for the area header is refused before the table is asked for.
    EXPECT_EQ(Run({"read", (dir / "tiny.lsm").string(), "--device", "[NET]FRAME:29;" + Device().substr(5), "--unit",
                   "2"}),
              2);
    EXPECT_NE(err.find(MessageText(32859)), std::string::npos) << err;
}

