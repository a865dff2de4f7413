/*
 * Checks the message table through MessageText and FormatMessage. Known ids give their Japanese
 * texts and an unknown id gives an empty string. Inserts must replace both numbered %1 slots and
 * printf-style %d and %s slots.
 */
#include <gtest/gtest.h>

#include "model/Messages.h"

TEST(Messages, TextsAreTheSystemsOwn) {
    EXPECT_EQ(MessageText(Msg::kFileNotFound), "ﾌｧｲﾙが見つかりません。");
    EXPECT_EQ(MessageText(Msg::kUntitled), "無題");
    EXPECT_EQ(MessageText(-5), "");
}

TEST(Messages, InsertsFillNumberedAndPrintfSlots) {
    // 0x%X style middleware codes arrive preformatted as inserts.
    int numbered = -1, printfStyle = -1;
    // Scans ids upward until it has found one text with a %1 slot and one with a %d or %s slot, so
    // the test does not depend on which ids hold them. The 65536 bound ends the search if no such
    // text exists.
    for (int id = 1; id < 65536 && (numbered < 0 || printfStyle < 0); ++id) {
        const std::string text = MessageText(id);
        if (numbered < 0 && text.find("%1") != std::string::npos) numbered = id;
        if (printfStyle < 0 && (text.find("%d") != std::string::npos || text.find("%s") != std::string::npos))
            printfStyle = id;
    }
    ASSERT_GT(numbered, 0) << "no text has a numbered slot";
    ASSERT_GT(printfStyle, 0) << "no text has a printf-style slot";
    const std::string withCode = FormatMessage(numbered, {"0x8a1b"});
    EXPECT_NE(withCode.find("0x8a1b"), std::string::npos);
    EXPECT_EQ(withCode.find("%1"), std::string::npos);
    // A missing insert leaves the slot empty rather than printing garbage.
    EXPECT_EQ(FormatMessage(numbered, {}).find('%'), std::string::npos);
    // Two inserts are passed in case the printf-style text has more than one slot, but only the
    // first insert, "12", is looked for in the result.
    const std::string filled = FormatMessage(printfStyle, {"12", "34"});
    EXPECT_EQ(filled.find("%d"), std::string::npos) << filled;
    EXPECT_EQ(filled.find("%s"), std::string::npos) << filled;
    EXPECT_NE(filled.find("12"), std::string::npos) << filled;
}
