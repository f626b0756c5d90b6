// What the editing view redraws after notes change: the rebuilt images of a note set, of the whole
// current track and of the notes live input plays into layers, and the chord track's stale flag. Relies on editor/notes/note_image_cache.h and
// editor/notes/note_image_build.h. Main thread, or a thread holding the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct NoteSet;

// Raised when the chord track must lay itself out again from changed notes (image clears, splits,
// cuts by frequency); the chord-track drawing recomputes its chords and clears it.
extern bool ChordTrackDirty;

// Notes a set may hold for its images to be rebuilt one by one; a larger set clears every image.
constexpr uint32_t kNoteSetImageRefreshLimit = 256;

// Rebuilds in place the image of every note of the set (null = the selection; notes of the current
// track) that has one, with gain 0, its own key and its layer colour; notes without an image are left
// for the next frame. A set of more than kNoteSetImageRefreshLimit notes clears the whole cache
// instead (NoteImageCacheClear(-1, false)), whatever lock says. lock: take NoteImageCacheMutex here
// (callers that hold it pass false). Main thread.
void RefreshNoteSetImages(bool lock, const NoteSet* set);

// The same for every note of the current track, with no size limit. Main thread.
void RefreshTrackNoteImages(bool lock);

// Rebuilds, under NoteImageCacheMutex, the images of the notes live input is recording into the
// current track's layers: every record of the live-input note table (DLLiveNoteTable, index < 0) or the
// one at index. Notes without an image, and records of other tracks, are left alone.
void RefreshInputLayerNoteImages(int32_t index);
