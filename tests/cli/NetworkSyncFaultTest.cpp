/*
 * Checks that a sync of the example network either leaves every settings file as it was or is
 * finished by the next network command when writing fails or the run stops part-way. Each test
 * builds a fresh NetworkFolder and calls BreakTables on it. It then forces a failure: a folder
 * blocking a temporary name, renames that fail from a set count on, or CKilledAt stopping
 * SyncThrough at a chosen call. Results are judged by comparing whole-folder snapshots with the
 * state before the sync and with an unbroken sync's result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/FileSystemOps.h"
#include "network/NetworkPlan.h"
#include "network/NetworkSync.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/InterruptedSync.h"
#include "tests/support/NetworkTestFiles.h"

namespace {

// Stale tables in nodes 1, 3 and 4 of the example: a sync rewrites those three files.
void BreakTables(NetworkFolder& net) {
    net.Change("press.lsm", [](SettingsImage& pc) { pc.entries[0].area1Size = 8; });
    net.Change("welder.lsm", [](SettingsImage& pc) { pc.entries[1].area2Size = 50; });
    net.Change("paint.lsm", [](SettingsImage& pc) { pc.entries[2].area1Offset = 40; });
}

// Matches the suffixes as substrings, so a temporary name counts wherever it appears in a file's
// name.
bool AnyTempLeft(const NetworkFolder& net) {
    for (const auto& [name, bytes] : net.Snapshot())
        if (name.find(".syncing") != std::string::npos || name.find(".saving") != std::string::npos) return true;
    return false;
}

// Real file-system calls; the renames from the n-th on fail.
class CRenameFails : public CFileSystemOps {
public:
    // With the default 0 every rename fails, because the count after increment is always at least
    // 1.
    int failFrom = 0;
    int renames = 0;
    // Counts every call and fails from the failFrom-th one on. For example, failFrom 4 lets calls
    // 1 to 3 reach the real rename and fails call 4 and every later call with EIO.
    int Rename(const char* from, const char* to) override {
        if (++renames >= failFrom) {
            errno = EIO;
            return -1;
        }
        return CFileSystemOps::Rename(from, to);
    }
};

TEST(NetworkSyncFaultTest, FailingToWriteOneFileLeavesEveryFileAsBefore) {
    NetworkFolder net;
    BreakTables(net);
    // The second file's temporary name is taken by a folder: its new bytes cannot be written.
    std::filesystem::create_directory(net.Path("welder.lsm.syncing"));
    const auto before = net.Snapshot();
    const CtlRun sync = RunCtl({"network", "sync", net.net});
    EXPECT_EQ(sync.status, 2);
    EXPECT_NE(sync.err.find("sync failed: cannot create " + std::filesystem::canonical(net.Path("welder.lsm")).string() +
                            ".syncing"),
              std::string::npos)
        << sync.err;
    // The plan lines are still printed, but the summary says nothing was written.
    EXPECT_NE(sync.err.find("every settings file is as it was before the sync\n"), std::string::npos);
    EXPECT_EQ(sync.out, "node 1: press.lsm: would change 1 row(s)\nnode 3: welder.lsm: would change 1 row(s)\n"
                        "node 4: paint.lsm: would change 1 row(s)\n3 file(s) would change; not written: the sync failed\n");
    // The whole folder must match the earlier snapshot, so no file was replaced and no temporary
    // file was left.
    EXPECT_EQ(net.Snapshot(), before);
}

TEST(NetworkSyncFaultTest, FailedRenameIsCompletedByTheNextCommand) {
    NetworkFolder net;
    BreakTables(net);
    CNetworkPlan plan;
    ASSERT_TRUE(plan.Load(net.net));
    CNetworkSync sync(plan);
    ASSERT_TRUE(sync.Prepare(false));
    ASSERT_EQ(sync.Changes().size(), 3u);
    std::map<std::string, std::string> after;
    // Maps each node's file name to the bytes the sync plans for it, for comparison after
    // recovery.
    for (const auto& c : sync.Changes()) after[plan.nodes[c.node].entry.file] = c.newBytes;

    CRenameFails ops;
    // The journal's two renames, press.lsm's; welder.lsm's fails.
    ops.failFrom = 4;
    EXPECT_FALSE(sync.Write(ops));
    EXPECT_EQ(sync.Error(), "cannot replace " + std::filesystem::canonical(net.Path("welder.lsm")).string() + ": " +
                                std::strerror(EIO) + "; the next network command completes the replacement");
    // Only press.lsm was replaced before the failure, and it already holds its planned bytes.
    EXPECT_EQ(sync.Changed(), std::vector<std::string>{net.Path("press.lsm")});
    EXPECT_EQ(net.Bytes("press.lsm"), after["press.lsm"]);

    // A plain check run must finish the interrupted replacement and report it on stderr.
    const CtlRun check = RunCtl({"network", "check", net.net});
    EXPECT_NE(check.err.find("linksmithctl: an unfinished sync of " + net.net +
                             " was completed: every file it names holds the synced settings\n"),
              std::string::npos)
        << check.err;
    EXPECT_FALSE(AnyTempLeft(net));
    // After completion every stale file holds the bytes planned before the failed write.
    for (const auto& [name, bytes] : after) EXPECT_EQ(net.Bytes(name), bytes) << name;
}

// Stopped at every step in turn, the sync is rolled back or completed by the next network command
// (which says which), and nothing of it is left but the backup of a completed one.
TEST(NetworkSyncFaultTest, StoppedAtAnyStepTheNextCommandRollsBackOrCompletes) {
    std::map<std::string, std::string> synced;
    int steps = 0;
    {
        NetworkFolder whole("-whole");
        BreakTables(whole);
        // Stopping at call 0 lets the sync run to its end, and the calls it counts give the number
        // of steps to try.
        CKilledAt counting(0);
        ASSERT_TRUE(SyncThrough(whole.net, counting));
        steps = counting.calls;
        synced = whole.Snapshot();
    }
    // Guards against a step count too small to reach the journal and rename stages.
    ASSERT_GT(steps, 10);
    int rolledBack = 0, completed = 0;
    for (int at = 1; at <= steps; ++at) {
        NetworkFolder net("-" + std::to_string(at));
        BreakTables(net);
        const auto before = net.Snapshot();
        CKilledAt ops(at);
        // Stopping at the at-th call must abort the sync by throwing Killed.
        EXPECT_THROW(SyncThrough(net.net, ops), Killed);
        // Every other time from the network's folder, the network file named without one.
        const bool bare = at % 2 == 1;
        const std::string named = bare ? "line1.toml" : net.net;
        const std::filesystem::path started = std::filesystem::current_path();
        if (bare) std::filesystem::current_path(net.dir);
        const CtlRun check = RunCtl({"network", "check", named});
        // Restores the working directory before any check, so the next iteration starts from the
        // same place.
        std::filesystem::current_path(started);
        const auto now = net.Snapshot();
        // An unchanged folder means the sync was rolled back. The check may also print nothing if
        // the sync stopped before leaving anything to recover.
        if (now == before) {
            ++rolledBack;
            if (!check.err.empty()) {
                EXPECT_EQ(check.err, "linksmithctl: an unfinished sync of " + named +
                                         " was rolled back: every settings file is as it was before it\n");
            }
        } else {
            ++completed;
            // Only settings files are compared byte for byte, since the network file's backup is
            // expected to differ.
            for (const auto& [name, bytes] : synced) {
                if (name.find(".lsm") != std::string::npos) {
                    EXPECT_EQ(now.at(name), bytes) << "step " << at << ": " << name;
                }
            }
            EXPECT_TRUE(now.count("line1.toml.sync-backup")) << "step " << at;
            // The same file count as the unbroken sync means nothing extra was left behind.
            EXPECT_EQ(now.size(), synced.size()) << "step " << at;
            if (!check.err.empty()) {
                EXPECT_EQ(check.err, "linksmithctl: an unfinished sync of " + named +
                                         " was completed: every file it names holds the synced settings\n");
            }
        }
        EXPECT_FALSE(AnyTempLeft(net)) << "step " << at;
        EXPECT_FALSE(now.count("line1.toml.sync-journal")) << "step " << at;
    }
    // Both outcomes must occur over the steps, so each recovery path is exercised.
    EXPECT_GT(rolledBack, 0);
    EXPECT_GT(completed, 0);
}

}  // namespace
