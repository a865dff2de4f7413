/*
 * Reads and writes a unit's settings as comma-separated text lines and keeps the file's path and
 * save state. Apply splits the bytes into lines, picks the name dialect from the first line,
 * resets the record and feeds each line to a CFileReader, whose section state routes key lines to
 * one Read method per section; Finish then repeats the checks that span lines, and any error shows
 * a warning. Serialize writes the same sections with English names through CLineWriter. Load and
 * Save wrap these with optional dialogs, ReadWholeFile and WriteFileAtomically.
 */
#include "model/SettingsFile.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/AreaType.h"
#include "model/FileIo.h"
#include "platform/FileSystemOps.h"
#include "model/Messages.h"
#include "model/Prompter.h"

namespace {

// The sections and keys of the file, in the order they are written.
enum Slot {
    // Section slots come first (kTypeSection to kExtensionSection), then each section's keys as
    // one contiguous run; FindKey and the section loop search by range, so a slot inserted outside
    // its run breaks parsing.
    kTypeSection,
    kVersionSection,
    kCommSection,
    kSystemSection,
    kUnitAreaSection,
    kMappingSection,
    kLocalSection,
    kExtensionSection,
    kRelayPlc,
    kTargetPlc,
    kUnitNumber,
    kMapMethod,
    kStartupMethod,
    kConfirmMessage,
    kBroadcastType,
    kIpMethod,
    kSubnetMask,
    kIpAddress,
    kNodeCount,
    kSend1Start,
    kSend1Size,
    kSend2Start,
    kSend2Size,
    kTokenWatchdog,
    kMinFrameInterval,
    kNodeName,
    kMinFrameWait,
    kMapArea1,
    kMapArea2,
    kNodeNumber,
    kMapOffset1,
    kMapSize1,
    kMapOffset2,
    kMapSize2,
    kLocalArea1,
    kLocalSize1,
    kLocalCom1,
    kLocalArea2,
    kLocalSize2,
    kLocalCom2,
    kSendDataOrder,
    kEtherBaudRate,
    kReceiveDataOrder,
    kExtensionCheck,
    kSlotCount
};

// English, Japanese (Shift_JIS bytes) and old-version names of each slot.
const char* const kNames[kSlotCount][3] = {
    {"Type", "\x8C`\x8E\xAE", "Type"},
    {"Version", "\x83o\x81[\x83W\x83\x87\x83\x93", "Version"},
    {"Communication settings", "\x92\xCA\x90M\x90\xDD\x92\xE8", "Communication settings"},
    {"CPU Bus Unit system setting", "CPU\x8D\x82\x8B@\x94\\\x83V\x83X\x83" "e\x83\x80\x90\xDD\x92\xE8", "CPU Bus Unit system setting"},
    {"Unit area setting", "\x83\x86\x83j\x83" "b\x83g\x83G\x83\x8A\x83" "A\x90\xDD\x92\xE8", "Unit area setting"},
    {"FA Link mapping area table", "\x82" "e\x82`\x83\x8A\x83\x93\x83N\x8A\x84\x95t\x83G\x83\x8A\x83" "A\x83" "e\x81[\x83u\x83\x8B", "FA Link mapping area table"},
    {"Local node setup area", "\x8E\xA9\x83m\x81[\x83h\x90\xDD\x92\xE8\x97\xCC\x88\xE6", "Local node setup area"},
    {"Extension Setting", "\x8Ag\x92\xA3\x90\xDD\x92\xE8", "Extension Setting"},
    {"RelayPLC", "Dummy", "Dummy"},
    {"TargetPLC", "Dummy", "Dummy"},
    {"Unit Number", "\x83\x86\x83j\x83" "b\x83g\x94\xD4\x8D\x86", "Unit No."},
    {"FA Link mapping table method", "\x82" "e\x82`\x83\x8A\x83\x93\x83N\x8A\x84\x95t\x83" "e\x81[\x83u\x83\x8B\x8Ai\x94[\x95\xFB\x8E\xAE", "FA Link mapping table method"},
    {"FA Link startup method", "\x82" "e\x82`\x83\x8A\x83\x93\x83N\x8BN\x93\xAE\x95\xFB\x8E\xAE", "FA Link startup method"},
    {"Confirm message protocol", "\x83\x81\x83" "b\x83Z\x81[\x83W\x8E\xE8\x8F\x87\x8Am\x94" "F", "Confirm message protocol"},
    {"Broadcast type", "\x83u\x83\x8D\x81[\x83h\x83L\x83\x83\x83X\x83g\x8C`\x8E\xAE", "Broadcast type"},
    {"IP address set method", "IP\x83" "A\x83h\x83\x8C\x83X\x90\xDD\x92\xE8\x95\xFB\x8E\xAE", "IP address set method"},
    {"Sub-net Mask", "\x83T\x83u\x83l\x83" "b\x83g\x83}\x83X\x83N", " Sub-net Mask"},
    {"IP address", "IP\x83" "A\x83h\x83\x8C\x83X", "IP address"},
    {"No. of nodes in FA link", "\x82" "e\x82`\x83\x8A\x83\x93\x83N\x8D\\\x90\xAC\x83m\x81[\x83h\x90\x94", "No. of nodes in FA link"},
    {"Start address of send area 1", "\x91\x97\x90M\x97\xCC\x88\xE6\x82P\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "Start address of send area 1"},
    {"Size of setting send area 1", "\x91\x97\x90M\x97\xCC\x88\xE6\x82P\x83T\x83" "C\x83Y", "Size of setting send area 1"},
    {"Start address of send area 2", "\x91\x97\x90M\x97\xCC\x88\xE6\x82Q\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "Start address of send area 2"},
    {"Size of setting send area 2", "\x91\x97\x90M\x97\xCC\x88\xE6\x82Q\x83T\x83" "C\x83Y", "Size of setting send area 2"},
    {"Token watchdog timer", "\x83g\x81[\x83N\x83\x93\x8A\xC4\x8E\x8B\x83^\x83" "C\x83\x80\x83" "A\x83" "E\x83g\x8E\x9E\x8A\xD4", "Token watchdog timer"},
    {"Allowed min. frame interval", "\x8D\xC5\x8F\xAC\x8B\x96\x97" "e\x83t\x83\x8C\x81[\x83\x80\x8A\xD4\x8Au", "Allowed min. frame interval"},
    {"Node name", "\x83m\x81[\x83h\x96\xBC", "Node name"},
    {"Allowed min. frame interval wait time", "\x89\xBC\x91z\x83" "A\x83h\x83\x8C\x83X\x8B\xF3\x8A\xD4\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "Start address of virtual address area"},
    {"Start address of area 1 in mapping area", "\x97\xCC\x88\xE6\x82P\x8A\x84\x95t\x83G\x83\x8A\x83" "A\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "Start address of area 1 in mapping area"},
    {"Start address of area 2 in mapping area", "\x97\xCC\x88\xE6\x82Q\x8A\x84\x95t\x83G\x83\x8A\x83" "A\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "Start address of area 2 in mapping area"},
    {"Node number", "\x83m\x81[\x83h\x94\xD4\x8D\x86", "Node number"},
    {"Offset size of setting area 1", "\x97\xCC\x88\xE6\x82P\x83I\x83t\x83Z\x83" "b\x83g", "Offset size of setting area 1"},
    {"Size of setting area 1", "\x97\xCC\x88\xE6\x82P\x83T\x83" "C\x83Y", "Size of setting area 1"},
    {"Offset size of setting area 2", "\x97\xCC\x88\xE6\x82Q\x83I\x83t\x83Z\x83" "b\x83g", " offset size of setting area 1"},
    {"Size of setting area 2", "\x97\xCC\x88\xE6\x82Q\x83T\x83" "C\x83Y", "Size of setting area 2"},
    {"Memory area of area 1", "\x97\xCC\x88\xE6\x82P\x8E\xED\x95\xCA", "Memory area of area 1"},
    {"Size of setting area 1", "\x97\xCC\x88\xE6\x82P\x83T\x83" "C\x83Y", "Size of setting area 1"},
    {"COM start address of area 1", "\x97\xCC\x88\xE6\x82PCOM\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "COM start address of area 1"},
    {"Memory area of area 2", "\x97\xCC\x88\xE6\x82Q\x8E\xED\x95\xCA", "Memory area of area 2"},
    {"Size of setting area 2", "\x97\xCC\x88\xE6\x82Q\x83T\x83" "C\x83Y", "Size of setting area 2"},
    {"COM start address of area 2", "\x97\xCC\x88\xE6\x82QCOM\x90\xE6\x93\xAA\x83" "A\x83h\x83\x8C\x83X", "COM start address of area 2"},
    {"Send Data Order", "\x91\x97\x90M\x83" "f\x81[\x83^\x95\xC0\x82\xD1", "Send Data Order"},
    {"Ether Baud Rate", "\x92\xCA\x90M\x91\xAC\x93x", "Ether Baud Rate"},
    {"Receive Data Order", "\x8E\xF3\x90M\x83" "f\x81[\x83^\x95\xC0\x82\xD1", "Receive Data Order"},
    {"Extension Setting Check", "\x8Ag\x92\xA3\x90\xDD\x92\xE8\x83`\x83" "F\x83" "b\x83N", "Extension Setting Check"},
};

// Indexes the second dimension of kNames; Serialize always writes kEnglish.
enum Dialect { kEnglish = 0, kJapanese = 1, kOldVersion = 2 };

const char kCommentSection[] = "COMMENT";
// Sections end at kExtensionSection; the comment section takes the next index so that m_section
// can hold it.
constexpr int kSectionCount = kExtensionSection + 1;
constexpr int kCommentSectionIndex = kSectionCount;

// Splits at the first comma; with none, the whole text goes to first and rest is empty.
void SplitFirst(const std::string& text, std::string& first, std::string& rest) {
    size_t comma = text.find(',');
    if (comma == std::string::npos) {
        first = text;
        rest.clear();
    } else {
        first = text.substr(0, comma);
        rest = text.substr(comma + 1);
    }
}

// The text up to the first comma, or all of it.
std::string FirstField(const std::string& text) {
    return text.substr(0, text.find(','));
}

// A text value as the record keeps it: a NUL byte ends it as the comma does, so a value that
// starts with one counts as empty (the default stays) instead of being kept as an empty text
// that a save and reload would turn back into the default.
std::string TextField(const std::string& text) {
    std::string field = FirstField(text);
    return field.substr(0, field.find('\0'));
}

// Leading decimal digits with an optional sign, as atoi reads them; saturates instead of overflowing.
long long ReadNumber(const std::string& text) {
    // Spaces and tabs before the sign are skipped and anything after the digits is ignored, so
    // "12abc" gives 12 and "abc" gives 0. Digits stop adding once the value passes 2^40, which
    // keeps later sums from overflowing while still failing every range check.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < (1LL << 40)) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// The send area values are written as 0x%x; reading them back as hex keeps them across
// a load and save instead of turning every one into 0.
int32_t ReadCarried(const std::string& text) {
    // Example: "0x1f" gives 31. HexNumber writes an int32 through uint32, so -1 is saved as
    // "0xffffffff" and read back here as -1.
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
        uint32_t value = 0;
        for (size_t i = 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            char c = static_cast<char>(text[i] | 0x20);
            value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        return static_cast<int32_t>(value);
    }
    // Without the 0x prefix the text is read as decimal.
    return static_cast<int32_t>(ReadNumber(text));
}

// The text after the first quote up to the next quote, or to the end when there is no closing
// quote; no quote at all gives empty.
std::string TextBetweenQuotes(const std::string& text) {
    size_t open = text.find('"');
    if (open == std::string::npos) return {};
    size_t close = text.find('"', open + 1);
    return text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// An unknown code is written as CIO, so the file always names an area that CodeFromName accepts.
std::string AreaNameForFile(uint8_t code) {
    std::string name = AreaType::NameFromCode(code);
    return name.empty() ? "CIO" : name;
}

// One pass over a file's lines; owns the error flags of that read.
class CFileReader {
public:
    // m_image aliases record.pc; every value read goes straight into the record, which Apply reset
    // beforehand.
    CFileReader(CUnitSettings& record, CSettingsFile& file, IConnectionSink* sink, Dialect dialect)
        : m_record(record), m_image(record.pc), m_file(file), m_sink(sink), m_dialect(dialect) {}

    void ApplyLine(const std::string& line);
    void Finish();
    bool HadErrors() const { return m_valueError || m_mappingError; }

private:
    // The key text of the slot in this file's dialect.
    const char* Name(int slot) const { return kNames[slot][m_dialect]; }
    // The first slot in [firstSlot, lastSlot] whose name matches exactly, or -1; each section
    // passes its own run of keys.
    int FindKey(const std::string& key, int firstSlot, int lastSlot) const {
        for (int slot = firstSlot; slot <= lastSlot; ++slot)
            if (key == Name(slot)) return slot;
        return -1;
    }

    // A number in [low, high] is stored; any other sets the value error flag and gives fallback.
    long long Ranged(const std::string& text, long long low, long long high, long long fallback) {
        // Text without digits reads as 0 and is stored when 0 is in range.
        long long value = ReadNumber(text);
        if (value >= low && value <= high) return value;
        m_valueError = true;
        return fallback;
    }

    void ReadCommunication(const std::string& key, const std::string& value);
    void ReadSystem(const std::string& key, const std::string& value);
    void ReadUnitArea(const std::string& key, const std::string& value);
    void ReadMapping(const std::string& key, const std::string& value);
    void ReadLocal(const std::string& key, const std::string& value);
    void ReadExtension(const std::string& key, const std::string& value);
    void ReadOctets(const std::string& value, uint8_t octets[4], const uint8_t fallback[4]);
    void ReadAreaStart(const std::string& value, uint8_t& type, uint16_t& start);
    // Reads a list of values into consecutive entries; store returns false to end the list.
    template <typename Store>
    void ReadList(const std::string& value, Store store);

    CUnitSettings& m_record;
    SettingsImage& m_image;
    CSettingsFile& m_file;
    IConnectionSink* m_sink;
    Dialect m_dialect;
    // Starts in the type section, so lines before any section header are read as type lines.
    int m_section = kTypeSection;
    // Set once a relay PLC name is read; a later target PLC line then sets the sink's connection
    // type to 1, while a relay line after the target line comes too late for it.
    bool m_relay = false;
    // m_valueError marks a rejected value; m_mappingError makes Finish discard the whole mapping
    // table.
    bool m_valueError = false;
    bool m_mappingError = false;
};

// Once a COMMENT line is seen, every later non-empty line is comment text joined by "\n"; no
// section header ends it.
void CFileReader::ApplyLine(const std::string& line) {
    if (line.empty()) return;
    if (m_section == kCommentSectionIndex) {
        m_record.comment += "\n" + line;
        return;
    }
    std::string first, rest;
    SplitFirst(line, first, rest);
    // A line whose first field names a section switches to that section and is then read like a
    // key line of it; a key line has an empty first field, so the section stays.
    if (first == kCommentSection) {
        m_section = kCommentSectionIndex;
    } else {
        for (int section = kTypeSection; section < kSectionCount; ++section)
            if (first == Name(section)) m_section = section;
    }

    // Type and version are values on their own header line: "Type,MODEL," stores MODEL. An empty
    // value leaves the default.
    if (m_section == kTypeSection || m_section == kVersionSection) {
        std::string text = TextField(rest);
        if (text.empty()) return;
        if (m_section == kTypeSection)
            CopyText(m_image.modelName, sizeof m_image.modelName, text);
        else
            CopyText(m_image.protocolVersion, sizeof m_image.protocolVersion, text);
        return;
    }
    if (m_section == kCommentSectionIndex) {
        // The header line's rest is the comment's first line: "COMMENT,a,b" gives "a,b".
        m_record.comment += rest;
        return;
    }
    std::string key, value;
    // A key line ",Key,value..." has rest "Key,value...", so value holds every field after the
    // key.
    SplitFirst(rest, key, value);
    switch (m_section) {
    case kCommSection: ReadCommunication(key, value); break;
    case kSystemSection: ReadSystem(key, value); break;
    case kUnitAreaSection: ReadUnitArea(key, value); break;
    case kMappingSection: ReadMapping(key, value); break;
    case kLocalSection: ReadLocal(key, value); break;
    case kExtensionSection: ReadExtension(key, value); break;
    default: break;
    }
}

// Handles slots kRelayPlc to kUnitNumber; names are taken between quotes, and each accepted value
// is also passed to the sink when there is one.
void CFileReader::ReadCommunication(const std::string& key, const std::string& value) {
    int slot = FindKey(key, kRelayPlc, kUnitNumber);
    if (slot < 0) return;
    if (slot == kRelayPlc) {
        std::string name = TextBetweenQuotes(value);
        if (name.empty()) return;
        m_record.relayPlc = name;
        if (m_sink) m_sink->SetGatewayDeviceString(name);
        m_relay = true;
    } else if (slot == kTargetPlc) {
        std::string number, remainder;
        SplitFirst(value, number, remainder);
        // The number is stored even when the quoted name after it is missing.
        if (!number.empty()) m_record.targetPlcNumber = static_cast<uint32_t>(ReadNumber(number));
        std::string name = TextBetweenQuotes(remainder);
        if (name.empty()) return;
        m_record.targetPlc = name;
        if (m_sink) {
            m_sink->SetDirectDeviceString(name);
            m_sink->SetConnectionType(m_relay ? 1 : 0);
        }
    } else {
        std::string text = FirstField(value);
        if (text.empty()) return;
        // Drops everything up to an 'x' and reads the rest as decimal, so "0x12" gives 12 (out of
        // range, so 0 and an error), while "0x0A" reads as 0.
        size_t x = text.find('x');
        if (x != std::string::npos) text = text.substr(x + 1);
        m_record.unitNumber = static_cast<uint32_t>(Ranged(text, 0, 15, 0));
        if (m_sink) m_sink->SetUnitNumber(m_record.unitNumber);
    }
}

// Reads four dot-separated parts of the value's first field, each checked against 0..255; a
// missing part reads as 0, so "192.168.1" gives 192.168.1.0.
void CFileReader::ReadOctets(const std::string& value, uint8_t octets[4], const uint8_t fallback[4]) {
    std::string rest = FirstField(value);
    for (int i = 0; i < 4; ++i) {
        size_t dot = rest.find('.');
        std::string part = rest.substr(0, dot);
        rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
        octets[i] = static_cast<uint8_t>(Ranged(part, 0, 255, 0));
    }
    if (m_valueError) std::memcpy(octets, fallback, 4);
}

void CFileReader::ReadSystem(const std::string& key, const std::string& value) {
    int slot = FindKey(key, kMapMethod, kNodeCount);
    if (slot < 0) return;
    std::string text = FirstField(value);
    // An empty value keeps the default, except for the two address keys, which go on to ReadOctets
    // and read as zeros.
    if (text.empty() && slot != kSubnetMask && slot != kIpAddress) return;
    switch (slot) {
    case kMapMethod: m_image.mappingTableMethod = static_cast<uint16_t>(Ranged(text, 0, 1, 0)); break;
    case kStartupMethod: m_image.startupMethod = static_cast<uint16_t>(Ranged(text, 0, 1, 0)); break;
    case kConfirmMessage: m_image.confirmMessage = static_cast<uint16_t>(Ranged(text, 0, 1, 0)); break;
    case kBroadcastType: m_image.broadcastType = static_cast<uint16_t>(Ranged(text, 0, 1, 0)); break;
    // Example: "0x2" reads as 2; a value outside 0..3 gives 3.
    case kIpMethod:
        // The value is written as 0x%x; whatever its first two characters are, they are dropped.
        m_image.ipAddressMethod = static_cast<uint16_t>(Ranged(text.size() > 2 ? text.substr(2) : "", 0, 3, 3));
        break;
    case kSubnetMask: {
        static const uint8_t kDefaultMask[4] = {255, 255, 255, 0};
        ReadOctets(value, m_image.subnetMask, kDefaultMask);
        break;
    }
    case kIpAddress: {
        static const uint8_t kNoAddress[4] = {0, 0, 0, 0};
        ReadOctets(value, m_image.ipAddress, kNoAddress);
        break;
    }
    // Capped at kMaxMappingEntries, the entry count ReadList also enforces.
    case kNodeCount: m_image.faLinkNodeCount = static_cast<uint16_t>(Ranged(text, 0, kMaxMappingEntries, 0)); break;
    default: break;
    }
}

// The four send area values go into members of the file object, not the record, and are written
// back as they were read; the other keys are range-checked into the record's image.
void CFileReader::ReadUnitArea(const std::string& key, const std::string& value) {
    int slot = FindKey(key, kSend1Start, kMinFrameWait);
    if (slot < 0) return;
    std::string text = FirstField(value);
    if (text.empty()) return;
    switch (slot) {
    case kSend1Start: m_file.sendArea1Start = ReadCarried(text); break;
    case kSend1Size: m_file.sendArea1Size = ReadCarried(text); break;
    case kSend2Start: m_file.sendArea2Start = ReadCarried(text); break;
    case kSend2Size: m_file.sendArea2Size = ReadCarried(text); break;
    case kTokenWatchdog: m_image.tokenWatchdog = static_cast<uint16_t>(Ranged(text, 0, 255, 50)); break;
    case kMinFrameInterval: m_image.minFrameInterval = static_cast<uint16_t>(Ranged(text, 0, 50, 1)); break;
    case kMinFrameWait: m_image.minFrameWait = static_cast<uint16_t>(Ranged(text, 0, 15, 0)); break;
    // The node name is stored from its first field through CopyText, with no range check.
    case kNodeName: CopyText(m_image.nodeName, sizeof m_image.nodeName, text); break;
    default: break;
    }
}

// "DM,100" sets type DM and start 100. An unknown name sets CIO and flags an error, and the start
// is then checked against that area's HighestStart, so "DM,7000" is kept but "EMZ,7000" gives CIO
// with start 0. An empty name keeps both old values.
void CFileReader::ReadAreaStart(const std::string& value, uint8_t& type, uint16_t& start) {
    std::string name, rest;
    SplitFirst(value, name, rest);
    if (name.empty()) return;
    if (!AreaType::CodeFromName(name, type)) {
        type = AreaType::CIO;
        m_valueError = true;
    }
    start = static_cast<uint16_t>(Ranged(FirstField(rest), 0, AreaType::HighestStart(type), 0));
}

// Item i of the list goes to entry i; an empty item (two commas together, or the trailing comma
// every saved list ends with) ends the list, so "3,5,," stores two values.
template <typename Store>
void CFileReader::ReadList(const std::string& value, Store store) {
    // Walked by position: cutting the rest off anew for each item copies a 128-entry list over
    // and over, most of the time a network of a few hundred files takes to load.
    size_t start = 0;
    for (int index = 0;; ++index) {
        const size_t comma = value.find(',', start);
        // With no comma left, npos takes the item to the end of the value.
        const std::string item = value.substr(start, comma == std::string::npos ? comma : comma - start);
        if (item.empty()) return;
        if (index >= kMaxMappingEntries) {
            // More entries than the table holds: keep the first 128 and say so.
            m_valueError = true;
            return;
        }
        // ReadNumber reads each item, so any text after its digits is ignored.
        if (!store(index, ReadNumber(item))) return;
        if (comma == std::string::npos) return;
        start = comma + 1;
    }
}

// A rejected value ends its list and sets m_mappingError, so Finish clears the whole table; only
// the node number line sets entryCount.
void CFileReader::ReadMapping(const std::string& key, const std::string& value) {
    int slot = FindKey(key, kMapArea1, kMapSize2);
    if (slot < 0) return;
    MappingEntry* entries = m_image.entries;
    auto fail = [this] {
        m_mappingError = true;
        return false;
    };
    switch (slot) {
    case kMapArea1: ReadAreaStart(value, m_image.mapArea1Type, m_image.mapArea1Start); break;
    case kMapArea2: ReadAreaStart(value, m_image.mapArea2Type, m_image.mapArea2Start); break;
    case kNodeNumber:
        // Reset so the count is only what this line stores.
        m_image.entryCount = 0;
        ReadList(value, [&](int i, long long v) {
            if (v < 0 || v > 254) return fail();
            entries[i].nodeNumber = static_cast<uint16_t>(v);
            // entryCount follows the last stored node number, so it is the list's length up to the
            // first rejected or empty item.
            m_image.entryCount = static_cast<uint32_t>(i + 1);
            return true;
        });
        break;
    case kMapOffset1:
        ReadList(value, [&](int i, long long v) {
            // The size line may have come first: the sum is checked whichever is read last.
            if (v < 0 || v > kCommonArea1Words - 1 || v + entries[i].area1Size > kCommonArea1Words) return fail();
            entries[i].area1Offset = static_cast<uint16_t>(v);
            return true;
        });
        break;
    case kMapSize1:
        ReadList(value, [&](int i, long long v) {
            // A negative size would pass the sum test and be stored as a huge one.
            long long end = entries[i].area1Offset + v;
            if (v < 0 || end > kCommonArea1Words) return fail();
            entries[i].area1Size = static_cast<uint16_t>(v);
            return true;
        });
        break;
    case kMapOffset2:
        ReadList(value, [&](int i, long long v) {
            if (v < 0 || v > kCommonArea2Words - 1 || v + entries[i].area2Size > kCommonArea2Words) return fail();
            entries[i].area2Offset = static_cast<uint16_t>(v);
            return true;
        });
        break;
    case kMapSize2:
        ReadList(value, [&](int i, long long v) {
            long long end = entries[i].area2Offset + v;
            if (v < 0 || end > kCommonArea2Words) return fail();
            entries[i].area2Size = static_cast<uint16_t>(v);
            return true;
        });
        break;
    default: break;
    }
}

// Area lines go through ReadAreaStart; sizes are checked against the area read so far, and Finish
// checks them again after all lines.
void CFileReader::ReadLocal(const std::string& key, const std::string& value) {
    int slot = FindKey(key, kLocalArea1, kLocalCom2);
    if (slot < 0) return;
    if (slot == kLocalArea1) return ReadAreaStart(value, m_image.localArea1Type, m_image.localArea1Start);
    if (slot == kLocalArea2) return ReadAreaStart(value, m_image.localArea2Type, m_image.localArea2Start);
    std::string text = FirstField(value);
    if (text.empty()) return;
    // Example: for type HR, start 500 with size 12 ends at 512 = AreaEnd(HR) and is kept; size 13
    // gives 0 and an error.
    auto size = [&](uint8_t type, uint16_t start) -> uint16_t {
        long long v = ReadNumber(text);
        long long end = start + v;
        if (v >= 0 && end <= AreaType::AreaEnd(type)) return static_cast<uint16_t>(v);
        m_valueError = true;
        return 0;
    };
    switch (slot) {
    case kLocalSize1: m_image.localArea1Size = size(m_image.localArea1Type, m_image.localArea1Start); break;
    case kLocalSize2: m_image.localArea2Size = size(m_image.localArea2Type, m_image.localArea2Start); break;
    // A common-memory start only has to lie inside its common area; its sum with the size is not
    // checked here.
    case kLocalCom1: m_image.localArea1ComStart = static_cast<uint16_t>(Ranged(text, 0, kCommonArea1Words - 1, 0)); break;
    case kLocalCom2: m_image.localArea2ComStart = static_cast<uint16_t>(Ranged(text, 0, kCommonArea2Words - 1, 0)); break;
    default: break;
    }
}

// The receive order list stores 16 as 1 and 0 as 0 in each entry; any other value flags an error
// but, unlike the mapping lists, leaves that entry and goes on with the next item.
void CFileReader::ReadExtension(const std::string& key, const std::string& value) {
    int slot = FindKey(key, kSendDataOrder, kExtensionCheck);
    if (slot < 0) return;
    if (slot == kReceiveDataOrder) {
        ReadList(value, [&](int i, long long v) {
            if (v == 16 || v == 0)
                m_image.entries[i].receiveDataOrder = v == 16 ? 1 : 0;
            else
                m_valueError = true;
            return true;
        });
        return;
    }
    std::string text = FirstField(value);
    if (text.empty()) return;
    switch (slot) {
    case kSendDataOrder: m_image.sendDataOrder = static_cast<uint16_t>(Ranged(text, 0, 1, 0)); break;
    case kEtherBaudRate: m_image.etherBaudRate = static_cast<uint16_t>(Ranged(text, 0, 1, 0)); break;
    case kExtensionCheck: {
        // Only "true" in any case turns the check on; any other text, "1" included, turns it off.
        bool on = text.size() == 4 && (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'r' &&
                  (text[2] | 0x20) == 'u' && (text[3] | 0x20) == 'e';
        m_record.extensionCheck = on ? 1 : 0;
        break;
    }
    default: break;
    }
}

void CFileReader::Finish() {
    // A local area's size was checked against the area named when it was read; the area line
    // may have come later and named a smaller one.
    auto fit = [this](uint8_t type, uint16_t start, uint16_t& size) {
        // Example: HR start 500 with size 20 ends at 520, past 512, so the size becomes 0.
        if (start + size <= AreaType::AreaEnd(type)) return;
        size = 0;
        m_valueError = true;
    };
    fit(m_image.localArea1Type, m_image.localArea1Start, m_image.localArea1Size);
    fit(m_image.localArea2Type, m_image.localArea2Start, m_image.localArea2Size);
    if (!m_mappingError) return;
    // A bad mapping value makes the whole table suspect: it is thrown away.
    m_image.mapArea1Start = m_image.mapArea2Start = 0;
    std::memset(m_image.entries, 0, sizeof m_image.entries);
    m_image.entryCount = 0;
    m_image.mapArea1Type = AreaType::CIO;
    m_image.mapArea2Type = AreaType::DM;
}

// Folds case by setting bit 0x20, so "TYPE" and "Type" both match; Apply also uses it to pick the
// dialect.
bool StartsWithTypeIgnoringCase(const std::string& field) {
    static const char kType[] = "type";
    if (field.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if ((field[i] | 0x20) != kType[i]) return false;
    return true;
}

}  // namespace

CSettingsFile::CSettingsFile(CUnitSettings& record, IPrompter& prompter, IConnectionSink* sink,
                             ISettingsFileDialogs* dialogs)
    : m_record(record), m_prompter(prompter), m_sink(sink), m_dialogs(dialogs) {}

// A settings text has a comma on its first line and a first field of "type" in any case or the
// Japanese type-section name. Example: "Type,X,\r\n" passes, while "Type\nA,B" fails because the
// line break comes before the comma.
bool CSettingsFile::IsSettingsText(const std::string& bytes) {
    // A text editor's byte order mark before the first line: the reader takes such a file too.
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const size_t comma = bytes.find(',', start);
    if (comma == std::string::npos || bytes.find('\n', start) < comma) return false;
    const std::string first = bytes.substr(start, comma - start);
    return StartsWithTypeIgnoringCase(first) || first == kNames[kTypeSection][kJapanese];
}

bool CSettingsFile::Apply(const std::string& bytes, bool oldVersion) {
    // CR LF ends a line; a CR left before it (a comment's line break) stays in the line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        size_t end = lf == std::string::npos ? bytes.size() : lf;
        size_t cut = end;
        // Only a CR right before an LF is dropped; a lone CR at the end of the bytes stays.
        if (lf != std::string::npos && cut > start && bytes[cut - 1] == '\r') --cut;
        lines.push_back(bytes.substr(start, cut - start));
        start = end + 1;
    }
    // Empty bytes leave the record untouched and count as a clean read.
    if (lines.empty()) return true;

    // A first field other than "type" means Japanese names; old-version names are used only when
    // the caller asks for them and the file starts with "type".
    Dialect dialect = kEnglish;
    if (!StartsWithTypeIgnoringCase(FirstField(lines.front())))
        dialect = kJapanese;
    else if (oldVersion)
        dialect = kOldVersion;

    // Reset before reading so that keys absent from the file keep their defaults rather than the
    // previous file's values.
    m_record.ResetToDefaults();
    CFileReader reader(m_record, *this, m_sink, dialect);
    for (const std::string& line : lines) reader.ApplyLine(line);
    reader.Finish();
    if (!reader.HadErrors()) return true;
    // The record keeps whatever was read; only the warning marks the errors.
    m_prompter.Message(Msg::kFileReadWarning, {}, PromptIcon::Warning);
    return false;
}

namespace {

// Builds the file text line by line; every line ends in CR LF as it is appended.
class CLineWriter {
public:
    explicit CLineWriter(size_t reserve) { m_out.reserve(reserve); }
    CLineWriter& Text(const std::string& text) {
        m_out += text;
        return *this;
    }
    CLineWriter& Text(const char* text) {
        m_out += text;
        return *this;
    }
    CLineWriter& Number(long long value) {
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, result.ptr);
        return *this;
    }
    CLineWriter& HexNumber(int32_t value) {
        char buffer[16];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(value), 16);
        m_out += "0x";
        m_out.append(buffer, result.ptr);
        return *this;
    }
    CLineWriter& Octets(const uint8_t o[4]) {
        return Number(o[0]).Text(".").Number(o[1]).Text(".").Number(o[2]).Text(".").Number(o[3]);
    }
    // A key line: an empty first field, then the key.
    CLineWriter& Key(int slot) { return Text(",").Text(kNames[slot][kEnglish]).Text(","); }
    // A section header: its English name followed by the comma padding the caller gives.
    CLineWriter& Section(int slot, const char* commas) { return Text(kNames[slot][kEnglish]).Text(commas); }
    void End() { m_out += "\r\n"; }
    // Every LF of the text becomes CR LF, so a comment's CR LF is stored as CR CR LF.
    void EndWithTextLines(const std::string& text) {
        for (char c : text) {
            if (c == '\n') m_out += '\r';
            m_out += c;
        }
        End();
    }
    // Moves the text out, leaving the writer's buffer in a moved-from state.
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

}  // namespace

std::string CSettingsFile::Serialize() const {
    const SettingsImage& pc = m_record.pc;
    // At most kMaxMappingEntries entries are written, even if entryCount is larger.
    const uint32_t count = pc.entryCount < kMaxMappingEntries ? pc.entryCount : kMaxMappingEntries;
    // Reserved ahead: about 2 KB of fixed lines, 48 characters per entry across the lists, plus
    // the comment.
    CLineWriter w(2048 + count * 48 + m_record.comment.size());
    auto list = [&](int slot, auto valueOf) {
        w.Key(slot);
        // An empty list is written as ",Key,," so that the reader's first item is empty and no
        // entry is stored.
        if (count == 0) w.Text(",");
        for (uint32_t i = 0; i < count; ++i) w.Number(valueOf(pc.entries[i])).Text(",");
        w.End();
    };
    // An empty name writes nothing, which the reader takes as no name at all.
    auto quoted = [&](const std::string& text) {
        if (!text.empty()) w.Text("\"").Text(text).Text("\"");
    };
    auto area = [&](int slot, uint8_t type, uint16_t start) {
        w.Key(slot).Text(AreaNameForFile(type)).Text(",").Number(start);
        w.End();
    };
    auto number = [&](int slot, long long value, const char* tail) {
        w.Key(slot).Number(value).Text(tail);
        w.End();
    };

    // Type and version go on their header lines, as the reader expects.
    w.Section(kTypeSection, ",").Text(TextOf(pc.modelName, sizeof pc.modelName)).Text(",");
    w.End();
    w.Section(kVersionSection, ",").Text(TextOf(pc.protocolVersion, sizeof pc.protocolVersion)).Text(",");
    w.End();
    w.Section(kCommSection, ",,");
    w.End();
    w.Key(kRelayPlc);
    quoted(m_record.relayPlc);
    w.End();
    // The target number, then the quoted name after a comma, which ReadCommunication splits at
    // that comma.
    w.Key(kTargetPlc).Number(static_cast<int32_t>(m_record.targetPlcNumber)).Text(",");
    quoted(m_record.targetPlc);
    w.End();
    number(kUnitNumber, static_cast<int32_t>(m_record.unitNumber), "");

    w.Section(kSystemSection, ",,");
    w.End();
    number(kMapMethod, pc.mappingTableMethod, "");
    number(kStartupMethod, pc.startupMethod, "");
    number(kConfirmMessage, pc.confirmMessage, "");
    number(kBroadcastType, pc.broadcastType, "");
    // Written as 0x%x (2 becomes "0x2"), which ReadSystem reads by dropping the first two
    // characters.
    w.Key(kIpMethod).HexNumber(pc.ipAddressMethod);
    w.End();
    w.Key(kSubnetMask).Octets(pc.subnetMask);
    w.End();
    w.Key(kIpAddress).Octets(pc.ipAddress);
    w.End();
    number(kNodeCount, pc.faLinkNodeCount, "");

    w.Section(kUnitAreaSection, ",,");
    w.End();
    // The send area values are written back in hex from the file object, as ReadCarried read them.
    for (auto [slot, value] : {std::pair{kSend1Start, sendArea1Start}, std::pair{kSend1Size, sendArea1Size},
                               std::pair{kSend2Start, sendArea2Start}, std::pair{kSend2Size, sendArea2Size}}) {
        w.Key(slot).HexNumber(value).Text(",");
        w.End();
    }
    number(kTokenWatchdog, pc.tokenWatchdog, ",");
    number(kMinFrameInterval, pc.minFrameInterval, ",");
    w.Key(kNodeName).Text(TextOf(pc.nodeName, sizeof pc.nodeName)).Text(",");
    w.End();
    number(kMinFrameWait, pc.minFrameWait, ",");

    w.Section(kMappingSection, ",,,");
    w.End();
    area(kMapArea1, pc.mapArea1Type, pc.mapArea1Start);
    area(kMapArea2, pc.mapArea2Type, pc.mapArea2Start);
    list(kNodeNumber, [](const MappingEntry& e) { return e.nodeNumber; });
    list(kMapOffset1, [](const MappingEntry& e) { return e.area1Offset; });
    list(kMapSize1, [](const MappingEntry& e) { return e.area1Size; });
    list(kMapOffset2, [](const MappingEntry& e) { return e.area2Offset; });
    list(kMapSize2, [](const MappingEntry& e) { return e.area2Size; });

    w.Section(kLocalSection, ",,,");
    w.End();
    area(kLocalArea1, pc.localArea1Type, pc.localArea1Start);
    number(kLocalSize1, pc.localArea1Size, ",");
    number(kLocalCom1, pc.localArea1ComStart, ",");
    area(kLocalArea2, pc.localArea2Type, pc.localArea2Start);
    number(kLocalSize2, pc.localArea2Size, ",");
    number(kLocalCom2, pc.localArea2ComStart, ",");

    w.Section(kExtensionSection, ",,,");
    w.End();
    number(kSendDataOrder, pc.sendDataOrder, ",");
    number(kEtherBaudRate, pc.etherBaudRate, ",");
    // Stored flags become 16 or 0 in the file, the two values ReadExtension accepts.
    list(kReceiveDataOrder, [](const MappingEntry& e) { return e.receiveDataOrder ? 16 : 0; });
    // Written as TRUE or FALSE, the words ReadExtension compares without regard to case.
    w.Key(kExtensionCheck).Text(m_record.extensionCheck ? "TRUE," : "FALSE,");
    w.End();
    // Written last, since the reader treats every line after COMMENT as comment text; a comment
    // "a\r\nb" is written as "a\r\r\nb", and Apply's line split plus ApplyLine's "\n" join give
    // back "a\r\nb".
    if (!m_record.comment.empty()) w.Text(kCommentSection).Text(",").EndWithTextLines(m_record.comment);
    return w.Take();
}

// The path is split into folder and name; the folder is where the next file dialog starts.
void CSettingsFile::TakeOverPath(const std::string& path) {
    SplitPath(path, currentDirectory, currentFileName);
}

// Only an unreadable file fails: a file with parse errors still takes the path over and returns
// true, after Apply's warning.
bool CSettingsFile::ReadFile(const std::string& path, bool oldVersion) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        m_prompter.Message(Msg::kFileNotFound, {}, PromptIcon::Warning);
        return false;
    }
    Apply(bytes, oldVersion);
    TakeOverPath(path);
    return true;
}

// An empty path asks the dialogs for one, starting in currentDirectory; with no dialogs, or when
// ChooseFileToOpen returns false, nothing is read.
bool CSettingsFile::Load(const std::string& path, bool oldVersion) {
    std::string chosen = path;
    if (chosen.empty() && !(m_dialogs && m_dialogs->ChooseFileToOpen(oldVersion, currentDirectory, chosen)))
        return false;
    return ReadFile(chosen, oldVersion);
}

// commentText is set before the write, so it holds the comment even if the write fails; on success
// the path is taken over and saveState becomes 2.
bool CSettingsFile::WriteFile(const std::string& path) {
    commentText = m_record.comment;
    // fileOps, when set, replaces the real system calls.
    if (!WriteFileAtomically(path, Serialize(), fileOps ? *fileOps : CFileSystemOps::System())) {
        m_prompter.Message(Msg::kFileSaveError, {}, PromptIcon::Warning);
        return false;
    }
    TakeOverPath(path);
    saveState = 2;
    return true;
}

// With dialogs, the comment is edited first and a refused edit ends the save before any file is
// chosen; the edited comment stays in the record even if choosing the file then fails.
bool CSettingsFile::Save(const std::string& path) {
    if (m_dialogs) {
        std::string comment = m_record.comment;
        if (!m_dialogs->EditComment(comment)) return false;
        m_record.comment = comment;
        commentText = comment;
    }
    std::string chosen = path;
    if (chosen.empty() && !(m_dialogs && m_dialogs->ChooseFileToSave(currentDirectory, chosen))) return false;
    return WriteFile(chosen);
}
