// Chord voicing of the transcription engine: the choice of one voice order for a group of chord items
// that start together (ChooseVoiceOrder: guards, link costs, the staff-span fallback, the switch to
// the alternative family and back, the gap rule for ties), its span and gap tests, the test whether a
// group needs the lower staff, and the final fold of the eight voices into two staves of four.
// Relies on voice_order_tables.h (InitVoiceOrderTables must have run) and voice_link_costs.h. Reads
// and writes notes of the current track; the caller holds the document's edit protection.
#pragma once

#include <cstdint>

#include "document/tracks/track_table.h"
#include "notation/time_signature.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/transcribe_options.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/voice_order_tables.h"
#include "platform/tolerance_float.h"

// The highest rounded pitch among the notes of item i minus the lowest among those of item j (as a
// signed difference of two bytes); 0 when i or j is not below the group's size or an item is empty.
int32_t ItemPitchGap(const ItemGroup& group, uint32_t i, uint32_t j);

// In voicing mode 0 only: whether two items that the entry puts on the same staff hold notes more
// than the staff span apart (16 semitones with the wide code, else 12). False in other modes.
bool StaffSpanExceeded(const ItemGroup& group, const uint32_t* entry, const TranscribeOptions& options);

// Chooses the voice order for the group (at most 8 items, highest first) from the family *family
// points to, and returns the index of the chosen entry in that family's table for the group's size,
// as *family stands after the call; -1 when no entry fits (the caller leaves the group unvoiced).
// barLength: the group's bar (ItemGroupBarLength); notesAfter and notesBefore: where the next and
// previous notes of a voice are looked up; extraItems: further items sounding with the group;
// firstPass: 1 on the driver's first pass. *family may be switched to the alternative family of its
// kind and back; a family that is none of the four bases gives -1 when a switch is needed. Entries are
// scored by the summed link costs of their items; entries that break the staff span only serve as the
// fallback when no other entry fits.
int32_t ChooseVoiceOrder(const ItemGroup& group, ToleranceFloat barLength, const NotesByStart& notesAfter,
                         const NotesByEnd& notesBefore, const VoiceOrderTable** family, const TimeSig& timeSig,
                         const TranscribeOptions& options, uint32_t extraItems, uint32_t firstPass);

// Whether the group needs the lower staff: an item already has a lower-staff voice, or a lower-staff
// note ends near an item's start or starts near its end.
bool GroupNearLowerStaff(const ItemGroup& group, ToleranceFloat barLength, const NotesByStart& notesAfter,
                         const NotesByEnd& notesBefore, const TimeSig& timeSig);

// The fold of one visible note of the current track (see SplitVoicesIntoStaves); true when the note
// went to the lower staff.
bool SplitNoteVoiceIntoStaff(uint32_t noteIndex);

// Sets the current track's staff count to 1, then for each visible note of [first, last): staff byte 0;
// a voice byte of 4 to 253 becomes voice - 4 on staff 1, and the staff count becomes 2. Voices 254 and
// 255 stay. The range is a range of note indexes of the current track (any set or array).
template <typename Iterator>
void SplitVoicesIntoStaves(Iterator first, Iterator last) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    record->staffCount = 1;
    for (; first != last; ++first) {
        if (SplitNoteVoiceIntoStaff(*first)) record->staffCount = 2;
    }
}
