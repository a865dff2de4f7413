/*
 * Checks the diff command. A file compared with itself reports 0 difference(s) and exits with 0. A
 * copy with one field changed, loaded and rewritten through CSettingsFile, gives exactly one row
 * and exits with 1. A missing file gives 2.
 */
#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "model/Prompter.h"
#include "model/SettingsFile.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"

TEST(DiffCommand, SameFileMatchesAndOneChangeIsOneRow) {
    const std::string plant = LINKSMITH_EXAMPLES_DIR "/plant-line1.lsm";
    CtlRun same = RunCtl({"diff", plant, plant});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("0 difference(s)"), std::string::npos) << same.out;

    CUnitSettings record;
    RecordingPrompter prompter;
    CSettingsFile file(record, prompter);
    ASSERT_TRUE(file.Load(plant, false));
    record.pc.localArea1Start = static_cast<uint16_t>(record.pc.localArea1Start + 1);
    const std::string changed = TestPath("changed.lsm");
    ASSERT_TRUE(file.WriteFile(changed));
    CtlRun one = RunCtl({"diff", changed, plant, "--json"});
    ASSERT_EQ(one.status, 1) << one.err;
    nlohmann::json j = nlohmann::json::parse(one.out);
    ASSERT_EQ(j["differences"], 1);
    // The single row must carry the id that diff gives to localArea1Start.
    EXPECT_EQ(j["rows"][0]["id"], 32874);

    EXPECT_EQ(RunCtl({"diff", plant, TestPath("missing.lsm")}).status, 2);
}

