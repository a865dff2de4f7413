// linksmithctl speaking the language chosen, while Japanese stays the default byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "model/Messages.h"
#include "tests/support/CtlRunner.h"

namespace {
// The built program in an environment of the test's own (no locale variable but those given).
CtlRun Program(const std::string& environment, const std::string& args) {
    const std::string command =
        "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + environment + " " + LINKSMITHCTL + " " + args + " 2>&1";
    CtlRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
}  // namespace

// linksmithctl in-process: --lang en before the command, the failure in English; without it
// the same run in Japanese, byte for byte, and --lang holds for its own run only.
TEST(CliLanguageTest, LangOptionChoosesTheMessagesOfOneRun) {
    const std::string missing = "/nonexistent/plant.lsm";
    const CtlRun english = RunCtl({"--lang", "en", "show", missing});
    EXPECT_EQ(english.err, "linksmithctl: " + missing + ": File not found.\n");
    const CtlRun japanese = RunCtl({"show", missing});
    EXPECT_EQ(japanese.err, "linksmithctl: " + missing + ": ﾌｧｲﾙが見つかりません。\n");
    EXPECT_EQ(japanese.status, english.status);
    EXPECT_EQ(MessageLanguage(), "ja");

    const CtlRun equals = RunCtl({"--lang=en", "status", "error", "--simulate"});
    EXPECT_EQ(equals.status, 0) << equals.err;
    EXPECT_NE(equals.out.find("FA Link running: "), std::string::npos) << equals.out;
    EXPECT_EQ(equals.out.find("ﾘﾝｸ"), std::string::npos) << "the status texts follow the language";

    const CtlRun unknown = RunCtl({"--lang", "fr", "show", missing});
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("--lang"), std::string::npos) << unknown.err;
}

// The program as a shell starts it: the locale chooses, --lang overrides it, no locale is Japanese.
TEST(CliLanguageTest, LocaleChoosesTheLanguageOfTheProgram) {
    const std::string args = "show /nonexistent/plant.lsm";
    EXPECT_EQ(Program("", args).out, "linksmithctl: /nonexistent/plant.lsm: ﾌｧｲﾙが見つかりません。\n");
    EXPECT_EQ(Program("LANG=en_US.UTF-8", args).out, "linksmithctl: /nonexistent/plant.lsm: File not found.\n");
    EXPECT_EQ(Program("LANG=ja_JP.UTF-8 LANGUAGE=en", args).out,
              "linksmithctl: /nonexistent/plant.lsm: File not found.\n");
    EXPECT_EQ(Program("LANG=en_US.UTF-8", "--lang ja " + args).out,
              "linksmithctl: /nonexistent/plant.lsm: ﾌｧｲﾙが見つかりません。\n");
    EXPECT_EQ(Program("LANG=de_DE.UTF-8", args).out, "linksmithctl: /nonexistent/plant.lsm: ﾌｧｲﾙが見つかりません。\n")
        << "a language the program lacks leaves it Japanese";
}
