// Level-by-level voicing of the transcription engine's item list: instead of one pass, the list is voiced
// first in groups of at least four items that sound together, then three, then two, each level forwards
// and then backwards over the reversed list, each group linked to the group before it, and last every
// remaining item. Shares the group pieces of voice_assignment.h and the per-bar clean-ups of
// per_bar_voice_cleanups.h. Reads and writes notes of the current track; the caller holds the
// document's edit protection. Runs on the engine's thread.
#pragma once

#include <cstdint>

#include "notation/score/notation_element.h"
#include "notation/time_signature.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/transcribe_options.h"
#include "notation/transcription/voice_assignment.h"
#include "platform/tolerance_float.h"

// Whether item b can follow item a in one voice: the later of the two starts less than a beat after the
// earlier one ends (half a frame added), and b's average pitch is at most 7 above a's.
uint32_t ItemsLinkable(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b, ToleranceFloat barLength,
                       const TimeSig& timeSig);

// Adds every note of every item of the group to both sets.
void CollectGroupNotes(const ItemGroup& group, NotesByStart* byStart, NotesByEnd* byEnd);

// One pass over the sequence from `position` voicing groups of at least `level` items (of one item once
// a previous group links on), forwards (direction 0) or backwards (1). With noLink set no group links
// to the one before it.
void VoiceGroups(BarRange range, const ItemSequence& sequence, const NotesByStart& notesAfter,
                 const NotesByEnd& notesBefore, size_t position, uint32_t level, const TimeSig& timeSig,
                 const TranscribeOptions& options, uint32_t direction, bool noLink, uint32_t firstPass);

// Levels 4, 3 and 2 forwards and backwards, the demotion of lone secondary voices after level 2, then a
// last forward pass of single items without links. Nothing when notesAfter is empty.
void VoiceItemListByLevels(BarRange range, ItemList* list, NotesByStart* notesAfter, NotesByEnd* notesBefore,
                           const TranscribeOptions& options, uint32_t firstPass);
