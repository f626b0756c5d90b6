// Voice assignment of the transcription engine's item list: the driver that gives every chord item a
// voice (0 to 3 on the upper staff, 4 to 7 on the lower one) by gathering items that sound together
// into groups voiced from the voice order tables, carrying voices on to lone items by pitch and time,
// and finally folding the voices into one or two staves; with the pieces the level-by-level variant
// shares (gathering groups, trimming a group to the voices its size allows, choosing the table family,
// preferring primary voices, the lone-item rules) and the choice of the staff count.
// Relies on voice_order_tables.h (InitVoiceOrderTables must have run), chord_voicing.h and
// voice_link_costs.h. Reads and writes notes of the current track; the caller holds the document's
// edit protection. Runs on the engine's thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "notation/score/notation_element.h"
#include "notation/time_signature.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/transcribe_options.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/voice_order_tables.h"
#include "platform/tolerance_float.h"

// The items of an item list in walking order (forwards, or reversed for the backward passes); the items
// stay owned by the list.
using ItemSequence = std::vector<TrackNoteIndexSet*>;

// The items of the list in its order.
ItemSequence ItemSequenceOf(const ItemList& list);

// Whether item a's average pitch is higher than item b's (the order of a group, highest first).
bool ItemHigherPitch(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b);

// The bar index of the item's first note as the item list stored it; 0 for an empty item.
uint32_t ItemBar(const TrackNoteIndexSet* item);

// Whether a start lies close to an end: half a frame plus their distance, over the bar length, is below
// one beat's share of the bar. False for a bar without length or a signature without beats.
bool ItemStartCloseTo(float start, float end, ToleranceFloat barLength, const TimeSig& timeSig);

// The last pitch and end of one voice while the list is voiced; in use once its end is 0 or more.
struct VoiceMemoryEntry {
    uint8_t pitch;
    float end;
};
// Voices 0, 1, 4 and 5 with their memory, in voice order.
using VoiceMemory = std::map<uint8_t, VoiceMemoryEntry>;

// Every note of the current track: a visible note that starts before the last bar line and ends at or
// before it gets staff 0 and voice 255 and joins the set; every other note gets staff 0 and voice 253.
void MarkVoicingCandidates(NotesByStart* set);

// *first = the first note of the set from the start of the range's first bar, *second = the first from
// the closing line of its last bar; returns the set's first position.
NotesByStart::const_iterator BarRangeNoteBounds(BarRange range, const NotesByStart& set,
                                                NotesByStart::const_iterator* first,
                                                NotesByStart::const_iterator* second);

// Walks the sequence from *position and collects items that sound together (forwards: an item joins
// while it starts before the earliest end collected, less half a frame; backwards: while it ends after
// the latest start collected), stepping over reset items. A collection of more than 4 x the track's staff
// count items is reset; one of at least minItems items becomes a group (highest first) appended to
// groups, which ends the walk; otherwise the walk goes on with the next collection. *highest and
// *lowest take the highest and lowest rounded note pitch seen. Returns the latest item end seen
// forwards, -1 backwards.
ToleranceFloat GatherItemGroups(uint32_t minItems, const ItemSequence& sequence, size_t* position,
                                const TranscribeOptions& options, uint32_t direction,
                                std::vector<ItemGroup>* groups, uint8_t* highest, uint8_t* lowest);

// Removes from the group the voiced items whose voice within its staff (voice & 3) is above what the
// group's size allows (mode 0: 1 up to 3 items, 2 for 4, 3 from 5; mode 1: 1 up to 3, 2 for 4, 3 from
// 5, and with the staff count field 2 also lower-staff items of groups under 3 items). The first
// removal stores the untouched group in *copy. Returns 1 when every item left has a voice.
uint32_t TrimGroupToVoices(ItemGroup* group, uint32_t mode, const TranscribeOptions& options, ItemGroup* copy);

// The table family for the group: two staves (at most 8 items) when the track has two staves and the
// staff count field is 0, or 2 with more than 2 items or flag 0; else one staff (at most 4).
const VoiceOrderTable* SelectVoiceTable(const TranscribeOptions& options, const ItemGroup& group, uint32_t flag,
                                        uint32_t* maxItems);

// Replaces lone secondary voices of the entry (1, 5) by primary ones (0, 4), unless the item already
// carries the secondary voice.
void PreferPrimaryVoices(const ItemGroup& group, uint32_t entry[kMaxGroupVoices]);

// Whether the item at position cannot continue the running voice (1) or can (0), by closeness to the
// last end, overlap with the next item, pitch leaps from the previous highest and lowest pitch and the
// bars the following items stay in. *previousBar may take the item's bar.
uint32_t ItemBreaksVoice(ToleranceFloat barLength, const ItemSequence& sequence, size_t position,
                         const TimeSig& timeSig, float lastEnd, const TranscribeOptions& options,
                         uint8_t previousHighest, uint8_t previousLowest, uint32_t* previousBar,
                         uint8_t runningVoice);

// With the skip flag 0: moves a lone item's voice between the staves by its pitch, the next item's and
// the previous pitch (255 none), then folds 5 to 4 and 1 to 0.
void AdjustLoneItemStaff(const ItemSequence& sequence, size_t position, uint8_t* voice,
                         const TranscribeOptions& options, uint8_t previousPitch);

// Sets the current track's staff count for `count` voices by the staff count field (3 one staff; 1 one
// staff below 3 voices, else two, rewriting the field to 3 or 2; otherwise two from 2 voices, and below
// that nothing changes and the answer is 1) and returns it. One staff clears every note's staff byte.
uint32_t ChooseStaffCount(uint32_t count, TranscribeOptions* options);

// The one-pass voicing of the list (stretch by stretch), then the passes that voice what is left.
void VoiceItemList(BarRange range, ItemList* list, NotesByStart* notesAfter, NotesByEnd* notesBefore,
                   const TranscribeOptions& options, uint32_t firstPass);

// Voices the item list and folds the voices of the notes from first to last into staves. Nothing when
// the current track has no notes or notesAfter is empty. Voicing mode 2 voices level by level.
void TranscribeVoices(BarRange range, NotesByStart* notesAfter, NotesByStart::const_iterator first,
                      NotesByStart::const_iterator last, ItemList* list, const TranscribeOptions& options,
                      uint32_t firstPass);
