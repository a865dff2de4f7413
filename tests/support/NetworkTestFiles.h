#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "model/FileIo.h"
#include "model/Prompter.h"
#include "model/SettingsFile.h"
#include "tests/support/PerTestFolder.h"

// A copy of the example network in the test's folder (suffix: another copy beside it), and the
// node files' bytes.
class NetworkFolder {
public:
    explicit NetworkFolder(const std::string& suffix = "") {
        dir = TestPath("network" + suffix);
        for (int n = 2; std::filesystem::exists(dir); ++n) dir = TestPath("network" + suffix + "-" + std::to_string(n));
        std::filesystem::copy(std::string(LINKSMITH_EXAMPLES_DIR) + "/network-line1", dir);
        net = (dir / "line1.toml").string();
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Bytes(const std::string& name) const {
        std::string b;
        ReadWholeFile(Path(name), b);
        return b;
    }
    // Every file of the folder with its bytes: a sync that must write nothing leaves this as it was.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            all[e.path().filename().string()] = e.is_regular_file() ? Bytes(e.path().filename().string()) : "<dir>";
        return all;
    }
    // Reads a node's settings file, lets edit change the record, saves it again.
    template <class Edit>
    void Change(const std::string& name, Edit edit) {
        CUnitSettings record;
        RecordingPrompter prompter;
        CSettingsFile file(record, prompter);
        ASSERT_TRUE(file.ReadFile(Path(name), false));
        edit(record.pc);
        ASSERT_TRUE(file.WriteFile(Path(name)));
    }
    void WriteNet(const std::string& text) const { std::ofstream(net, std::ios::binary) << text; }
    // Adds line ("key = value") to the [[node]] table of the network file that names file.
    void AddToNode(const std::string& file, const std::string& line) const {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(net, text));
        const std::string entry = "file = \"" + file + "\"\n";
        const size_t at = text.find(entry);
        ASSERT_NE(at, std::string::npos) << file;
        text.insert(at + entry.size(), line + "\n");
        WriteNet(text);
    }

    std::filesystem::path dir;
    std::string net;
};
