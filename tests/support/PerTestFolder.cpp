#include "tests/support/PerTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {
class PerTestFolders : public ::testing::EmptyTestEventListener {
public:
    // Captured once: what the tests set later must not move where the next folder goes.
    PerTestFolders() : m_base(fs::temp_directory_path()) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        m_folder = MakeUniqueFolder();
        const std::string folder = m_folder.string();
        m_saved.clear();
        for (const auto& [name, value] : FolderVariablesIn(folder)) {
            std::string old;
            const bool was = GetEnvironment(name, &old);
            m_saved.push_back({name, {was, old}});
            std::error_code ec;
            fs::create_directories(value, ec);
            SetEnvironment(name, value);
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            SetEnvironment(it->first, it->second.first ? it->second.second : std::string());
        m_saved.clear();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        m_folder.clear();
    }

private:
    // pid, counter and a random part; create_directory says whether the name was new, so two
    // processes that drew the same name never share it.
    fs::path MakeUniqueFolder() {
        static std::atomic<unsigned> counter{0};
        std::random_device entropy;
        for (;;) {
            const fs::path candidate =
                m_base / ("linksmith-test-" + std::to_string(ProcessId()) + "-" + std::to_string(++counter) + "-" +
                          std::to_string(entropy()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) return candidate;
            if (ec) {
                // Going on in the shared folder would let the test's end remove it: stop here.
                std::fprintf(stderr, "cannot make a test folder in %s: %s\n", m_base.string().c_str(),
                             ec.message().c_str());
                std::abort();
            }
        }
    }

    fs::path m_base;
    fs::path m_folder;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};
}  // namespace

void InstallPerTestFolders() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestFolders);
}

std::string TestFolder() {
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

std::string TestPath(const std::string& name) { return ::testing::TempDir() + name; }
