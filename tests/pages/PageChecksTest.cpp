/*
 * Tests the cross-page checks: a range-disjointness helper, the CheckAllPages pass, and the
 * overlap check between local node areas and mapping table rows. CheckAllPages validates the unit
 * area panel, system setting, local node, mapping table and optional extension pages, and stores
 * their values into a separate settings record. The fixture loads every page from one default
 * record before each test and binds them into a PageSet. A RecordingPrompter collects every
 * message shown, so tests can count them and read their ids and inserts. OverlapTest builds on the
 * fixture and validates the local page and mapping table before each overlap query.
 */
#include <gtest/gtest.h>

#include "model/AreaType.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "model/ValueText.h"
#include "pages/ExtensionPage.h"
#include "pages/LocalNodePage.h"
#include "pages/MappingTablePage.h"
#include "pages/PageChecks.h"
#include "pages/SystemSettingPage.h"
#include "pages/UnitAreaPanel.h"

namespace {

// Arguments are (start, size, start, size), and a range covers start through start+size-1. So 100
// with size 10 ends at 109: a range starting at 110 only touches it, while one starting at 109
// shares a word. Argument order makes no difference, and a zero size is disjoint from anything,
// even at the same start.
TEST(RangesDisjoint, TouchingAndOneWordOverlap) {
    EXPECT_TRUE(RangesDisjoint(100, 10, 110, 5));
    EXPECT_FALSE(RangesDisjoint(100, 10, 109, 5));
    EXPECT_TRUE(RangesDisjoint(110, 5, 100, 10));
    EXPECT_FALSE(RangesDisjoint(109, 5, 100, 10));
    EXPECT_TRUE(RangesDisjoint(100, 0, 100, 10));
    EXPECT_TRUE(RangesDisjoint(100, 10, 100, 0));
    EXPECT_FALSE(RangesDisjoint(100, 1, 100, 1));
    // 0 with size 65535 covers 0..65534, so a one-word range at 65534 shares its last word even at
    // the top of the 16-bit range.
    EXPECT_FALSE(RangesDisjoint(0, 65535, 65534, 1));
}

class PageChecksTest : public ::testing::Test {
protected:
    // Every page is loaded from the same default record; the extension page takes no number base.
    void SetUp() override {
        panel.InitFromRecord(record, kDecimal);
        system.InitFromRecord(record, kDecimal);
        local.InitFromRecord(record, kDecimal);
        extension.InitFromRecord(record);
        mapping.InitFromRecord(record, kDecimal);
    }
    CUnitSettings record;
    // CheckAllPages writes into scratch, so record keeps its defaults and tests can compare the
    // two.
    CUnitSettings scratch;
    CUnitAreaPanel panel;
    CSystemSettingPage system;
    CLocalNodePage local;
    CExtensionPage extension;
    // The mapping page is built from the system and extension pages; members initialize in
    // declaration order, so both must stay declared above it.
    CMappingTablePage mapping{system, extension};
    // The extension page is held by pointer; setting it to nullptr leaves that page out of the
    // check.
    PageSet pages{panel, system, local, mapping, &extension};
    RecordingPrompter prompter;
};

TEST_F(PageChecksTest, DefaultsPassAndReachTheScratchRecordOnly) {
    panel.SetChecked(CUnitAreaPanel::kTokenWatchdog, true);
    panel.EditText(CUnitAreaPanel::kTokenWatchdog, "77");
    mapping.SetRowField(0, CMappingTablePage::kNodeColumn, 4);
    // Columns 1 to 4 of row 0 all get 2 next to node number 4, making the single entry counted
    // below.
    for (int c = 1; c <= 4; ++c) mapping.SetRowField(0, c, 2);
    extension.SelectSendOrder(1);
    ASSERT_TRUE(CheckAllPages(pages, false, kDecimal, scratch, prompter));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(scratch.pc.tokenWatchdog, 77);
    // The check also writes the unit area word back into the panel, not only into scratch.
    EXPECT_EQ(scratch.pc.unitAreaWord, 0x02);
    EXPECT_EQ(panel.unitAreaWord, 0x02);
    EXPECT_EQ(scratch.pc.entryCount, 1u);
    EXPECT_EQ(scratch.pc.entries[0].nodeNumber, 4);
    EXPECT_EQ(scratch.pc.sendDataOrder, 1);
    EXPECT_EQ(record.pc.tokenWatchdog, 50);  // the shared record is untouched
    EXPECT_EQ(record.pc.entryCount, 0u);
}

TEST_F(PageChecksTest, ExtensionIsStoredOnlyWhenEnabled) {
    extension.SelectSendOrder(1);
    // With no extension page, sendDataOrder keeps scratch's default 0 despite the selection made
    // above.
    pages.extension = nullptr;
    ASSERT_TRUE(CheckAllPages(pages, false, kDecimal, scratch, prompter));
    EXPECT_EQ(scratch.pc.sendDataOrder, 0);
}

TEST_F(PageChecksTest, PagesRunInOrderAndStopAtTheFirstRefusal) {
    // Every page has a failing rule; only the panel's message is shown.
    panel.SetChecked(CUnitAreaPanel::kNodeName, true);
    system.EditOctet(0, "");
    local.EditText(CLocalNodePage::kArea1Start, "");
    mapping.EditAreaStart(1, "");
    // Clears earlier messages and expects a refusal with exactly one message. It returns that
    // message's id, or 0 when none was shown, so an empty vector is never indexed.
    auto run = [&] {
        prompter.shown.clear();
        EXPECT_FALSE(CheckAllPages(pages, false, kDecimal, scratch, prompter));
        EXPECT_EQ(prompter.shown.size(), 1u);
        return prompter.shown.empty() ? 0 : prompter.shown[0].id;
    };
    EXPECT_EQ(run(), 32829);
    // Clearing one page's fault at a time moves the refusal to the next page, showing the order
    // panel, system, local, mapping. Each refusal also sets the failing page's focus field.
    panel.SetChecked(CUnitAreaPanel::kNodeName, false);
    EXPECT_EQ(run(), 32855);
    EXPECT_EQ(system.Focus().field, Field::kSubnetMask1);
    system.EditOctet(0, "255");
    EXPECT_EQ(run(), 32830);
    EXPECT_EQ(local.Focus().field, Field::kLocalArea1Start);
    local.EditText(CLocalNodePage::kArea1Start, "0");
    EXPECT_EQ(run(), 32837);
    EXPECT_EQ(mapping.Focus().field, Field::kMapArea1Start);
    // Storing stopped before the mapping table.
    EXPECT_EQ(scratch.pc.localArea1Start, 0);
    mapping.EditAreaStart(1, "0");
    prompter.shown.clear();
    // With every fault cleared, all pages pass.
    EXPECT_TRUE(CheckAllPages(pages, false, kDecimal, scratch, prompter));
}

TEST_F(PageChecksTest, ForSaveKeepsUncheckedValues) {
    panel.EditText(CUnitAreaPanel::kMinFrameInterval, "9");
    // With forSave true, the typed interval is stored even though its check box is off. A normal
    // check stores 1 instead.
    ASSERT_TRUE(CheckAllPages(pages, true, kDecimal, scratch, prompter));
    EXPECT_EQ(scratch.pc.minFrameInterval, 9);
    ASSERT_TRUE(CheckAllPages(pages, false, kDecimal, scratch, prompter));
    EXPECT_EQ(scratch.pc.minFrameInterval, 1);
}

class OverlapTest : public PageChecksTest {
protected:
    // Local area 1: CIO 100..109; mapping area 1 CIO from `start` with rows of the given sizes.
    void SetUpTable(const char* start, std::initializer_list<int> sizes1) {
        mapping.EditAreaStart(1, start);
        local.EditText(CLocalNodePage::kArea1Start, "100");
        local.EditText(CLocalNodePage::kArea1Size, "10");
        // ASSERT inside this helper returns only from the helper, so a failed validation here does
        // not stop the calling test.
        ASSERT_TRUE(local.Validate(kDecimal, prompter));
        int i = 0;
        for (int s : sizes1) {
            // Row i gets node i+1 and a zero-sized area 2, so only area 1 of each row can meet
            // local area 1.
            mapping.SetRowField(i, CMappingTablePage::kNodeColumn, i + 1);
            mapping.SetRowField(i, CMappingTablePage::kArea1OffsetColumn, 0);
            mapping.SetRowField(i, CMappingTablePage::kArea1SizeColumn, s);
            mapping.SetRowField(i, CMappingTablePage::kArea2OffsetColumn, 0);
            mapping.SetRowField(i, CMappingTablePage::kArea2SizeColumn, 0);
            ++i;
        }
        ASSERT_TRUE(mapping.Validate(kDecimal, prompter));
    }
    bool Overlap() {
        prompter.shown.clear();
        // CheckLocalOtherOverlap returns true when nothing overlaps, so the result is inverted.
        // Messages are cleared first so each call sees only its own.
        return !CheckLocalOtherOverlap(local.Values(), mapping.WorkingCopy(), prompter);
    }
};

TEST_F(OverlapTest, RowStartingAtTheLastLocalChannelOverlapsAndRightAfterDoesNot) {
    // 109 is the last channel of local 100..109, so a one-word row there overlaps; at 110 it no
    // longer does.
    SetUpTable("109", {1});
    EXPECT_TRUE(Overlap());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].id, 33034);
    EXPECT_EQ(prompter.shown[0].inserts, std::vector<std::string>{"1"});
    // FormatMessage fills the row-number insert into the text of message 33034.
    EXPECT_EQ(FormatMessage(33034, prompter.shown[0].inserts), "自ﾉｰﾄﾞ領域1と他ﾉｰﾄﾞ領域1の1番目のﾚｺｰﾄﾞが重なっています");
    SetUpTable("110", {1});
    EXPECT_FALSE(Overlap());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OverlapTest, SizeZeroAndNodeZeroNeverOverlap) {
    SetUpTable("90", {10, 5});  // 90..99 touches, 100..104 overlaps
    EXPECT_TRUE(Overlap());
    EXPECT_EQ(prompter.shown[0].inserts, std::vector<std::string>{"2"});
    // Node 0 takes row 2 out of the check although its words still fall on 100..104.
    mapping.SetRowField(1, CMappingTablePage::kNodeColumn, 0);
    ASSERT_TRUE(mapping.Validate(kDecimal, prompter));
    EXPECT_FALSE(Overlap());
    // With local size 0, the restored row 2 has nothing left to meet.
    local.EditText(CLocalNodePage::kArea1Size, "0");
    mapping.SetRowField(1, CMappingTablePage::kNodeColumn, 2);
    ASSERT_TRUE(local.Validate(kDecimal, prompter));
    ASSERT_TRUE(mapping.Validate(kDecimal, prompter));
    EXPECT_FALSE(Overlap());
}

TEST_F(OverlapTest, EachPairingHasItsMessage) {
    // Everything in DM: local 1 at 0..9, local 2 at 1000..1009; mapping area 1 from 0 and area 2 from 1000.
    local.SelectArea(1, 3);
    local.SelectArea(2, 3);
    local.EditText(CLocalNodePage::kArea1Start, "0");
    local.EditText(CLocalNodePage::kArea1Size, "10");
    local.EditText(CLocalNodePage::kArea2Start, "1000");
    local.EditText(CLocalNodePage::kArea2Size, "10");
    ASSERT_TRUE(local.Validate(kDecimal, prompter));
    mapping.SelectArea(1, 3);
    mapping.SelectArea(2, 3);
    struct Case {
        const char* start1;
        const char* start2;
        int id;
    };
    // Only one pair meets in each case.
    const Case cases[] = {{"5", "3000", 33034}, {"3000", "5", 33035}, {"1005", "3000", 33036}, {"3000", "1005", 33037}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        mapping.EditAreaStart(1, c.start1);
        mapping.EditAreaStart(2, c.start2);
        mapping.SetRowField(0, CMappingTablePage::kNodeColumn, 1);
        mapping.SetRowField(0, CMappingTablePage::kArea1OffsetColumn, 0);
        mapping.SetRowField(0, CMappingTablePage::kArea1SizeColumn, 1);
        mapping.SetRowField(0, CMappingTablePage::kArea2OffsetColumn, 0);
        mapping.SetRowField(0, CMappingTablePage::kArea2SizeColumn, 1);
        ASSERT_TRUE(mapping.Validate(kDecimal, prompter));
        EXPECT_TRUE(Overlap());
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].id, c.id);
    }
}

TEST_F(OverlapTest, EntryCountBeyondTheTableIsClamped) {
    MappingTableData data = mapping.WorkingCopy();
    // The count far exceeds the table; clamped to the empty table, the check finds no overlap and
    // passes.
    data.entryCount = 100000;
    local.EditText(CLocalNodePage::kArea1Size, "10");
    ASSERT_TRUE(local.Validate(kDecimal, prompter));
    EXPECT_TRUE(CheckLocalOtherOverlap(local.Values(), data, prompter));
}

}  // namespace
