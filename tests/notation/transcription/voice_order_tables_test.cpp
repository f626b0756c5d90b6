// The voice order tables of the transcription engine: the four families' counts and spot entries, the
// lookup of a family's table, and the tests on one entry (matching and the refused orders).
#include <gtest/gtest.h>

#include <vector>

#include "notation/transcription/voice_order_tables.h"
#include "transcription_fixture.h"

namespace {

using VoiceOrderTableContents = TranscriptionFixture;

// Copies just the n numbers in use, so that expected lists need no trailing zeros. The table must
// not be null, and k is not checked against its count.
std::vector<uint32_t> Entry(const VoiceOrderTable* table, uint32_t k, uint32_t n) {
    return std::vector<uint32_t>(table->order[k], table->order[k] + n);
}

TEST_F(VoiceOrderTableContents, FamiliesHoldTheListedCounts) {
    struct Row {
        const char* name;
        const VoiceOrderTable* family;
        std::vector<uint32_t> counts;  // for n = 1, 2, ...
    };
    // The alternative families have a table for one item, but with a count of 0. A caller
    // therefore has to read the count and cannot take a non-null table to mean that there are
    // entries. One-staff families go up to 4 items, two-staff ones up to 8.
    const Row rows[] = {
        {"one staff, primary", OneStaffPrimaryFamily(), {2, 1, 1, 1}},
        {"one staff, alternative", OneStaffAlternativeFamily(), {0, 1, 4, 4}},
        {"two staves, primary", TwoStaffPrimaryFamily(), {4, 6, 4, 5, 6, 3, 2, 1}},
        {"two staves, alternative", TwoStaffAlternativeFamily(), {0, 2, 10, 14, 29, 36, 40, 31}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint32_t n = 1; n <= row.counts.size(); ++n) {
            const VoiceOrderTable* table = VoiceOrderTableFor(row.family, n);
            ASSERT_NE(table, nullptr) << "no table for " << n << " items";
            EXPECT_EQ(table->count, row.counts[n - 1]) << "the table for " << n << " items has the wrong count";
            // Every entry is a set of distinct voices 0..7 with zeros past its n numbers.
            for (uint32_t k = 0; k < table->count; ++k) {
                // Each voice sets one bit, so a repeated voice leaves fewer bits than items.
                // 0,4,6,5 sets bits 0, 4, 5 and 6, which makes four.
                uint32_t seen = 0;
                for (uint32_t i = 0; i < n; ++i) seen |= 1u << table->order[k][i];
                EXPECT_EQ(__builtin_popcount(seen), static_cast<int>(n)) << "entry " << k << " repeats a voice";
                // Voice 0 is a real voice as well as the filler, so the length of an entry has to
                // come from n and not from the first zero.
                for (uint32_t i = n; i < kMaxGroupVoices; ++i) EXPECT_EQ(table->order[k][i], 0u);
            }
        }
    }
}

// The position of an entry is checked along with its contents. Several of the indices are the last
// of their table, such as 9 of 10, 39 of 40 and 30 of 31, so an entry lost or added earlier in the
// list shows up here.
TEST_F(VoiceOrderTableContents, SpotEntriesAreInTheListedOrder) {
    EXPECT_EQ(Entry(VoiceOrderTableFor(OneStaffPrimaryFamily(), 1), 1, 1), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(OneStaffAlternativeFamily(), 4), 3, 4), (std::vector<uint32_t>{0, 3, 2, 1}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(TwoStaffPrimaryFamily(), 4), 2, 4), (std::vector<uint32_t>{0, 4, 6, 5}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(TwoStaffPrimaryFamily(), 8), 0, 8),
              (std::vector<uint32_t>{0, 2, 3, 1, 4, 6, 7, 5}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(TwoStaffAlternativeFamily(), 3), 9, 3), (std::vector<uint32_t>{2, 3, 0}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(TwoStaffAlternativeFamily(), 5), 0, 5), (std::vector<uint32_t>{2, 0, 1, 4, 5}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(TwoStaffAlternativeFamily(), 7), 39, 7),
              (std::vector<uint32_t>{2, 0, 4, 1, 6, 5, 7}));
    EXPECT_EQ(Entry(VoiceOrderTableFor(TwoStaffAlternativeFamily(), 8), 30, 8),
              (std::vector<uint32_t>{2, 0, 1, 3, 6, 4, 5, 7}));
}

TEST_F(VoiceOrderTableContents, OnlyTheFourBasesHaveTables) {
    EXPECT_EQ(VoiceOrderTableFor(OneStaffPrimaryFamily(), 5), nullptr) << "a one-staff family answered 5 items";
    EXPECT_EQ(VoiceOrderTableFor(OneStaffAlternativeFamily(), 5), nullptr) << "a one-staff family answered 5 items";
    EXPECT_EQ(VoiceOrderTableFor(TwoStaffPrimaryFamily(), 9), nullptr) << "a family answered 9 items";
    EXPECT_EQ(VoiceOrderTableFor(TwoStaffPrimaryFamily(), 0), nullptr) << "a family answered 0 items";
    // A family is recognised by the address of its first table. A pointer to another table inside
    // the array gives null, even for an item count the families do have.
    EXPECT_EQ(VoiceOrderTableFor(&VoiceOrderTables[1][1], 2), nullptr) << "a table that is no base answered";
}

// Values are compared with the entry from the front, and -1 or the end of the list stops the
// comparison, so a matching beginning is enough. In 0,4,-1,7 the 7 is not looked at, although the
// entry has 5 there. 0,4,5 fails at its third value, where the entry has 6.
TEST_F(VoiceOrderTableContents, MatchReadsValuesUpToTheEndMark) {
    const uint32_t entry[8] = {0, 4, 6, 5};
    EXPECT_FALSE(MatchVoiceOrder(nullptr, {0})) << "a missing entry matched";
    EXPECT_TRUE(MatchVoiceOrder(entry, {})) << "an empty list did not match";
    EXPECT_TRUE(MatchVoiceOrder(entry, {-1})) << "an empty list did not match";
    EXPECT_TRUE(MatchVoiceOrder(entry, {0, 4, -1, 7})) << "a value after the end mark was compared";
    EXPECT_FALSE(MatchVoiceOrder(entry, {0, 4, 5})) << "a differing value matched";
}

// The rules depend on the group's size as well as on the order: 1,4,6,5 is refused for four items
// but passes for three. 0,2,1,5 and 0,2,3,1,5 are conditional and pass if the first item already
// has voice 0 and the last one voice 5.
TEST_F(VoiceOrderTableContents, RefusedOrdersOfFourAndFiveItems) {
    MakeTrack({{0, 1, 72}, {0, 1, 67}, {0, 1, 60}, {0, 1, 55}, {0, 1, 48}});
    ItemGroup four = {Item({0}), Item({1}), Item({2}), Item({3})};
    ItemGroup five = {Item({0}), Item({1}), Item({2}), Item({3}), Item({4})};
    const uint32_t e1465[8] = {1, 4, 6, 5};
    const uint32_t e0215[8] = {0, 2, 1, 5};
    const uint32_t e0214[8] = {0, 2, 1, 4};
    const uint32_t e14675[8] = {1, 4, 6, 7, 5};
    const uint32_t e02315[8] = {0, 2, 3, 1, 5};
    SetVoices({{0, kVoiceFree}, {1, kVoiceFree}, {2, kVoiceFree}, {3, kVoiceFree}, {4, kVoiceFree}});
    EXPECT_FALSE(VoiceOrderAllowed(four, e1465)) << "1,4,6,5 was allowed";
    EXPECT_FALSE(VoiceOrderAllowed(four, e0215)) << "0,2,1,5 was allowed without its outer voices fixed";
    EXPECT_TRUE(VoiceOrderAllowed(four, e0214)) << "an ordinary order was refused";
    EXPECT_FALSE(VoiceOrderAllowed(five, e14675)) << "1,4,6,7,5 was allowed";
    EXPECT_FALSE(VoiceOrderAllowed(five, e02315)) << "0,2,3,1,5 was allowed without its outer voices fixed";
    EXPECT_TRUE(VoiceOrderAllowed({Item({0}), Item({1}), Item({2})}, e1465)) << "three items were refused";

    // Notes 0 and 3 are the outer items of the group of four, so its order now passes. The last
    // item of the group of five is note 4, which is still free.
    SetVoices({{0, 0}, {3, 5}});
    EXPECT_TRUE(VoiceOrderAllowed(four, e0215)) << "0,2,1,5 was refused with voices 0 and 5 fixed";
    EXPECT_FALSE(VoiceOrderAllowed(five, e02315)) << "0,2,3,1,5 was allowed with its fifth item free";
    // Note 0 keeps voice 0 from the call before, so fixing note 4 completes the outer pair of the
    // five.
    SetVoices({{4, 5}});
    EXPECT_TRUE(VoiceOrderAllowed(five, e02315)) << "0,2,3,1,5 was refused with voices 0 and 5 fixed";
}

}  // namespace
