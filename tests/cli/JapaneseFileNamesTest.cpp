// linksmithctl with file and folder names in Japanese: the same on Linux and on Windows, where
// the system's own calls take them as wide text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/FileIo.h"
#include "tests/support/CtlRunner.h"
#include "tests/support/PerTestFolder.h"

namespace fs = std::filesystem;

// Converting into a Japanese-named file and then converting that file again must give the same
// bytes, so the written format survives its own reader.
TEST(JapaneseFileNames, ConvertWritesAndReadsThem) {
    const std::string dir = TestFolder();
    const std::string out = dir + "/工場 ライン1.lsm";
    const CtlRun first = RunCtl({"convert", LINKSMITH_EXAMPLES_DIR "/plant-line1-japanese.lsm", out});
    ASSERT_EQ(first.status, 0) << first.err;
    std::string written, again;
    ASSERT_TRUE(ReadWholeFile(out, written));
    // Lines end in CR LF, and no two line feeds stand side by side, so no line end was written
    // twice.
    EXPECT_NE(written.find("\r\n"), std::string::npos);
    EXPECT_EQ(written.find("\n\n"), std::string::npos);
    const std::string copy = dir + "/写し.lsm";
    const CtlRun second = RunCtl({"convert", out, copy});
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_TRUE(ReadWholeFile(copy, again));
    EXPECT_EQ(again, written);
}

TEST(JapaneseFileNames, ANetworkFileInAJapaneseFolderFindsItsNodesFiles) {
    // fs::u8path turns the UTF-8 literals into the native path form, which on Windows is wide
    // text.
    const fs::path folder = fs::u8path(TestFolder()) / fs::u8path("工場");
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(fs::u8path(LINKSMITH_EXAMPLES_DIR "/network-line1")))
        fs::copy_file(e.path(), folder / e.path().filename());
    fs::rename(folder / "press.lsm", folder / fs::u8path("プレス.lsm"));
    std::string toml;
    ASSERT_TRUE(ReadWholeFile((folder / "line1.toml").u8string(), toml));
    // 11 is the length of "press.lsm" with its two quotes, so exactly the quoted name is swapped
    // for the renamed file.
    toml.replace(toml.find("\"press.lsm\""), 11, "\"プレス.lsm\"");
    ASSERT_TRUE(WriteFileAtomically((folder / fs::u8path("ライン1.toml")).u8string(), toml));

    const CtlRun check = RunCtl({"network", "check", (folder / fs::u8path("ライン1.toml")).u8string()});
    EXPECT_EQ(check.status, 0) << check.err;
    // All seven nodes resolve, including the renamed press file, inside the Japanese folder.
    EXPECT_EQ(check.out, "7 node(s), 0 error(s), 0 warning(s)\n");
}

