// Gathering the effect entries that act on a note from outside its own list: the track-level entries
// whose time range touches the note and whose layer filter admits the note's layer, followed by the
// entries of the note's group and of every group enclosing it (inner group first, each entry taking
// its group's time range); and the tests note rendering asks before it prepares a render body.
// Relies on document/tracks/track_table.h, render/effects/group_effects.h and effect_class_tests.h.
// Reads the track under the caller's edit lock or render-cache lock; main thread or a render task.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Copies into a new malloc'd array (*out; the caller frees it with free) the track-level and group
// entries that act on the note, in that order. A copy shares the original's slot arrays and must not
// be released with DLEffectEntryFree. The note's span is [placement start, placement start + frame
// count x the body's time step); a track entry acts when its end lies after the span's start and its
// start before the span's end, its layer filter admits the body's layer, and it passes the selection:
// warpsOnly: Warp Time and Fit To Bars entries, the others too with includeOthers; without warpsOnly
// (and includeOthers set) every entry except those two. Returns the count; 0 and *out null for a bad
// track (-1 = current), a null body or note, nothing matching, or failed memory.
uint16_t DLGatherTrackEffects(const DLNoteData* body, const DLNote* note, int32_t track, EffectEntry** out,
                              bool warpsOnly, bool includeOthers);

// True when the render body needs a reference copy before effects change it: never for a missing or
// percussion body or a bad track; always when the track follows its chord track; otherwise when an
// active gathered or own entry reshapes the note (DLEffectReshapesNote with withWarps).
bool DLNoteNeedsReferenceCopy(const DLNoteData* body, const DLNote* note, bool withWarps, int32_t track);

// True when step is 1, the track is valid and a gathered entry (warps excluded) or an own entry is a
// repair type.
bool DLNoteHasRepairEffects(const DLNoteData* body, const DLNote* note, int32_t step, int32_t track);

// True when the track follows its chord track, or an active gathered entry (warps excluded) or own
// entry alters pitch (DLEffectAltersPitch). False for a missing body or a bad track.
bool DLNoteHasPitchEffects(const DLNoteData* body, const DLNote* note, int32_t track);

// True when a Quantize Pitch entry (type 2) whose first value is not 0 acts on the note: a gathered
// track-level or group entry (warps excluded), or one of the body's own. False for a missing body or
// a bad track (-1 = current).
bool NoteHasPitchQuantize(const DLNoteData* body, const DLNote* note, int32_t track = -1);
