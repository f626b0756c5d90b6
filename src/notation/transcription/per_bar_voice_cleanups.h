// Per-bar clean-ups of the voices the transcription engine gave an item list: lone secondary voices of a
// staff without its primary voice are taken back, and items of a staff that share their rhythm are
// merged into one item of voice 0. Both work on per-bar runs: consecutive items of the list of which
// none starts in a bar after the bar that holds the end of the items before it. Reads and writes notes
// of the current track and the list's items; the caller holds the document's edit protection.
#pragma once

#include <cstdint>

#include "notation/transcription/chord_item_list.h"

// The bar holding an item's end: the first bar whose closing line is at or after the end less half a
// frame (the last bar for an end past every line; 0 without bar lines).
uint32_t ItemEndBar(const TrackNoteIndexSet* item);

// For each per-bar run and each staff of the track (voices 0 to 3 staff 0, 4 to 7 staff 1) that has no
// item in its primary voice (0 or 4): the items in its secondary voice (1 or 5) get the staff byte 254
// (upper staff) or 253 (lower staff) and voice 255 again.
void DemoteSecondaryVoices(const ItemList& list);

// For each per-bar run and each staff (by the items' staff bytes) whose voiced items come one after the
// other, items that start together ending together: each batch of items that start together becomes
// one new item of all their notes in voice 0 (a batch of one just takes voice 0). A staff where two
// items start together but end apart, or where an item starts before the previous one ends, is left
// as it is for that run.
void MergeSameRhythmItems(ItemList* list);
