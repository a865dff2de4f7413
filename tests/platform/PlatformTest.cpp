// What each system does its own way, held to one expectation: the Windows build runs these under
// Wine, the Linux build natively, and both must give the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "model/Language.h"
#include "comm/ProfileFile.h"
#include "model/FileIo.h"
#include "model/TextCodec.h"
#include "platform/Folders.h"
#include "platform/LocalTime.h"
#include "platform/StopSignals.h"
#include "platform/ThreadGroup.h"
#include "platform/UdpSocket.h"
#include "platform/UserLocale.h"
#include "tests/support/PerTestFolder.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {
// Uses about bytes of stack, 64 KB a call, and returns how much it used.
size_t UseStack(size_t bytes) {
    volatile unsigned char frame[64 * 1024];
    frame[0] = 1;
    frame[sizeof frame - 1] = 1;
    return bytes <= sizeof frame ? sizeof frame : sizeof frame + UseStack(bytes - sizeof frame) + (frame[0] - 1);
}


TEST(CodePage, JapaneseTextConvertsBothWaysAndDamageCostsOneMarkPerByte) {
    // Full width, half-width katakana (single bytes 0xA1-0xDF), the NEC and IBM extensions, ASCII.
    const std::string utf8 = "設定ﾌｧｲﾙ ①Ⅱ ﾗｲﾌﾞﾓﾆﾀ(&L) ~\\ ｱ";
    const std::string sjis = Utf8ToCp932(utf8);
    EXPECT_EQ(sjis.substr(0, 4), "\x90\xDD\x92\xE8");
    EXPECT_EQ(sjis.substr(4, 4), "\xCC\xA7\xB2\xD9");
    EXPECT_EQ(sjis.substr(9, 4), "\x87\x40\x87\x55");
    EXPECT_EQ(Cp932ToUtf8(sjis), utf8);

    struct Case {
        std::string in, out;
    };
    // CP932 to UTF-8: a lead byte at the end or before a byte that cannot follow it, and the bytes
    // that are no character of the code page.
    for (const Case& c : std::vector<Case>{{"a\x81", "a?"},
                                           {"\x81 b", "? b"},
                                           {"\x80\xA0\xFD\xFE\xFF", "?????"},
                                           {"\x82\xA0x", "\xE3\x81\x82x"},
                                           {std::string("\0z", 2), std::string("\0z", 2)}})
        EXPECT_EQ(Cp932ToUtf8(c.in), c.out) << c.in;
    // UTF-8 to CP932: a character the code page lacks costs one mark per byte, as does bad UTF-8.
    for (const Case& c : std::vector<Case>{{"\xC3\xA9", "??"},
                                           {"\xF0\x9F\x98\x80!", "???" "?!"},
                                           {"\xC3", "?"},
                                           {"\xED\xA0\x80", "???"},
                                           {"\xE3\x81\x82", "\x82\xA0"}})
        EXPECT_EQ(Utf8ToCp932(c.in), c.out) << c.in;
}

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::u8path(TestFolder());
    }
    std::string Utf8(const fs::path& p) const { return p.u8string(); }
    fs::path dir;
};

TEST_F(PlatformFiles, JapaneseFileNamesAreWrittenReplacedAndReadUnderTheirOwnName) {
    const std::string name = "ライン1 設定.lsm";
    const std::string path = Utf8(dir) + "/" + name;
    ASSERT_TRUE(WriteFileAtomically(path, "old\r\n"));
    ASSERT_TRUE(WriteFileAtomically(path, "new\r\n"));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "new\r\n") << "binary: no second CR before the LF";
    // The name on the disk is the Japanese one (not its ANSI mangling), and nothing else is left.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().u8string());
    EXPECT_EQ(names, std::vector<std::string>{name});
    EXPECT_FALSE(ReadWholeFile(Utf8(dir) + "/ライン2.lsm", bytes));
    EXPECT_FALSE(ReadWholeFile(Utf8(dir), bytes)) << "a folder is no file";

    // The system refuses the replacing step itself (a folder in the way): the save fails, what
    // was there stays, and the temporary file goes.
    const std::string blocked = Utf8(dir) + "/フォルダ.lsm";
    fs::create_directories(fs::u8path(blocked) / "inside");
    EXPECT_FALSE(WriteFileAtomically(blocked, "new\r\n"));
    EXPECT_TRUE(fs::is_directory(fs::u8path(blocked) / "inside"));
    names.clear();
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().u8string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"フォルダ.lsm", name}));
}

TEST_F(PlatformFiles, ConfigurationLivesInTheUsersConfigFolder) {
    UseConfigFolder(Utf8(dir));
    EXPECT_EQ(UserConfigFolder(), Utf8(dir));
    EXPECT_EQ(CProfileFile::DefaultPath(), Utf8(dir) + "/LinkSmith/LinkSmith.ini");
    // The profile makes its folders on the first save.
    CProfileFile profile(CProfileFile::DefaultPath());
    ASSERT_TRUE(profile.WriteString("VLCProject", "ConnectionType", "1"));
    EXPECT_EQ(CProfileFile(CProfileFile::DefaultPath()).ReadString("VLCProject", "ConnectionType", 2049), "1");

    const fs::path exe = fs::u8path(ExecutableFolder());
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::exists(exe / "platform_tests") || fs::exists(exe / "platform_tests.exe")) << exe;
}

TEST(PlatformUdp, DatagramsGoBothWaysOverIpv4AndIpv6) {
    for (const std::string host : {"127.0.0.1", "::1"}) {
        CUdpSocket server, client;
        std::string error;
        if (!server.Bind(host, 0, &error)) {
            EXPECT_EQ(host, "::1") << error;  // IPv6 may be missing; IPv4 loopback may not
            continue;
        }
        ASSERT_NE(server.LocalPort(), 0);
        ASSERT_TRUE(client.Connect(host, server.LocalPort(), &error)) << error;
        const uint8_t request[] = {1, 2, 3};
        ASSERT_TRUE(client.Send(request, sizeof request, &error)) << error;
        bool failed = true;
        ASSERT_TRUE(server.WaitReadable(std::chrono::seconds(5), &failed));
        EXPECT_FALSE(failed);
        uint8_t buffer[64];
        size_t n = 0;
        CUdpSocket::Peer from;
        ASSERT_EQ(server.Receive(buffer, sizeof buffer, &n, &from), CUdpSocket::Received::Datagram);
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + n), std::vector<uint8_t>(request, request + 3));
        EXPECT_EQ(server.Receive(buffer, sizeof buffer, &n, &from), CUdpSocket::Received::Nothing) << "never blocks";
        const uint8_t reply[] = {9, 8};
        ASSERT_TRUE(server.SendTo(reply, sizeof reply, from));
        ASSERT_TRUE(client.WaitReadable(std::chrono::seconds(5), &failed));
        ASSERT_EQ(client.Receive(buffer, sizeof buffer, &n, nullptr), CUdpSocket::Received::Datagram);
        EXPECT_EQ(n, 2u);
    }
}

TEST(PlatformUdp, ArrivalTimeLiesBetweenTheSendAndTheReceive) {
    CUdpSocket server, client;
    std::string error;
    ASSERT_TRUE(server.Bind("127.0.0.1", 0, &error)) << error;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort(), &error)) << error;
    const auto beforeSend = std::chrono::steady_clock::now();
    const uint8_t request[] = {1};
    ASSERT_TRUE(client.Send(request, sizeof request, &error)) << error;
    bool failed = true;
    ASSERT_TRUE(server.WaitReadable(std::chrono::seconds(5), &failed));
    uint8_t buffer[16];
    size_t n = 0;
    CUdpSocket::Peer from;
    std::chrono::steady_clock::time_point arrived{};
    ASSERT_EQ(server.Receive(buffer, sizeof buffer, &n, &from, &arrived), CUdpSocket::Received::Datagram);
    const auto afterReceive = std::chrono::steady_clock::now();
    // On the steady clock (where the system notes it, on another clock first).
    EXPECT_GE(arrived, beforeSend);
    EXPECT_LE(arrived, afterReceive);
}

TEST(PlatformUdp, SilenceAndAnUnreachablePortAreNothingToReadNotAFailure) {
    CUdpSocket gone;
    std::string error;
    ASSERT_TRUE(gone.Bind("127.0.0.1", 0, &error)) << error;
    const uint16_t port = gone.LocalPort();
    gone.Close();
    CUdpSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port, &error)) << error;
    const uint8_t request[] = {1};
    ASSERT_TRUE(client.Send(request, 1, &error)) << error;
    // The ICMP answer (ECONNREFUSED on Linux, WSAECONNRESET on Windows) must read as silence, so
    // the caller waits for its time-out; the wait takes at least the time asked for.
    bool failed = true;
    const auto start = std::chrono::steady_clock::now();
    client.WaitReadable(std::chrono::milliseconds(50), &failed);
    EXPECT_FALSE(failed);
    uint8_t buffer[16];
    size_t n = 0;
    EXPECT_EQ(client.Receive(buffer, sizeof buffer, &n, nullptr), CUdpSocket::Received::Nothing);
    EXPECT_FALSE(client.WaitReadable(std::chrono::milliseconds(60), &failed));
    EXPECT_FALSE(failed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));

    // A server whose reply went to a client that has gone still takes the next request.
    CUdpSocket server, first, second;
    ASSERT_TRUE(server.Bind("127.0.0.1", 0, &error)) << error;
    ASSERT_TRUE(first.Connect("127.0.0.1", server.LocalPort(), &error)) << error;
    ASSERT_TRUE(first.Send(request, 1, &error));
    ASSERT_TRUE(server.WaitReadable(std::chrono::seconds(5), &failed));
    CUdpSocket::Peer from;
    ASSERT_EQ(server.Receive(buffer, sizeof buffer, &n, &from), CUdpSocket::Received::Datagram);
    first.Close();
    server.SendTo(request, 1, from);
    ASSERT_TRUE(second.Connect("127.0.0.1", server.LocalPort(), &error)) << error;
    ASSERT_TRUE(second.Send(request, 1, &error));
    ASSERT_TRUE(server.WaitReadable(std::chrono::seconds(5), &failed));
    EXPECT_EQ(server.Receive(buffer, sizeof buffer, &n, &from), CUdpSocket::Received::Datagram);

    // A name no resolver can look up: a label longer than DNS allows fails before any query
    // leaves the machine.
    const std::string unresolvable = std::string(64, 'x') + ".invalid";
    EXPECT_FALSE(client.Connect(unresolvable, 1, &error));
    EXPECT_EQ(error.rfind("cannot resolve host " + unresolvable + ": ", 0), 0u) << error;
}

TEST(PlatformLocale, WithoutLocaleVariablesTheUsersSystemLanguageChooses) {
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? value : "");
        SetEnvironment(name, "");
    }
    // Linux: nothing left to go by, so the default, Japanese. Windows: the user's display
    // language ("en-US" under an English Wine), which the variables never carry there.
    const std::string system = KnownLanguageOf(SystemUiLocale());
    EXPECT_EQ(ChooseLanguage("", "", LocaleVariables::FromEnvironment()), system.empty() ? "ja" : system);
    SetEnvironment("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(ChooseLanguage("", "", LocaleVariables::FromEnvironment()), "ja") << "a variable set goes first";
    SetEnvironment("LANG", "en_US.UTF-8");
    EXPECT_EQ(ChooseLanguage("", "", LocaleVariables::FromEnvironment()), "en");
    for (const auto& [name, value] : saved) SetEnvironment(name, value);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

TEST(PlatformTime, LocalTimeAndItsOffsetFromUtcAgree) {
    for (std::time_t t : {std::time_t{0} + 86400 * 365, std::time_t{1700000000}, std::time(nullptr)}) {
        long offset = 99999;
        const std::tm local = LocalTime(t, &offset);
        EXPECT_LE(offset < 0 ? -offset : offset, 14 * 3600);
        const long long asUtc = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
                                local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        EXPECT_EQ(asUtc - offset, static_cast<long long>(t));
    }
}

TEST(PlatformThreads, ThreadsStartOtherSlotsAndEachRunsOnce) {
    // As a network run starts them: each thread first starts two more, the caller joins them all.
    constexpr size_t kThreads = 40;
    CThreadGroup group(kThreads, 1 << 20);
    std::vector<std::atomic<int>> runs(kThreads);
    std::vector<std::atomic<bool>> startedOk(kThreads);
    std::function<void(size_t)> body = [&](size_t t) {
        for (size_t c = 2 * t + 1; c <= 2 * t + 2 && c < kThreads; ++c)
            startedOk[c] = group.Start(c, [&body, c] { body(c); });
        ++runs[t];
    };
    ASSERT_TRUE(group.Start(0, [&body] { body(0); }));
    EXPECT_FALSE(group.Start(0, [] {})) << "a slot starts once";
    EXPECT_FALSE(group.Start(kThreads, [] {})) << "no slot there";
    // A slot's parent comes before it, so its start has returned when it is joined.
    for (size_t t = 0; t < kThreads; ++t) {
        group.Join(t);
        group.Join(t);  // again: at once
    }
    for (size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(runs[t], 1) << t;
        if (t > 0) {
            EXPECT_TRUE(startedOk[t]) << t;
        }
    }
}

TEST(PlatformThreads, AThreadHasTheStackItAskedFor) {
    // More than a thread of either system gets by default (8 MB on Linux, 1 MB or 2 MB on
    // Windows): with less, the deep recursion below would run off its stack.
    constexpr size_t kStack = 24u << 20;
    std::atomic<size_t> reached{0};
    {
        CThreadGroup group(1, kStack);
        ASSERT_TRUE(group.Start(0, [&reached] { reached = UseStack(kStack * 3 / 4); }));
    }  // joined here
    EXPECT_GE(reached, kStack * 3 / 4);
}

volatile std::sig_atomic_t g_stopped = 0;
volatile std::sig_atomic_t g_before = 0;

TEST(PlatformSignals, AStopReachesTheHandlerAndThePreviousHandlerComesBack) {
    auto previous = std::signal(SIGTERM, [](int) { g_before = 1; });
    {
        CStopSignals stop([](int) { g_stopped = 1; });
        std::raise(SIGTERM);
        EXPECT_EQ(g_stopped, 1);
        EXPECT_EQ(g_before, 0);
        g_stopped = 0;
        std::raise(SIGINT);
        EXPECT_EQ(g_stopped, 1);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(g_before, 1);
    std::signal(SIGTERM, previous);
}

}  // namespace
