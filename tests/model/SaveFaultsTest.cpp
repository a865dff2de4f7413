/*
 * Drives CSettingsFile::Save through CFailingFileOps, so that each step of writing the file (open,
 * write, sync, close, rename) can fail in turn. SetUp saves a first copy, keeps its bytes, then
 * changes the record and sets saveState to 1, so a later save has new content to write. After any
 * failure the old bytes, a folder holding only unit.lsm, one kFileSaveError warning and saveState
 * 1 must all still hold. The parameterised test then saves again with the real file operations,
 * showing the failure left nothing behind that blocks the next save.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "model/FileIo.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "model/SettingsFile.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/PerTestFolder.h"

namespace fs = std::filesystem;

namespace {

// Dialog stub for Save. It never opens a file and always accepts the comment. It returns savePath
// as the chosen file and runs afterChoice just before returning, so a test can change the disk
// after the choice but before any write.
struct SaveDialogs : ISettingsFileDialogs {
    std::string savePath;
    std::function<void()> afterChoice;  // runs between the file choice and the write
    bool ChooseFileToOpen(bool, const std::string&, std::string&) override { return false; }
    bool ChooseFileToSave(const std::string&, std::string& path) override {
        path = savePath;
        if (afterChoice) afterChoice();
        return true;
    }
    bool EditComment(std::string&) override { return true; }
};

class SaveFaultsTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path path;
    CUnitSettings record;
    RecordingPrompter prompter;
    SaveDialogs dialogs;
    // Declared after record, prompter and dialogs because members are built in declaration order
    // and file takes references to them. The nullptr is the connection sink, which these tests do
    // not use.
    CSettingsFile file{record, prompter, nullptr, &dialogs};
    CFailingFileOps ops;
    std::string before;

    void SetUp() override {
        dir = TestPath("files");
        fs::create_directories(dir);
        path = dir / "unit.lsm";
        dialogs.savePath = path.string();
        // Save("") later asks the dialogs for a path, and they return this same path, so every
        // test replaces this first copy.
        ASSERT_TRUE(file.Save(path.string()));
        ASSERT_TRUE(ReadWholeFile(path.string(), before));
        // The document the user is trying to save differs from the file on disk.
        record.pc.tokenWatchdog = 99;
        // A failed save must leave saveState at 1, and a successful one sets it to 2, as the tests
        // below check.
        file.saveState = 1;
    }
    void TearDown() override {
        // A test may leave it unwritable; the test folder's removal needs it writable again.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code form turns a missing or unreadable folder into an empty list instead of
        // an exception, and that empty list then fails the comparisons.
        for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
        return names;
    }
    std::string Contents() const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path.string(), bytes));
        return bytes;
    }
    // What must hold after any failed save.
    void ExpectFailedSaveKeptEverything() {
        EXPECT_EQ(Contents(), before) << "the old file is intact byte for byte";
        EXPECT_EQ(Files(), std::vector<std::string>{"unit.lsm"}) << "no temporary file is left behind";
        ASSERT_EQ(prompter.shown.size(), 1u) << "reported exactly once";
        EXPECT_EQ(prompter.shown[0].id, Msg::kFileSaveError);
        EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Warning);
        EXPECT_EQ(file.saveState, 1) << "a failed save is not a saved document";
    }
};

// One failure case: name becomes the test's suffix, step is where CFailingFileOps fails, error is
// the errno it reports, and writeFailAfter is how many bytes it accepts before the write fails.
// With maxChunk 64, a writeFailAfter of 300 fails after several whole writes, in the middle of the
// file.
struct Fault {
    const char* name;
    CFailingFileOps::Step step;
    int error;
    size_t writeFailAfter;
};

class SaveFaultAtEachStepTest : public SaveFaultsTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(SaveFaultAtEachStepTest, OldFileStaysAndTheFailureIsReportedOnce) {
    const Fault& fault = GetParam();
    ops.failAt = fault.step;
    ops.failErrno = fault.error;
    ops.writeFailAfter = fault.writeFailAfter;
    ops.maxChunk = 64;  // several writes, so a failure can come in the middle of the file
    file.fileOps = &ops;
    EXPECT_FALSE(file.Save(""));
    ExpectFailedSaveKeptEverything();
    // When open fails there is no descriptor and no temporary file. So closing and removal are
    // only checked for the later steps, and each of those must close once and remove
    // "<path>.saving".
    if (fault.step != CFailingFileOps::kOpen) {
        EXPECT_EQ(ops.closes, 1) << "the temporary file's descriptor is closed";
        EXPECT_EQ(ops.removed, std::vector<std::string>{path.string() + ".saving"});
    }

    // Once the disk behaves again the same save goes through.
    prompter.shown.clear();
    // With fileOps null, Save goes back to the real file operations.
    file.fileOps = nullptr;
    EXPECT_TRUE(file.Save(""));
    EXPECT_TRUE(prompter.shown.empty());
    // The changed watchdog value 99 shows the second save wrote the new document, not the old
    // bytes.
    EXPECT_NE(Contents().find(",Token watchdog timer,99,"), std::string::npos);
    EXPECT_EQ(file.saveState, 2);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, SaveFaultAtEachStepTest,
    ::testing::Values(Fault{"CreateRefused", CFailingFileOps::kOpen, EACCES, 0},
                      Fault{"DiskFullAtOnce", CFailingFileOps::kWrite, ENOSPC, 0},
                      Fault{"DiskFullMidFile", CFailingFileOps::kWrite, ENOSPC, 300},
                      Fault{"WriteTakesNothing", CFailingFileOps::kWriteZero, 0, 0},
                      Fault{"SyncFails", CFailingFileOps::kSync, EIO, 0},
                      Fault{"CloseFails", CFailingFileOps::kClose, EIO, 0},
                      Fault{"RenameFails", CFailingFileOps::kRename, EXDEV, 0}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Writes every byte but the last and then reports ENOSPC. ops.written confirms how far the write
// got, and the old file must still be the one on disk.
TEST_F(SaveFaultsTest, DiskFullOneByteShortOfTheWholeFile) {
    ops.failAt = CFailingFileOps::kWrite;
    ops.failErrno = ENOSPC;
    ops.writeFailAfter = file.Serialize().size() - 1;
    file.fileOps = &ops;
    EXPECT_FALSE(file.Save(""));
    EXPECT_EQ(ops.written, file.Serialize().size() - 1);
    ExpectFailedSaveKeptEverything();
}

// Each write takes at most 7 bytes and interruptEveryOther is set. Even so, the file on disk must
// end up equal to Serialize(), so Save has to keep writing until every byte is out.
TEST_F(SaveFaultsTest, ShortAndInterruptedWritesStillWriteTheWholeFile) {
    ops.maxChunk = 7;
    ops.interruptEveryOther = true;
    file.fileOps = &ops;
    EXPECT_TRUE(file.Save(""));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(Contents(), file.Serialize());
    EXPECT_EQ(Files(), std::vector<std::string>{"unit.lsm"});
    EXPECT_EQ(file.saveState, 2);
}

// A failed save under a new name leaves neither fresh.lsm nor a temporary file, and the document
// keeps the name it already had.
TEST_F(SaveFaultsTest, FailedFirstSaveLeavesNoFileAtAll) {
    const fs::path fresh = dir / "fresh.lsm";
    dialogs.savePath = fresh.string();
    ops.failAt = CFailingFileOps::kWrite;
    ops.failErrno = ENOSPC;
    ops.writeFailAfter = 10;
    file.fileOps = &ops;
    EXPECT_FALSE(file.Save(""));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(Files(), std::vector<std::string>{"unit.lsm"});
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, Msg::kFileSaveError);
    EXPECT_EQ(file.currentFileName, "unit.lsm") << "the document keeps the name it had";
}

TEST_F(SaveFaultsTest, ReadOnlyDirectory) {
    // Read and execute only, so the folder can be listed but no file can be created in it. The
    // probe file checks whether the system enforces this; if the probe can be created, the test is
    // skipped.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::FILE* probe = std::fopen((dir / "probe").string().c_str(), "wb")) {
        std::fclose(probe);
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove(dir / "probe");
        GTEST_SKIP() << "the folder stays writable here (root, or a system without these permissions)";
    }
    EXPECT_FALSE(file.Save(""));
    fs::permissions(dir, fs::perms::owner_all);
    ExpectFailedSaveKeptEverything();
}

TEST_F(SaveFaultsTest, DirectoryRemovedBetweenChoosingAndWriting) {
    const fs::path gone = dir / "gone";
    fs::create_directories(gone);
    dialogs.savePath = (gone / "unit.lsm").string();
    // Deletes the chosen folder right after the dialog returns, so Save meets a path whose folder
    // no longer exists.
    dialogs.afterChoice = [&] { fs::remove_all(gone); };
    EXPECT_FALSE(file.Save(""));
    EXPECT_FALSE(fs::exists(gone)) << "the save does not bring the directory back";
    ExpectFailedSaveKeptEverything();
    EXPECT_EQ(file.currentFileName, "unit.lsm");
}

// The old file's owner read/write and group read permissions must carry over to the file that
// replaces it, even though the save goes through a separate file that is renamed over the old one.
TEST_F(SaveFaultsTest, ReplacedFileKeepsItsPermissions) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(file.Save(""));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_NE(Contents(), before);
}

}  // namespace
