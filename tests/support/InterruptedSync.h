#pragma once
// A sync stopped part-way as if the program were killed there: real file-system calls up to the
// chosen one, which throws, so nothing after it runs and nothing is cleaned up.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "network/NetworkPlan.h"
#include "network/NetworkSync.h"
#include "platform/FileSystemOps.h"

struct Killed {};

// Stops at the at-th call (counting only the calls of step, when one is named: "Rename", ...).
class CKilledAt : public CFileSystemOps {
public:
    explicit CKilledAt(int at, std::string step = "") : m_at(at), m_step(std::move(step)) {}
    int calls = 0;
    int Open(const char* path, int flags, mode_t mode) override {
        Step("Open");
        const int fd = CFileSystemOps::Open(path, flags, mode);
        if (fd >= 0) m_open.insert(fd);
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        return Step("Write"), CFileSystemOps::Write(fd, data, size);
    }
    int Sync(int fd) override { return Step("Sync"), CFileSystemOps::Sync(fd); }
    int Close(int fd) override {
        Step("Close");
        m_open.erase(fd);
        return CFileSystemOps::Close(fd);
    }
    int Rename(const char* from, const char* to) override { return Step("Rename"), CFileSystemOps::Rename(from, to); }
    int Remove(const char* path) override { return Step("Remove"), CFileSystemOps::Remove(path); }
    int SyncFolder(const char* path) override { return Step("SyncFolder"), CFileSystemOps::SyncFolder(path); }

private:
    void Step(const char* step) {
        if (!m_step.empty() && m_step != step) return;
        if (++calls != m_at) return;
        // A killed program's files are closed by the system: on Windows a file left open could
        // not be renamed or removed by the next command.
        for (int fd : m_open) CFileSystemOps::Close(fd);
        m_open.clear();
        throw Killed{};
    }
    const int m_at;
    const std::string m_step;
    std::set<int> m_open;
};

// Syncs the network at net through ops; true when the sync wrote every file.
inline bool SyncThrough(const std::string& net, CFileSystemOps& ops) {
    CNetworkPlan plan;
    EXPECT_TRUE(plan.Load(net));
    CNetworkSync sync(plan);
    EXPECT_TRUE(sync.Prepare(false));
    return sync.Write(ops);
}
