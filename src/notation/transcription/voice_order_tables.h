// The fixed tables of candidate voice orders of the transcription engine and the tests on one order.
// An entry for a group of n chord items (highest first) gives item i the voice entry[i]. The tables
// come in three runs of eight (run r, table n - 1 for n items), read as four families: one staff
// primary (run 0, n = 1 to 4), one staff alternative (run 0 tables 5 to 8, read as n = 1 to 4), two
// staves primary (run 1) and two staves alternative (run 2). Entry order decides ties.
// Written once by InitVoiceOrderTables, which whatever starts the engine calls before the first
// voicing; only read afterwards, on the thread that runs the engine.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "notation/transcription/transcription_bar_lookup.h"

constexpr uint32_t kMaxVoiceOrders = 40;  // entries a table can hold
constexpr uint32_t kMaxGroupVoices = 8;   // items a group can have, one per voice

// One table: the entries for one group size (an entry uses its first n numbers; the rest are 0).
struct VoiceOrderTable {
    uint32_t order[kMaxVoiceOrders][kMaxGroupVoices];  // voices 0 to 7 in item order
    uint32_t count;                                    // entries in use, at most kMaxVoiceOrders
};

// The three runs of eight tables; zero until InitVoiceOrderTables.
extern VoiceOrderTable VoiceOrderTables[3][8];

// The four family bases: the table for n items of a family is base[n - 1].
inline VoiceOrderTable* OneStaffPrimaryFamily() { return &VoiceOrderTables[0][0]; }
inline VoiceOrderTable* OneStaffAlternativeFamily() { return &VoiceOrderTables[0][4]; }
inline VoiceOrderTable* TwoStaffPrimaryFamily() { return &VoiceOrderTables[1][0]; }
inline VoiceOrderTable* TwoStaffAlternativeFamily() { return &VoiceOrderTables[2][0]; }

// Writes every table, entries and counts; other words stay 0.
void InitVoiceOrderTables();

// The family's table for n items, or null when the family is none of the four bases or has no table
// for n (0, above 8, or above 4 for a one-staff family).
const VoiceOrderTable* VoiceOrderTableFor(const VoiceOrderTable* family, uint32_t n);

// Whether entry[k - 1] equals the k-th value for every value listed before the first -1 (or the end of
// the list). A null entry gives false; an empty list gives true.
bool MatchVoiceOrder(const uint32_t* entry, std::initializer_list<int32_t> values);

// Whether the entry may voice the group: for 4 items 1,4,6,5 is refused and 0,2,1,5 allowed only when
// the first item already has voice 0 and the fourth voice 5; for 5 items likewise 1,4,6,7,5 and
// 0,2,3,1,5 (with the fifth item at voice 5). Other entries and sizes are allowed.
bool VoiceOrderAllowed(const ItemGroup& group, const uint32_t* entry);
