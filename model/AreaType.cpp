/*
 * Maps PLC memory area codes to and from their positions in a 17-entry list and to their names,
 * and gives each area's address limits. CodeFromName walks the list through CodeFromIndex and
 * NameFromCode, so the three must stay in step; RangesDisjoint tests two channel ranges for
 * overlap.
 */
#include "model/AreaType.h"

namespace AreaType {

uint8_t CodeFromIndex(int index) {
    if (index == 1) return WR;
    if (index == 2) return HR;
    if (index == 3) return DM;
    // Positions 4 to 16 are the EM banks: 4 + 156 = 160 = EM0 and 16 + 156 = 172 = EMC.
    if (index >= 4 && index <= 16) return static_cast<uint8_t>(index + 156);
    // Position 0 and any position outside 0..16 give CIO.
    return CIO;
}

int IndexFromCode(uint8_t code) {
    if (code == WR) return 1;
    if (code == HR) return 2;
    if (code == DM) return 3;
    if (code >= EM0 && code <= EMC) return code - 156;
    return 0;
}

bool IsKnownCode(uint8_t code) {
    return code == CIO || code == WR || code == HR || code == DM || (code >= EM0 && code <= EMC);
}

std::string NameFromCode(uint8_t code) {
    switch (code) {
    case CIO: return "CIO";
    case WR: return "WR";
    case HR: return "HR";
    case DM: return "DM";
    default: break;
    }
    if (code >= EM0 && code <= EMC) {
        static const char kDigits[] = "0123456789ABC";
        return std::string("EM") + kDigits[code - EM0];
    }
    return std::string();
}

bool CodeFromName(const std::string& name, uint8_t& code) {
    for (int i = 0; i < kListCount; ++i) {
        uint8_t c = CodeFromIndex(i);
        if (NameFromCode(c) == name) {
            code = c;
            return true;
        }
    }
    return false;
}

int HighestStart(uint8_t code) {
    if (code == CIO) return 6143;
    if (code == WR || code == HR) return 511;
    if (code == DM || (code >= EM0 && code <= EMC)) return 32767;
    return 0;
}

int AreaEnd(uint8_t code) {
    if (code == CIO) return 6144;
    if (code == WR || code == HR) return 512;
    if (code == DM || (code >= EM0 && code <= EMC)) return 32768;
    return 0;
}

}  // namespace AreaType

bool RangesDisjoint(uint16_t a, uint16_t na, uint16_t b, uint16_t nb) {
    if (na == 0 || nb == 0) return true;
    // Widened so that an end such as 65535 + 2 - 1 does not wrap to 0 in 16 bits.
    const int32_t sa = a, sb = b, la = na, lb = nb;
    if (sb <= sa && sa <= sb + lb - 1) return false;
    if (sa < sb && sb <= sa + la - 1) return false;
    return true;
}
