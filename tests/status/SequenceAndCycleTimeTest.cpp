/*
 * Tests CMessageSequenceView with a read callback that records the two Parameters arrays it is
 * given and always succeeds. This lets each Open or Update be counted and its arguments compared,
 * and the CSV is checked against settings filled by hand.
 */
#include <gtest/gtest.h>

#include "status/MessageSequenceView.h"
#include "tests/status/FakeRead.h"

namespace {
struct SequenceFixture : ::testing::Test {
    CUnitSettings settings;
    RecordingPrompter prompter;
    // One pair per read, in call order.
    std::vector<std::pair<CMessageSequenceView::Parameters, CMessageSequenceView::Parameters>> calls;
    CMessageSequenceView view{settings, prompter,
                              [this](const CMessageSequenceView::Parameters& a,
                                     const CMessageSequenceView::Parameters& b) {
                                  calls.push_back({a, b});
                                  return true;
                              }};
};
}  // namespace

TEST_F(SequenceFixture, EveryReadHandsTheTwoParameterArrays) {
    ASSERT_TRUE(view.Open());
    ASSERT_TRUE(view.Update());
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& [a, b] : calls) {
        // Open and Update both pass the same two fixed arrays.
        EXPECT_EQ(a, (CMessageSequenceView::Parameters{1, 2, 3, 4}));
        EXPECT_EQ(b, (CMessageSequenceView::Parameters{0x11, 0x12, 0x13, 0x14}));
    }
}

TEST_F(SequenceFixture, CsvJoinsSendAndReceiveByNode) {
    settings.status.sequenceVersion = 2;
    settings.status.sendSequence[0] = 0x10;
    // These three values become the last three columns of node 1's row.
    settings.status.receiveSequence[0] = {3, 4, 5};
    ASSERT_TRUE(view.Open());
    std::string csv = view.ToCsv();
    EXPECT_EQ(csv.rfind("通番ﾊﾞｰｼﾞｮﾝ番号,H00000002\r\n通番(1：N送信),H00000000\r\n"
                        "ﾉｰﾄﾞ番号,通番(1：1送信),ﾊﾞｰｼﾞｮﾝ番号,1:N,1:1\r\n"
                        "1,H00000010,H00000003,H00000004,H00000005\r\n",
                        0),
              0u);
    // Three header lines plus one line for each of the 254 nodes gives 257 newlines.
    size_t lines = 0;
    for (char c : csv) lines += c == '\n';
    EXPECT_EQ(lines, 3u + 254u);
}
