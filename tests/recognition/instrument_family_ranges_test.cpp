// The instrument family ranges: each family's member count, a member's range, the unpitched
// percussion members, and the full piano range for a family or member past the table's end.
#include <gtest/gtest.h>

#include <cstdint>

#include "recognition/instrument_family_ranges.h"

// Checks the family range table in two ways: chosen members, mostly at the edges of their
// families, against exact notes, and then each member of each family for a range that is not
// inverted. kMembers holds the expected counts and also bounds the second walk, so a change in a
// family's size must be made there too.
TEST(InstrumentFamilyRanges, FamiliesHoldTheirMembersAndRanges) {
    const uint32_t kMembers[kInstrumentFamilyCount] = {28, 11, 17, 10, 14, 6, 10, 14, 12};
    for (uint32_t family = 0; family < kInstrumentFamilyCount; ++family) {
        EXPECT_EQ(InstrumentFamilyMemberCount(family), kMembers[family]) << "family " << family << " member count";
    }
    struct Case {
        uint32_t family;
        uint32_t member;
        uint8_t low;
        uint8_t high;
        const char* what;
    };
    // Members count from zero, so a family of 28 ends at 27, and 28 already gets the fallback of
    // 21 to 108. A range of 0 to 0 marks an unpitched member and is not the fallback.
    const Case kCases[] = {
        {0, 0, 21, 108, "the first keyboard"},
        {0, 27, 21, 108, "the last keyboard"},
        {0, 28, 21, 108, "a keyboard past the family's members"},
        {3, 9, 28, 67, "the last bass"},
        {3, 10, 21, 108, "a bass past the family's members"},
        {8, 0, 40, 57, "the timpani"},
        {8, 1, 0, 0, "an unpitched drum"},
        {8, 11, 0, 0, "the last percussion member"},
        {8, 12, 21, 108, "a percussion member past the family's members"},
        {9, 0, 21, 108, "a family past the table"},
    };
    for (const Case& c : kCases) {
        // No row expects 99, so an output that was never written fails the comparison.
        uint8_t low = 99;
        uint8_t high = 99;
        InstrumentFamilyNoteRange(c.family, c.member, &low, &high);
        EXPECT_EQ(low, c.low) << c.what << ": wrong lowest note";
        EXPECT_EQ(high, c.high) << c.what << ": wrong highest note";
    }
    for (uint32_t family = 0; family < kInstrumentFamilyCount; ++family) {
        for (uint32_t member = 0; member < kMembers[family]; ++member) {
            uint8_t low = 0;
            uint8_t high = 0;
            InstrumentFamilyNoteRange(family, member, &low, &high);
            // Equality has to pass, since unpitched members have 0 for both ends.
            EXPECT_LE(low, high) << "family " << family << " member " << member << " has an inverted range";
        }
    }
}
