/*
 * Runs the command-line tool through RunCtl and checks what a user can see: its stdout, stderr and
 * exit status, and the files it writes. Each case has its own scratch folder from the fixture, and
 * the example plant files come from a folder fixed at build time. The cases cover several things.
 * show --json must give one identical record for three file dialects. convert must always write
 * the .lsm dialect. The exit status must be 0, 1 or 2 for a clean, warned or failed run. Saving
 * must follow symbolic links. --simulate must answer each command that talks to a unit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "model/FileIo.h"
#include "model/Messages.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"

namespace {

// Folder of the example files, set by the LINKSMITH_EXAMPLES_DIR macro; each example path below is
// this folder with a '/'-prefixed name appended.
const std::string kExamples = LINKSMITH_EXAMPLES_DIR;

class CliTest : public ::testing::Test {
protected:
    // gtest builds a fresh fixture object per test, so TestFolder() is taken once per test case;
    // Write and every output path below live in it.
    const std::filesystem::path dir = TestFolder();
    // Writes the bytes in binary mode, so "\r\n" stays as given, and returns the full path. The
    // temporary ofstream is closed at the end of the statement, so a following RunCtl sees the
    // whole file. A failed write is not reported.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(CliTest, ShowJsonIsTheSameRecordForEveryDialect) {
    // The English .lsm is the reference, and its JSON text is compared byte for byte with the
    // other dialects, so key order and formatting are checked too.
    CtlRun english = RunCtl({"show", "--json", kExamples + "/plant-line1.lsm"});
    ASSERT_EQ(english.status, 0) << english.err;
    EXPECT_EQ(english.err, "");
    auto j = nlohmann::json::parse(english.out);
    EXPECT_EQ(j["nodeName"], "第1ライン");
    EXPECT_EQ(j["unitNumber"], 2);
    // Six entries are required before entries[2], the third entry, is read, so the index is in
    // range.
    ASSERT_EQ(j["entries"].size(), 6u);
    EXPECT_EQ(j["entries"][2]["nodeNumber"], 4);
    EXPECT_EQ(j["entries"][2]["receiveDataOrder"], 1);
    EXPECT_EQ(j["mapArea2Type"], "DM");

    // A Japanese-labelled .lsm and the old CSV format must parse to the same record, so their
    // output must equal the English text exactly.
    for (const char* other : {"/plant-line1-japanese.lsm", "/plant-line1-old.csv"}) {
        CtlRun run = RunCtl({"show", "--json", kExamples + other});
        EXPECT_EQ(run.status, 0) << other << run.err;
        EXPECT_EQ(run.out, english.out) << other;
    }
}

TEST_F(CliTest, ConvertWritesTheLsmDialect) {
    std::string original;
    ASSERT_TRUE(ReadWholeFile(kExamples + "/plant-line1.lsm", original));
    // All three inputs, the English .lsm included, must reproduce the example file byte for byte,
    // so convert is also a faithful round trip for its own dialect.
    for (const char* in : {"/plant-line1-japanese.lsm", "/plant-line1-old.csv", "/plant-line1.lsm"}) {
        // The same out.lsm is overwritten on each pass, so each check reads what that pass wrote.
        std::string out = (dir / "out.lsm").string();
        CtlRun run = RunCtl({"convert", kExamples + in, out});
        EXPECT_EQ(run.status, 0) << in << run.err;
        std::string written;
        ASSERT_TRUE(ReadWholeFile(out, written));
        EXPECT_EQ(written, original) << in;
    }
}

TEST_F(CliTest, ExitStatusTellsCleanWarnedAndFailed) {
    // A watchdog timer value of 999 that the loader does not keep. show still prints
    // tokenWatchdog: 50 and exits with 1, with exactly one warning line on stderr that names the
    // file.
    std::string bad = Write("bad.lsm", "Type,X,\r\nUnit area setting,,\r\n,Token watchdog timer,999,\r\n");
    CtlRun warned = RunCtl({"show", bad});
    EXPECT_EQ(warned.status, 1);
    EXPECT_NE(warned.out.find("tokenWatchdog: 50"), std::string::npos);
    EXPECT_EQ(std::count(warned.err.begin(), warned.err.end(), '\n'), 1) << warned.err;
    EXPECT_NE(warned.err.find("bad.lsm"), std::string::npos);

    // Converting the warned file also exits with 1 but still writes the output, and that output
    // then shows with 0, so the corrected value is what was saved.
    CtlRun converted = RunCtl({"convert", bad, (dir / "fixed.lsm").string()});
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "fixed.lsm"));
    EXPECT_EQ(RunCtl({"show", (dir / "fixed.lsm").string()}).status, 0);

    // A missing file is status 2, with nothing on stdout and one line on stderr. With --json the
    // error goes to stdout as an object with the message id and its text.
    CtlRun missing = RunCtl({"show", (dir / "none.lsm").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    CtlRun missingJson = RunCtl({"show", "--json", (dir / "none.lsm").string()});
    EXPECT_EQ(missingJson.status, 2);
    EXPECT_EQ(nlohmann::json::parse(missingJson.out),
              (nlohmann::json{{"error", {{"id", Msg::kFileNotFound}, {"text", MessageText(Msg::kFileNotFound)}}}}));

    // The output folder does not exist, so the write fails: status 2, not the 1 of a warning.
    CtlRun unwritable = RunCtl({"convert", bad, (dir / "no-such-dir" / "x.lsm").string()});
    EXPECT_EQ(unwritable.status, 2);

    // A command with no file and an unknown command are both status 2.
    EXPECT_EQ(RunCtl({"show"}).status, 2);
    EXPECT_EQ(RunCtl({"frobnicate"}).status, 2);
}

TEST_F(CliTest, SavingThroughASymbolicLinkWritesItsFileAndKeepsTheLink) {
    namespace fs = std::filesystem;
    // A relative link in another folder, to a file that is only readable by its owner and group.
    fs::create_directories(dir / "kept");
    // The target file is given the bits rw-r-----, and the save must keep them and replace its
    // content in place.
    const fs::path real = dir / "kept" / "unit.lsm";
    Write("kept/unit.lsm", "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directories(dir / "links");
    const fs::path link = dir / "links" / "unit.lsm";
    // A relative link target, resolved from the links folder; the link text itself must be the
    // same after the save.
    fs::create_symlink("../kept/unit.lsm", link);
    ASSERT_EQ(RunCtl({"convert", kExamples + "/plant-line1.lsm", link.string()}).status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../kept/unit.lsm");
    std::string original, written;
    ASSERT_TRUE(ReadWholeFile(kExamples + "/plant-line1.lsm", original));
    ASSERT_TRUE(ReadWholeFile(real.string(), written));
    EXPECT_EQ(written, original);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Exactly one entry must remain in kept, so no temporary file of the save is left beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "kept"), fs::directory_iterator()), 1) << "no file left over";

    // A link to a file not there yet creates that file; a loop of links is refused.
    fs::create_symlink("../kept/new.lsm", dir / "links" / "new.lsm");
    // A dangling link: the save creates the file the link points to.
    ASSERT_EQ(RunCtl({"convert", kExamples + "/plant-line1.lsm", (dir / "links" / "new.lsm").string()}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(dir / "kept" / "new.lsm"));
    // a.lsm and b.lsm point at each other, so resolving never ends; the save must fail with 2 and
    // leave a.lsm a link.
    fs::create_symlink("b.lsm", dir / "links" / "a.lsm");
    fs::create_symlink("a.lsm", dir / "links" / "b.lsm");
    EXPECT_EQ(RunCtl({"convert", kExamples + "/plant-line1.lsm", (dir / "links" / "a.lsm").string()}).status, 2);
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "a.lsm"));
}

// --simulate: every command that talks to a unit answers from the simulator in the process.
TEST_F(CliTest, SimulateAnswersEveryCommandThatTalksToAUnit) {
    // No real unit is involved, so the only check on the answer is a non-empty unitModel.
    const CtlRun info = RunCtl({"info", "--simulate", "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_FALSE(nlohmann::json::parse(info.out)["unitModel"].get<std::string>().empty());
    const std::string back = (dir / "sim.lsm").string();
    // read writes the simulated unit's settings to a file.
    EXPECT_EQ(RunCtl({"read", back, "--simulate"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(back));
    // Each kind becomes "status KIND [ARG] --simulate"; node takes node number 1 as its argument.
    for (std::vector<std::string> kind : {std::vector<std::string>{"datalink"}, {"network"}, {"error"}, {"history"},
                                          {"sequence"}, {"cycle"}, {"node", "1"}}) {
        kind.insert(kind.begin(), "status");
        kind.push_back("--simulate");
        const CtlRun status = RunCtl(kind);
        EXPECT_EQ(status.status, 0) << kind[1] << status.err;
    }
    // A fresh simulated unit holds other parameters than the plant file: a row per difference.
    const CtlRun verify = RunCtl({"verify", "--simulate", "--json", kExamples + "/plant-line1.lsm"});
    // verify exits with 1 when differences exist, and the number of rows must equal the reported
    // count of differences.
    ASSERT_EQ(verify.status, 1) << verify.err;
    const nlohmann::json j = nlohmann::json::parse(verify.out);
    EXPECT_GT(j["differences"].get<int>(), 0);
    EXPECT_EQ(j["rows"].size(), j["differences"].get<size_t>());
}

}  // namespace
