// Instrument family ranges (see instrument_family_ranges.h).
#include "recognition/instrument_family_ranges.h"

namespace {

struct FamilyRange {
    uint32_t members;
    uint8_t low;
    uint8_t high;
};

constexpr FamilyRange kFamilies[kInstrumentFamilyCount] = {
    {28, 21, 108},  // keyboards and organs
    {11, 48, 108},  // chromatic percussion
    {17, 40, 88},   // plucked strings
    {10, 28, 67},   // basses
    {14, 28, 103},  // bowed strings
    {6, 36, 84},    // voices
    {10, 34, 82},   // brass
    {14, 34, 98},   // woodwinds
    {12, 40, 57},   // percussion: only the timpani (member 0) is pitched
};
constexpr uint32_t kPercussionFamily = 8;
constexpr uint8_t kFullLow = 21;
constexpr uint8_t kFullHigh = 108;

}  // namespace

uint32_t InstrumentFamilyMemberCount(uint32_t family) {
    return family < kInstrumentFamilyCount ? kFamilies[family].members : 0;
}

void InstrumentFamilyNoteRange(uint32_t family, uint32_t member, uint8_t* low, uint8_t* high) {
    if (member >= InstrumentFamilyMemberCount(family)) {
        *low = kFullLow;
        *high = kFullHigh;
    } else if (family == kPercussionFamily && member > 0) {
        *low = 0;
        *high = 0;
    } else {
        *low = kFamilies[family].low;
        *high = kFamilies[family].high;
    }
}
