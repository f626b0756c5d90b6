// Collecting the notes of a time range into a new note set (the range edits take their notes from
// here), the time span of a track's audible notes, and the layer-list test both use.
// Relies on document/notes/note_set.h, document/tracks/track_table.h, document/notes/note_visibility.h,
// document/notes/note_access.h, document/notes/note_group_tree.h and document/notes/note_layer_lock.h.
// Main thread, inside the callers' edit brackets.
#pragma once

#include <cstdint>

struct DLNoteData;

// Collects the notes of the track that overlap [start, end] into a new linked set (keep 0) and returns
// its id, or kNoteSetNoId when the track is not below DLNumTracks or memory fails. The caller removes
// the set when done. emptyOnly: the set holds no notes (capacity 1). Otherwise the notes are scanned
// twice, counting and then appending, so the set is allocated once. For a note with placement start s
// and end e and tol = (f32)(time step x stretch ratio - 0.001) it passes when s < end - tol and
// e >= start + tol (insideOnly also e < end + tol); with a layer list it must lie on a listed layer,
// otherwise, unless includeHidden, it must be visible and not on a locked layer; excludePercussion
// drops percussion bodies and percussionOnly the others (a note without body passes both). maxCount
// (0 = no limit) caps the set. expandGroups also takes the other members of a passing note's group that
// lie outside the range (visibility, lock and percussion tests apply, the layer list does not), each
// group once. The set's range is (start, end) as asked.
uint32_t NoteSetCollectInTimeRange(uint32_t track, bool emptyOnly, bool excludePercussion, uint32_t maxCount,
                                   bool percussionOnly, bool insideOnly, bool includeHidden, bool expandGroups,
                                   const uint16_t* layerList, uint32_t layerCount, float start, float end);

// The time span of the track's audible notes (part volume 100 or more, on a listed layer when layers is
// given, else visible and not on a locked layer): the span of the strong notes (volume 5000 or more),
// else of the weak ones, else 0 .. the track's duration. A span starts at the first counted note in
// index order and ends at the largest placement end. Both outputs -1.0 and false for a track that is
// negative or not below DLNumTracks; otherwise returns whether the end is above 0.
bool DLNotesTimeExtent(int32_t track, float* start, float* end, const uint16_t* layers, uint32_t layerCount);

// True when the body exists and one of the listed layer indexes lies below the track's layer count and
// names a layer whose id equals the body's layer id.
bool NoteOnListedLayer(uint32_t track, const DLNoteData* body, const uint16_t* layers, uint32_t layerCount);
