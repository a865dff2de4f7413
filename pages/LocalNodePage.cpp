/*
 * Holds the working copy of a unit's two local node areas: an area type picked from a list, plus
 * start, size and common memory start texts typed in the current radix. The constructor or
 * InitFromRecord fills m_values, and ShowWorkingCopy turns it into list indexes and texts. Edits
 * change only those indexes and texts and raise the modified notice. Validate parses the texts
 * back, writes each value into m_values as soon as it passes, and stops at the first failing rule
 * with a message and a focus request. ConvertRadix rewrites the texts when the display radix
 * changes.
 */
#include "pages/LocalNodePage.h"

#include <cstring>

#include "model/AreaType.h"
#include "model/Prompter.h"
#include "model/ValueText.h"

// The defaults pick CIO for area 1 and DM for area 2 before the first display.
CLocalNodePage::CLocalNodePage() {
    m_values.localArea1Type = AreaType::CIO;
    m_values.localArea2Type = AreaType::DM;
    ShowWorkingCopy(m_radix);
}

// Turns an edit into its field id for RequestFocus. The table is indexed directly, so its order
// must match the Edit enumeration and callers pass a value below kEditCount.
int CLocalNodePage::FieldOf(Edit edit) {
    static const int kFields[kEditCount] = {Field::kLocalArea1Start, Field::kLocalArea1Size,
                                            Field::kLocalArea1ComStart, Field::kLocalArea2Start,
                                            Field::kLocalArea2Size, Field::kLocalArea2ComStart};
    return kFields[edit];
}

void CLocalNodePage::InitFromRecord(const CUnitSettings& record, int radix) {
    std::memset(&m_values, 0, sizeof m_values);
    m_values = record.GetLocalNodeArea();
    ShowWorkingCopy(radix);
}

void CLocalNodePage::ShowWorkingCopy(int radix) {
    m_radix = radix;
    m_list[0] = AreaType::IndexFromCode(m_values.localArea1Type);
    m_list[1] = AreaType::IndexFromCode(m_values.localArea2Type);
    m_text[kArea1Start] = FormatForRadix(m_values.localArea1Start, radix);
    m_text[kArea1Size] = FormatForRadix(m_values.localArea1Size, radix);
    m_text[kArea1ComStart] = FormatForRadix(m_values.localArea1ComStart, radix);
    m_text[kArea2Start] = FormatForRadix(m_values.localArea2Start, radix);
    m_text[kArea2Size] = FormatForRadix(m_values.localArea2Size, radix);
    m_text[kArea2ComStart] = FormatForRadix(m_values.localArea2ComStart, radix);
    m_focus.Clear();
}

void CLocalNodePage::SelectArea(int area, int index) {
    // Areas are numbered 1 and 2. An out-of-range index or an unchanged selection leaves the page
    // unmodified.
    if ((area != 1 && area != 2) || index < 0 || index >= AreaType::kListCount) return;
    int& sel = m_list[area - 1];
    if (sel == index) return;
    sel = index;
    NotifyModified();
}

bool CLocalNodePage::EditText(Edit edit, const std::string& text) {
    // CheckInputText must accept the text in the current radix with at most 5 characters. An
    // unchanged text returns true without a modified notice.
    if (edit < 0 || edit >= kEditCount || !CheckInputText(text, m_radix, 5)) return false;
    if (m_text[edit] != text) {
        m_text[edit] = text;
        NotifyModified();
    }
    return true;
}

void CLocalNodePage::ConvertRadix(int newRadix) {
    if (newRadix == m_radix) return;
    for (std::string& t : m_text) t = ReformatForRadix(t, newRadix);
    m_radix = newRadix;
}

bool CLocalNodePage::Validate(int radix, IPrompter& prompter) {
    m_focus.Clear();
    int32_t v[kEditCount];
    // All six texts are parsed up front in the radix passed in, which may differ from m_radix.
    for (int i = 0; i < kEditCount; ++i) v[i] = ParseDisplayText(m_text[i], radix);

    // One row of rules per area: its list index, edits, largest size, common area number, message
    // ids and member pointers into LocalNodeValues, so one loop checks both areas.
    struct AreaRules {
        int listIndex;
        Edit start, size, comStart;
        int32_t maxSize;
        int commonArea;
        int startMessage, sizeMessage, comMessage;
        uint8_t LocalNodeValues::*type;
        uint16_t LocalNodeValues::*startField;
        uint16_t LocalNodeValues::*sizeField;
        uint16_t LocalNodeValues::*comField;
    };
    const AreaRules areas[2] = {
        {m_list[0], kArea1Start, kArea1Size, kArea1ComStart, kCommonArea1Words, 1, 32830, 32831, 32832,
         &LocalNodeValues::localArea1Type, &LocalNodeValues::localArea1Start, &LocalNodeValues::localArea1Size,
         &LocalNodeValues::localArea1ComStart},
        {m_list[1], kArea2Start, kArea2Size, kArea2ComStart, kCommonArea2Words, 2, 32833, 32834, 32835,
         &LocalNodeValues::localArea2Type, &LocalNodeValues::localArea2Start, &LocalNodeValues::localArea2Size,
         &LocalNodeValues::localArea2ComStart},
    };
    for (const AreaRules& a : areas) {
        // The type code is stored before any check, so it is kept even when validation stops.
        m_values.*a.type = AreaType::CodeFromIndex(a.listIndex);
        const int32_t start = v[a.start], size = v[a.size], com = v[a.comStart];
        // Checks run start, then size, then common start. Each value is narrowed to 16 bits only
        // after it passes, so a failure leaves the earlier fields already updated.
        if (!IsStartAddressValid(a.listIndex, start)) {
            prompter.Message(a.startMessage);
            RequestFocus(FieldOf(a.start));
            return false;
        }
        m_values.*a.startField = static_cast<uint16_t>(start);
        if (size < 0 || size > a.maxSize || !IsAreaEndValid(a.listIndex, start, size)) {
            prompter.Message(a.sizeMessage);
            RequestFocus(FieldOf(a.size));
            return false;
        }
        m_values.*a.sizeField = static_cast<uint16_t>(size);
        if (!IsCommonMemoryRangeValid(com, size, a.commonArea)) {
            prompter.Message(a.comMessage);
            RequestFocus(FieldOf(a.comStart));
            return false;
        }
        m_values.*a.comField = static_cast<uint16_t>(com);
    }
    // Only when both areas use the same list entry must their ranges not overlap; for example
    // start 0 size 10 against start 5 size 10 share words 5 to 9.
    if (m_list[0] == m_list[1] &&
        !RangesDisjoint(m_values.localArea1Start, m_values.localArea1Size, m_values.localArea2Start,
                        m_values.localArea2Size)) {
        prompter.Message(33065);
        return false;
    }
    return true;
}
