#pragma once
#include <cstdio>
#include <string>

// A 16-bit word as the commands print it: "0x" and four upper-case hex digits.
inline std::string Hex4(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%.4X", value);
    return buffer;
}
