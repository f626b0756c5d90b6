// The voice order tables of the transcription engine (see voice_order_tables.h). The entries below are
// written into VoiceOrderTables by InitVoiceOrderTables; the engine's thread reads them afterwards.
#include "notation/transcription/voice_order_tables.h"

#include <cstring>

#include "document/notes/notation_note_sets.h"

// Static storage starts out as zero, so before InitVoiceOrderTables every count is 0 and a reader
// finds empty tables.
VoiceOrderTable VoiceOrderTables[3][8];

namespace {

using VoiceOrderRow = uint32_t[kMaxGroupVoices];

// One staff, primary
constexpr VoiceOrderRow kOnePrimary1[] = {{0}, {1}};
constexpr VoiceOrderRow kOnePrimary2[] = {{0,1}};
// The outer items take voices 0 and 1, and the inner ones fill in with 2 and then 3. Here the
// highest item gets 0, the middle one 2 and the lowest 1.
constexpr VoiceOrderRow kOnePrimary3[] = {{0,2,1}};
constexpr VoiceOrderRow kOnePrimary4[] = {{0,2,3,1}};
// One staff, alternative
// n = 1: none
constexpr VoiceOrderRow kOneAlternative2[] = {{1,0}};
// Each row assigns the same three voices in another order, for example {2,0,1}, which puts voice 2
// above voice 0.
constexpr VoiceOrderRow kOneAlternative3[] = {{2,0,1}, {0,1,2}, {2,1,0}, {1,0,2}};
constexpr VoiceOrderRow kOneAlternative4[] = {{0,2,1,3}, {2,0,3,1}, {2,0,1,3}, {0,3,2,1}};
// Two staves, primary
constexpr VoiceOrderRow kTwoPrimary1[] = {{0}, {4}, {1}, {5}};
// All six pairs that can be drawn from voices 0, 1, 4 and 5, each in rising order; the table for
// three items does the same with the four triples.
constexpr VoiceOrderRow kTwoPrimary2[] = {{0,1}, {0,4}, {0,5}, {1,4}, {1,5}, {4,5}};
constexpr VoiceOrderRow kTwoPrimary3[] = {{0,1,4}, {0,1,5}, {0,4,5}, {1,4,5}};
// The lower staff repeats the upper pattern shifted by 4, so 4,6,5 corresponds to 0,2,1. The last
// two rows lack voice 4 or voice 0, and VoiceOrderAllowed restricts them.
constexpr VoiceOrderRow kTwoPrimary4[] = {{0,1,4,5}, {0,2,1,4}, {0,4,6,5}, {0,2,1,5}, {1,4,6,5}};
// The last two rows are again the ones VoiceOrderAllowed restricts for groups of five.
constexpr VoiceOrderRow kTwoPrimary5[] = {{0,2,1,4,5}, {0,1,4,6,5}, {0,2,3,1,4}, {0,4,6,7,5}, {0,2,3,1,5}, {1,4,6,7,5}};
constexpr VoiceOrderRow kTwoPrimary6[] = {{0,2,1,4,6,5}, {0,2,3,1,4,5}, {0,1,4,6,7,5}};
constexpr VoiceOrderRow kTwoPrimary7[] = {{0,2,3,1,4,6,5}, {0,2,1,4,6,7,5}};
constexpr VoiceOrderRow kTwoPrimary8[] = {{0,2,3,1,4,6,7,5}};
// Two staves, alternative
// n = 1: none
constexpr VoiceOrderRow kTwoAlternative2[] = {{1,0}, {5,4}};
// Rows such as {0,4,1} let the staves interlock: the middle item goes to the lower staff although
// the lowest one stays on the upper. The last two rows use the upper staff alone.
constexpr VoiceOrderRow kTwoAlternative3[] = {{1,0,4}, {1,0,5}, {0,5,4}, {1,5,4}, {0,4,1}, {0,5,1}, {4,0,5}, {4,1,5}, {2,0,1}, {2,3,0}};
constexpr VoiceOrderRow kTwoAlternative4[] = {{1,0,4,5}, {0,1,5,4}, {0,4,1,5}, {2,0,1,4}, {0,1,2,4}, {0,2,4,1}, {0,6,4,5}, {0,4,5,6}, {4,0,6,5}, {1,0,5,4}, {2,0,4,1}, {4,0,5,6}, {2,0,1,5}, {2,3,0,1}};
constexpr VoiceOrderRow kTwoAlternative5[] = {{2,0,1,4,5}, {0,1,2,4,5}, {0,2,1,5,4}, {0,2,4,1,5}, {1,0,4,6,5}, {0,1,6,4,5}, {0,1,4,5,6}, {0,4,1,6,5}, {2,0,3,1,4}, {0,3,2,1,4}, {0,2,1,3,4}, {0,2,3,4,1}, {0,6,4,7,5}, {0,4,7,6,5}, {0,4,6,5,7}, {4,0,6,7,5}, {2,0,1,5,4}, {0,1,2,5,4}, {2,0,4,1,5}, {1,0,6,4,5}, {1,0,4,5,6}, {0,4,1,5,6}, {2,0,1,3,4}, {2,0,3,4,1}, {0,3,2,4,1}, {0,6,4,5,7}, {4,0,7,6,5}, {4,0,6,5,7}, {2,3,0,1,5}};
constexpr VoiceOrderRow kTwoAlternative6[] = {{2,0,1,4,6,5}, {0,1,2,4,6,5}, {0,2,1,6,4,5}, {0,2,1,4,5,6}, {0,2,4,1,6,5}, {2,0,3,1,4,5}, {0,3,2,1,4,5}, {0,2,1,3,4,5}, {0,2,3,1,5,4}, {0,2,3,4,1,5}, {1,0,4,6,7,5}, {0,1,6,4,7,5}, {0,1,4,7,6,5}, {0,1,4,6,5,7}, {0,4,1,6,7,5}, {2,0,1,6,4,5}, {2,0,1,4,5,6}, {0,1,2,6,4,5}, {0,1,2,4,5,6}, {2,0,4,1,6,5}, {0,2,4,1,5,6}, {2,0,1,3,4,5}, {2,0,3,1,5,4}, {0,3,2,1,5,4}, {0,2,1,3,5,4}, {2,0,3,4,1,5}, {0,3,2,4,1,5}, {1,0,6,4,7,5}, {1,0,4,7,6,5}, {1,0,4,6,5,7}, {0,1,6,4,5,7}, {0,4,1,7,6,5}, {0,4,1,6,5,7}, {2,0,1,3,5,4}, {1,0,6,4,5,7}, {2,0,4,1,5,6}};
// This list has exactly 40 rows and so fills its table; one more row needs a larger
// kMaxVoiceOrders.
constexpr VoiceOrderRow kTwoAlternative7[] = {{2,0,3,1,4,6,5}, {0,2,1,3,4,6,5}, {0,3,2,1,4,6,5}, {0,2,3,1,6,4,5}, {0,2,3,1,4,5,6}, {0,2,3,4,1,6,5}, {2,0,1,4,6,7,5}, {0,1,2,4,6,7,5}, {0,2,1,6,4,7,5}, {0,2,1,4,6,5,7}, {0,2,1,4,7,6,5}, {0,2,4,1,6,7,5}, {2,0,1,3,4,6,5}, {2,0,3,1,6,4,5}, {2,0,3,1,4,5,6}, {0,3,2,1,6,4,5}, {0,3,2,1,4,5,6}, {0,2,1,3,6,4,5}, {0,2,1,3,4,5,6}, {2,0,3,4,1,6,5}, {0,3,2,4,1,6,5}, {0,2,3,4,1,5,6}, {2,0,1,6,4,7,5}, {2,0,1,4,7,6,5}, {2,0,1,4,6,5,7}, {0,1,2,6,4,7,5}, {0,1,2,4,7,6,5}, {0,1,2,4,6,5,7}, {0,2,1,6,4,5,7}, {2,0,4,1,6,7,5}, {0,2,4,1,7,6,5}, {0,2,4,1,6,5,7}, {2,0,1,3,6,4,5}, {2,0,1,3,4,5,6}, {2,0,3,4,1,5,6}, {0,3,2,4,1,5,6}, {2,0,1,6,4,5,7}, {0,1,2,6,4,5,7}, {2,0,4,1,7,6,5}, {2,0,4,1,6,5,7}};
// With eight items every voice is used once, so the rows differ only in order. Where the staves
// interlock, voice 4 stands directly before voice 1, as in {0,2,3,4,1,6,7,5}.
constexpr VoiceOrderRow kTwoAlternative8[] = {{2,0,3,1,4,6,7,5}, {0,2,1,3,4,6,7,5}, {0,3,2,1,4,6,7,5}, {0,2,3,1,6,4,7,5}, {0,2,3,1,4,6,5,7}, {0,2,3,1,4,7,6,5}, {0,2,3,4,1,6,7,5}, {2,0,1,3,4,6,7,5}, {2,0,3,1,6,4,7,5}, {2,0,3,1,4,6,5,7}, {2,0,3,1,4,7,6,5}, {0,2,1,3,6,4,7,5}, {0,2,1,3,4,6,5,7}, {0,2,1,3,4,7,6,5}, {0,2,3,1,6,4,5,7}, {0,3,2,1,4,7,6,5}, {2,0,3,4,1,6,7,5}, {0,3,2,4,1,6,7,5}, {0,2,3,4,1,7,6,5}, {0,2,3,4,1,6,5,7}, {2,0,1,3,6,4,7,5}, {2,0,1,3,4,6,5,7}, {2,0,1,3,4,7,6,5}, {2,0,3,1,6,4,5,7}, {0,2,1,3,6,4,5,7}, {0,3,2,1,6,4,5,7}, {2,0,3,4,1,7,6,5}, {2,0,3,4,1,6,5,7}, {0,3,2,4,1,7,6,5}, {0,3,2,4,1,6,5,7}, {2,0,1,3,6,4,5,7}};
// Copies rows into table `n - 1` of a run.
template <size_t Rows>
void Fill(VoiceOrderTable* run, uint32_t n, const VoiceOrderRow (&rows)[Rows]) {
    // Checked at compile time, so a list that has grown too long stops the build and cannot write
    // past the table.
    static_assert(Rows <= kMaxVoiceOrders, "a voice order table holds at most 40 entries");
    VoiceOrderTable& table = run[n - 1];
    // Copies all eight numbers, including the zeros that pad a short row. Padding looks the same
    // as voice 0, so a reader must take only as many numbers as the group has items.
    for (size_t r = 0; r < Rows; ++r) std::memcpy(table.order[r], rows[r], sizeof(VoiceOrderRow));
    table.count = static_cast<uint32_t>(Rows);
}

}  // namespace

void InitVoiceOrderTables() {
    // Clears the counts as well, which leaves the tables without a list, the one-item
    // alternatives, with no entries.
    std::memset(VoiceOrderTables, 0, sizeof(VoiceOrderTables));
    VoiceOrderTable* oneStaff = VoiceOrderTables[0];
    Fill(oneStaff, 1, kOnePrimary1);
    Fill(oneStaff, 2, kOnePrimary2);
    Fill(oneStaff, 3, kOnePrimary3);
    Fill(oneStaff, 4, kOnePrimary4);
    // Tables 5 to 8 of the first run are the one-staff alternatives for 1 to 4 items (none for 1).
    Fill(oneStaff, 6, kOneAlternative2);
    // The number passed here is the place in the run, not the group size: place 7 holds the orders
    // for 3 items, since the alternatives begin at place 5.
    Fill(oneStaff, 7, kOneAlternative3);
    Fill(oneStaff, 8, kOneAlternative4);
    VoiceOrderTable* twoPrimary = VoiceOrderTables[1];
    Fill(twoPrimary, 1, kTwoPrimary1);
    Fill(twoPrimary, 2, kTwoPrimary2);
    Fill(twoPrimary, 3, kTwoPrimary3);
    Fill(twoPrimary, 4, kTwoPrimary4);
    Fill(twoPrimary, 5, kTwoPrimary5);
    Fill(twoPrimary, 6, kTwoPrimary6);
    Fill(twoPrimary, 7, kTwoPrimary7);
    Fill(twoPrimary, 8, kTwoPrimary8);
    // Filling starts at 2 because a single item has no alternative order.
    VoiceOrderTable* twoAlternative = VoiceOrderTables[2];
    Fill(twoAlternative, 2, kTwoAlternative2);
    Fill(twoAlternative, 3, kTwoAlternative3);
    Fill(twoAlternative, 4, kTwoAlternative4);
    Fill(twoAlternative, 5, kTwoAlternative5);
    Fill(twoAlternative, 6, kTwoAlternative6);
    Fill(twoAlternative, 7, kTwoAlternative7);
    Fill(twoAlternative, 8, kTwoAlternative8);
}

const VoiceOrderTable* VoiceOrderTableFor(const VoiceOrderTable* family, uint32_t n) {
    if (n == 0 || n > kMaxGroupVoices) return nullptr;
    // A family is recognised by its address alone, so a pointer to a table inside a family is not
    // accepted unless it is one of the four bases.
    if (family == OneStaffPrimaryFamily() || family == OneStaffAlternativeFamily()) {
        // The limit of 4 keeps a one-staff primary lookup from running into the alternatives
        // stored right behind it. For 3 items the alternative family gives index 4 + 2, the
        // seventh table. For 1 item the result is a table with no entries, not null.
        return n <= 4 ? family + (n - 1) : nullptr;
    }
    if (family == TwoStaffPrimaryFamily() || family == TwoStaffAlternativeFamily()) return family + (n - 1);
    return nullptr;
}

bool MatchVoiceOrder(const uint32_t* entry, std::initializer_list<int32_t> values) {
    if (entry == nullptr) return false;
    uint32_t k = 0;
    for (const int32_t value : values) {
        // The sign is tested before the cast below, so -1 ends the list and is not compared as a
        // huge unsigned number.
        if (value < 0 || k >= kMaxGroupVoices) break;
        if (entry[k] != static_cast<uint32_t>(value)) return false;
        ++k;
    }
    // Only the listed values were compared, so {0,2} also matches an entry that begins 0,2,1. A
    // caller that means one exact order must list as many values as the group has items.
    return true;
}

// Compares whole orders, not sets of voices: {2,0,1,5} passes for four items although it uses the
// same voices as the restricted {0,2,1,5}.
bool VoiceOrderAllowed(const ItemGroup& group, const uint32_t* entry) {
    auto voiceOf = [&](size_t i) { return TrackNoteIndexSetVoice(group[i]); };
    if (group.size() == 4) {
        // Refused even when the items already carry these voices; the exception below is for the
        // other order only.
        if (MatchVoiceOrder(entry, {1, 4, 6, 5})) return false;
        if (!MatchVoiceOrder(entry, {0, 2, 1, 5})) return true;
        // Looks at the voices the outer items hold now, so the answer depends on what was assigned
        // before the call.
        return voiceOf(0) == 0 && voiceOf(3) == 5;
    }
    if (group.size() == 5) {
        if (MatchVoiceOrder(entry, {1, 4, 6, 7, 5})) return false;
        if (!MatchVoiceOrder(entry, {0, 2, 3, 1, 5})) return true;
        // The lowest item is now at index 4; the inner items are not checked, just as for groups
        // of four.
        return voiceOf(0) == 0 && voiceOf(4) == 5;
    }
    return true;
}
