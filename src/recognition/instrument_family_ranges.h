// The playing ranges of instrument families and their members, as (low, high) MIDI notes: nine
// families (keyboards, chromatic percussion, plucked strings, basses, bowed strings, voices, brass,
// woodwinds, percussion) with 28, 11, 17, 10, 14, 6, 10, 14 and 12 members. Nothing in the application
// consults the table yet. No state; any thread.
#pragma once

#include <cstdint>

// The number of families and the member count of a family (0 for any other family).
constexpr uint32_t kInstrumentFamilyCount = 9;
uint32_t InstrumentFamilyMemberCount(uint32_t family);

// The (low, high) notes of a member: its family's range, (0, 0) for an unpitched member (every
// percussion member but the first, the timpani), (21, 108) for any other family or member.
void InstrumentFamilyNoteRange(uint32_t family, uint32_t member, uint8_t* low, uint8_t* high);
