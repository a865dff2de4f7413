/*
 * Tests CErrorHistoryView with no unit behind it: FakeRead objects stand for the read and clear
 * calls, and the fixture writes records and counts straight into settings.status. Open calls the
 * read, so what the view shows afterwards comes from what the fixture put in settings beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/Messages.h"
#include "status/ErrorHistoryView.h"
#include "tests/status/FakeRead.h"

namespace {
struct HistoryFixture : ::testing::Test {
    CUnitSettings settings;
    RecordingPrompter prompter;
    FakeRead read;
    FakeRead clear;
    CErrorHistoryView view{settings, prompter, read.Fn(), clear.Fn()};

    // Copies exactly six bytes from the list into the record's time, so every caller passes six
    // values.
    void Record(int i, uint16_t code, uint16_t detail, std::initializer_list<uint8_t> time) {
        HistoryRecord& r = settings.status.historyRecords[i];
        r.errorCode = code;
        r.detail = detail;
        std::memcpy(r.time, time.begin(), 6);
    }
    void Stored(uint16_t max, uint16_t stored) {
        settings.status.historyMaxRecords = max;
        settings.status.historyStored = stored;
    }
};
}  // namespace

TEST_F(HistoryFixture, CountsShowSixtyFourBeforeTheFirstReadAndFirstColumnShaded) {
    bool countsDuringRead = false;
    // The read runs this hook, so the counts checked here are what the view shows before any read
    // has returned: "64" for both, even though settings hold 20 and 0.
    read.during = [&] { countsDuringRead = view.MaxRecordsText() == "64" && view.StoredText() == "64"; };
    Stored(20, 0);
    ASSERT_TRUE(view.Open());
    EXPECT_TRUE(countsDuringRead);
    EXPECT_EQ(view.MaxRecordsText(), "20");
    EXPECT_EQ(view.StoredText(), "0");
    EXPECT_EQ(view.Grid().BackgroundAt(10, 0), (Rgb{225, 225, 225}));
    EXPECT_EQ(view.Grid().BackgroundAt(10, 1), StatusColour::kWindow);
}

TEST_F(HistoryFixture, StoredCountAboveTheTableFillsSixtyFourRowsAndShowsTheCount) {
    // Row i holds code i, so the last row, 63, shows as the four hex digits "003f".
    for (int i = 0; i < kMaxHistoryRecords; ++i) Record(i, static_cast<uint16_t>(i), 0, {0, 0, 0, 0, 0, 0});
    // A stored count of 999 is above the 64-row table: the table is still filled, and the field
    // shows the raw count.
    Stored(64, 999);
    ASSERT_TRUE(view.Open());
    EXPECT_EQ(view.Grid().Text(63, 3), "003f");
    EXPECT_EQ(view.StoredText(), "999");
}

TEST_F(HistoryFixture, CsvStartsWithTheCountsThenTheTable) {
    Record(0, 0x00F1, 0x0002, {0x05, 0x30, 0x21, 0x13, 0x05, 0x10});
    Stored(64, 1);
    ASSERT_TRUE(view.Open());
    // rfind at position 0 is a prefix test. The six time bytes show up digit for digit in the date
    // and time cells, and row 2 keeps only its number.
    EXPECT_EQ(view.ToCsv().rfind("最大格納件数,64\r\n格納件数,1\r\nNo.,日付,時間,異常ｺｰﾄﾞ,ﾃﾞｰﾀ\r\n"
                                 "1,05/10/21,13:05:30,00f1,0002\r\n2,,,,\r\n",
                                 0),
              0u);
}
