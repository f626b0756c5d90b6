// Building a note's display image for the note image cache: the note rendered with its instrument and
// effects, then per frame its displayed frequency and logarithm, loudness, pan, time step and colour,
// the extra voices of Harmony and Chord and the echo tails of Reverb and Delay; percussion squeezed into
// a thin band at the bottom of the pitch axis, folded groups drawn flat. Relies on render/ (note
// rendering, voice collection, effect tails), document/ (bodies, groups) and recognition/ (layer
// colours). Main thread; the caller holds NoteImageCacheMutex; rendering takes no lock of its own.
#pragma once

#include <cstdint>

#include "editor/notes/note_image_cache.h"

struct DLNote;
struct DLNoteData;

// Builds the image of the note (a note of the current track; body: its body) into entry (rebuilt in
// place) or, with entry null, into a new entry appended to the cache. gain: dB applied to every
// amplitude of the rendered body first (0 none); ghost: a ghost image (frames relative to the note);
// key: the image key (-1 = the body's id); colour: every frame's colour, or null for the body's layer
// colour; rendered: an already rendered body to take the image from (live input), or null to render
// the note now. Writes the note's pitch, frequency and level summary when the body has effects, and
// resolves its group link. A new image takes over the highlight items of the same note's previous
// image, which it replaces; a rebuilt entry starts without highlights.
// Returns the entry; null when the cache is full (nothing changed) or the note cannot be rendered (the
// new or given entry is then removed). The caller holds NoteImageCacheMutex. Main thread.
NoteImageCacheEntry* NoteImageBuild(DLNote* note, const DLNoteData* body, NoteImageCacheEntry* entry, int32_t gain,
                                    bool ghost, int64_t key, const NoteImageColour* colour, DLNoteData* rendered);

// The squeezed display frequency of a percussion frequency f (Hz): low + (f - low) / 6144, low being
// the lowest frequency of the current track's display range (FullFreqRange).
float PercussionDisplayFreq(float frequency);

// PercussionDisplayFreq of the body's fundamental at the frame (NotePitchAtFrame).
float PercussionDisplayFreqAtFrame(const DLNoteData* body, int32_t frame);
