/*
 * Runs the validate command of linksmithctl on settings files built from one fixed record and
 * checks its exit status, stdout, stderr and JSON. SetUp fills a record that passes every check,
 * each test changes one or two of its fields, Save writes it into the test's own folder, and
 * Validate runs the command on it. The tests expect status 0 with no output for a clean file, 1
 * for a finding or for a file that needed defaults, and 2 for a file that cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "model/AreaType.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "model/SettingsFile.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"

namespace {

// Puts the subcommand first, so each test passes only the command's own arguments and reads
// status, out and err from the returned CtlRun.
CtlRun Validate(std::vector<std::string> args) {
    args.insert(args.begin(), "validate");
    return RunCtl(std::move(args));
}

class ValidateCommandTest : public ::testing::Test {
protected:
    // Record i gets node i + 1, with its CIO offset stepping by 16 and its DM offset by 100.
    // Record 2 therefore starts at CIO 1016, the value the overlap test reuses.
    void SetUp() override {
        // Three nodes mapped into CIO 1000.. and DM 2000.., the local node in CIO 3000 and DM 5000.
        CUnitSettings& r = record;
        r.pc.mapArea1Type = AreaType::CIO;
        r.pc.mapArea1Start = 1000;
        r.pc.mapArea2Type = AreaType::DM;
        r.pc.mapArea2Start = 2000;
        r.pc.entryCount = 3;
        for (int i = 0; i < 3; ++i)
            r.pc.entries[i] = {static_cast<uint16_t>(i + 1), 0, 16, static_cast<uint16_t>(16 * i), 100,
                               static_cast<uint16_t>(100 * i)};
        r.pc.localArea1Type = AreaType::CIO;
        r.pc.localArea1Start = 3000;
        r.pc.localArea1Size = 16;
        r.pc.localArea1ComStart = 48;
        r.pc.localArea2Type = AreaType::DM;
        r.pc.localArea2Start = 5000;
        r.pc.localArea2Size = 100;
        r.pc.localArea2ComStart = 300;
    }
    // Writes the record as it stands when called, so a test must change fields first. Each call
    // writes a new file under its own name in the test's folder.
    std::string Save(const char* name) {
        RecordingPrompter prompter;
        CSettingsFile file(record, prompter);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(file.WriteFile(path));
        return path;
    }
    const std::filesystem::path dir = TestFolder();
    CUnitSettings record;
};

TEST_F(ValidateCommandTest, CleanFilePrintsNothing) {
    const CtlRun run = Validate({Save("clean.lsm")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(ValidateCommandTest, LocalAreaOverlappingARecordIsReported) {
    // The plain run prints the one finding as a formatted line on stdout, not on stderr.
    record.pc.localArea1Start = 1016;  // the second record's channels
    const std::string path = Save("overlap.lsm");
    const CtlRun run = Validate({path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, FormatMessage(33034, {"2"}) + "\n");
    // The overlap names a record of the mapping table: that is the page to go to.
    const auto j = nlohmann::json::parse(Validate({"--json", path}).out);
    EXPECT_EQ(j["id"], 33034);
    EXPECT_EQ(j["page"], "mapping");
}

TEST_F(ValidateCommandTest, ARuleThatFocusesNoFieldStillNamesItsPage) {
    // The two local areas in one memory area overlapping each other: a local node rule.
    record.pc.localArea2Type = AreaType::CIO;
    // Local area 2 now covers CIO 3008..3023 and local area 1 covers 3000..3015, so the two
    // overlap by 8 channels.
    record.pc.localArea2Start = 3008;
    record.pc.localArea2Size = 16;
    const CtlRun run = Validate({"--json", Save("local.lsm")});
    EXPECT_EQ(run.status, 1) << run.err;
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["id"], 33065);
    EXPECT_EQ(j["page"], "localNode");
    EXPECT_TRUE(j["field"].is_null());
}

TEST_F(ValidateCommandTest, JsonNamesTheIdAndTheField) {
    // Index 2 is reported as row[3]: the field path counts rows from 1.
    record.pc.entries[2].nodeNumber = 1;  // the first record's node again
    const CtlRun run = Validate({"--json", Save("duplicate.lsm")});
    EXPECT_EQ(run.status, 1) << run.err;
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["id"], 32929);
    EXPECT_EQ(j["page"], "mapping");
    EXPECT_EQ(j["field"], "mapping.row[3].nodeNumber");
    EXPECT_EQ(j["message"], MessageText(32929));
}

TEST_F(ValidateCommandTest, FileThatNeededDefaultsIsNotClean) {
    record.pc.entries[2].area2Offset = 8150;  // the reader puts the default in and warns
    const CtlRun run = Validate({Save("offset.lsm")});
    // Status 1 even though stdout is empty: the warning the reader gave on stderr counts as a
    // finding.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
}

TEST_F(ValidateCommandTest, FirstPageInOrderWins) {
    record.pc.localArea2ComStart = 8190;           // local node rule 6
    record.pc.entries[0].area1Offset = 600;        // mapping rule 5e
    // Both fields are out of range, but only the localNode finding is printed, showing that its
    // page is checked before the mapping page.
    const CtlRun run = Validate({"--json", Save("two.lsm")});
    EXPECT_EQ(run.status, 1);
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["id"], 32835);
    EXPECT_EQ(j["field"], "localNode.localArea2ComStart");
    EXPECT_EQ(j["page"], "localNode");
}

TEST_F(ValidateCommandTest, UnreadableFileIsStatusTwo) {
    // The file is never written, so the read fails before any check runs.
    const CtlRun run = Validate({(dir / "missing.lsm").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
}

}  // namespace
