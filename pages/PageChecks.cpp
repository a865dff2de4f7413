/*
 * Copies a settings record into the editor pages, checks and stores the pages back into a scratch
 * record, and checks the local node areas against the mapping table. Loading fills each page's
 * values first and only then shows the working copies in the given radix. Checking runs in a fixed
 * order (panel, system, local node, mapping), and each page is stored into the scratch record only
 * after its own validation passes. A refusal therefore leaves the later pages unstored. The
 * overlap check reads only its two value structures and does not use the pages.
 */
#include "pages/PageChecks.h"

#include <string>

#include "model/AreaType.h"
#include "model/Prompter.h"
#include "pages/ExtensionPage.h"
#include "pages/LocalNodePage.h"
#include "pages/MappingTablePage.h"
#include "pages/SystemSettingPage.h"
#include "pages/UnitAreaPanel.h"

void LoadPagesFromRecord(PageSet& pages, const CUnitSettings& record, int radix) {
    pages.panel.InitFromRecord(record, radix);
    pages.system.LoadValues(record.GetSystemSettings());
    pages.local.LoadValues(record.GetLocalNodeArea());
    pages.mapping.ClearAll();
    pages.mapping.LoadValues(record.GetMappingTable());
    pages.system.ShowWorkingCopy(radix);
    pages.local.ShowWorkingCopy(radix);
    pages.mapping.ShowWorkingCopy(radix);
    pages.mapping.PublishRows();
    // A null extension means the extension settings are off, so it is neither loaded nor shown.
    if (pages.extension) {
        pages.extension->LoadFromRecord(record);
        pages.extension->ShowWorkingCopy(record, radix, 1);
    }
}

bool CheckAllPages(PageSet& pages, bool forSave, int radix, CUnitSettings& scratch, IPrompter& prompter) {
    if (!pages.panel.CheckUnitArea(forSave, prompter)) return false;
    // The word SetUnitArea returns is kept on the panel and copied into the scratch record's pc
    // part, so both hold the same value before the later pages are checked.
    pages.panel.unitAreaWord = scratch.SetUnitArea(pages.panel.WorkingCopy());
    scratch.pc.unitAreaWord = pages.panel.unitAreaWord;

    if (!pages.system.Validate(radix, prompter)) return false;
    pages.system.StoreInto(scratch);

    if (!pages.local.Validate(radix, prompter)) return false;
    pages.local.StoreInto(scratch);

    if (!pages.mapping.Validate(radix, prompter)) return false;
    pages.mapping.StoreInto(scratch);
    // The extension page has no validation step and is stored as it is, once the mapping table
    // passes.
    if (pages.extension) pages.extension->StoreInto(scratch);
    return true;
}

bool CheckLocalOtherOverlap(const LocalNodeValues& local, const MappingTableData& table, IPrompter& prompter) {
    struct Local {
        uint8_t type;
        uint16_t start;
        uint16_t size;
        int messageArea1;
        int messageArea2;
    };
    const Local areas[2] = {
        {local.localArea1Type, local.localArea1Start, local.localArea1Size, 33034, 33035},
        {local.localArea2Type, local.localArea2Start, local.localArea2Size, 33036, 33037},
    };
    // Clamping keeps the loop inside rows when entryCount is larger than kMaxMappingEntries.
    const uint32_t count = table.entryCount > kMaxMappingEntries ? kMaxMappingEntries : table.entryCount;
    for (const Local& l : areas) {
        // An area of size zero occupies nothing, so it cannot overlap anything.
        if (l.size == 0) continue;
        for (int other = 1; other <= 2; ++other) {
            // Ranges are compared only between areas of the same area type.
            if (l.type != (other == 1 ? table.mapArea1Type : table.mapArea2Type)) continue;
            const int startWord = other == 1 ? MappingRow::kArea1StartChannel : MappingRow::kArea2StartChannel;
            const int sizeWord = other == 1 ? MappingRow::kArea1Size : MappingRow::kArea2Size;
            for (uint32_t i = 0; i < count; ++i) {
                const MappingRow& r = table.rows[i];
                // A row whose node number is zero is not in use.
                if (r.words[MappingRow::kNodeNumber] == 0) continue;
                if (!RangesDisjoint(l.start, l.size, r.words[startWord], r.words[sizeWord])) {
                    // The message depends on which local area and which mapping area collide. The
                    // row is reported 1-based: index 4 shows as "5".
                    prompter.Message(other == 1 ? l.messageArea1 : l.messageArea2, {std::to_string(i + 1)});
                    return false;
                }
            }
        }
    }
    return true;
}
