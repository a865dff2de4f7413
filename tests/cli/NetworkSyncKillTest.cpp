// network sync killed (SIGKILL) part-way, at random moments and just after each of its files
// appears: the next network command finds every settings file old or every one new, and nothing
// of the sync left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sys/stat.h>

#include "model/AreaType.h"
#include "model/Prompter.h"
#include "model/SettingsFile.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"

namespace {
namespace fs = std::filesystem;

constexpr int kNodes = 120;

// 120 nodes, each sending four words of area 1, and every mapping table empty: a sync rewrites
// every file.
std::map<std::string, std::string> StaleNetwork(const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream toml(dir / "big.toml", std::ios::binary);
    toml << "name = \"big\"\n";
    std::map<std::string, std::string> files;
    for (int number = 1; number <= kNodes; ++number) {
        CUnitSettings record;
        SettingsImage& pc = record.pc;
        pc.mappingTableMethod = 1;
        pc.localArea1Type = AreaType::CIO;
        pc.localArea1Start = 1000;
        pc.localArea1Size = 4;
        pc.localArea1ComStart = static_cast<uint16_t>(4 * (number - 1));
        pc.mapArea1Type = AreaType::CIO;
        pc.mapArea1Start = 2000;
        RecordingPrompter prompter;
        CSettingsFile file(record, prompter);
        const std::string name = "node" + std::to_string(number) + ".lsm";
        EXPECT_TRUE(file.WriteFile((dir / name).string()));
        ReadWholeFile((dir / name).string(), files[name]);
        toml << "[[node]]\nnumber = " << number << "\nfile = \"" << name << "\"\n";
    }
    return files;
}

// Puts the old files back over whatever a sync left, without the sync's backup.
void Reset(const fs::path& dir, const std::map<std::string, std::string>& old) {
    fs::remove_all(dir / "big.toml.sync-backup");
    for (const auto& [name, bytes] : old) std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// A file replaced by a rename has another inode.
ino_t Inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(NetworkSyncKill, KilledAnywhereTheNextCommandFindsEveryFileOldOrEveryFileNew) {
    const fs::path dir = TestPath("big");
    const std::string net = (dir / "big.toml").string();
    const std::map<std::string, std::string> oldFiles = StaleNetwork(dir);

    // What a whole sync makes of them, and how long it takes.
    ChildProgram whole;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(whole.Start({LINKSMITHCTL, "network", "sync", net}, TestPath("whole.err")));
    ASSERT_EQ(whole.Stop(0, std::chrono::seconds(60)), 0) << whole.Errors();
    const auto wholeUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::map<std::string, std::string> newFiles;
    for (const auto& [name, bytes] : oldFiles) {
        ReadWholeFile((dir / name).string(), newFiles[name]);
        ASSERT_NE(newFiles[name], bytes) << name;
    }

    // Where the sync dies: at a random moment of its run, or just after its journal appears, the
    // temporary file of a random node appears or a random node's file is replaced. The moments
    // only choose the place; what the next command finds must hold at every one.
    std::mt19937 random(20261213);
    auto anyNode = [&random] {
        return "node" + std::to_string(std::uniform_int_distribution<int>(1, kNodes)(random)) + ".lsm";
    };
    int oldAfter = 0, newAfter = 0, rolledBack = 0, completed = 0;
    for (int kill = 0; kill < 40; ++kill) {
        Reset(dir, oldFiles);
        std::function<bool()> reached = [] { return true; };
        auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, 2000)(random));
        switch (kill % 4) {
        case 0: delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, wholeUs.count())(random)); break;
        case 1: reached = [journal = dir / "big.toml.sync-journal"] { return Exists(journal); }; break;
        case 2: reached = [temp = dir / (anyNode() + ".syncing")] { return Exists(temp); }; break;
        default: {
            const fs::path file = dir / anyNode();
            reached = [file, old = Inode(file)] { return Inode(file) != old; };
        }
        }
        ChildProgram sync;
        ASSERT_TRUE(sync.Start({LINKSMITHCTL, "network", "sync", net}, TestPath("sync.err")));
        while (sync.Running() && !reached()) {
        }
        const auto until = std::chrono::steady_clock::now() + delay;
        while (sync.Running() && std::chrono::steady_clock::now() < until) {
        }
        sync.Stop(SIGKILL);

        const CtlRun check = RunCtl({"network", "check", net});
        ASSERT_NE(check.status, 2) << check.err;
        rolledBack += check.err.find("was rolled back") != std::string::npos;
        completed += check.err.find("was completed") != std::string::npos;
        size_t old = 0, synced = 0;
        for (const auto& [name, bytes] : oldFiles) {
            std::string now;
            ASSERT_TRUE(ReadWholeFile((dir / name).string(), now)) << name;
            old += now == bytes;
            synced += now == newFiles.at(name);
        }
        ASSERT_TRUE(old == oldFiles.size() || synced == oldFiles.size())
            << "kill " << kill << ": " << old << " old, " << synced << " new\n" << check.err;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".syncing"), std::string::npos) << "kill " << kill;
            EXPECT_EQ(name.find(".sync-journal"), std::string::npos) << "kill " << kill;
        }
        // A sync rolled back leaves no backup; one completed leaves the files it replaced.
        if (old == oldFiles.size()) {
            ++oldAfter;
            EXPECT_FALSE(Exists(dir / "big.toml.sync-backup")) << "kill " << kill;
        } else {
            ++newAfter;
            EXPECT_TRUE(Exists(dir / "big.toml.sync-backup" / "1" / "manifest")) << "kill " << kill;
        }
    }
    RecordProperty("old_after_kill", oldAfter);
    RecordProperty("new_after_kill", newAfter);
    RecordProperty("rolled_back", rolledBack);
    RecordProperty("completed", completed);
}

}  // namespace
