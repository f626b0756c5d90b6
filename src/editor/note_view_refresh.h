// What the editing view redraws after notes change: the re-render mark of a note's drawn layer, the
// cached image of one note, the selection's note images and the chord track's stale flag.
// Relies on editor/note_image_cache.h. Main thread, or a thread holding the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// Raised when notes were split or cut by frequency; the chord-track drawing recomputes its chords
// and clears it.
extern bool ChordTrackDirty;

// Sets the re-render bit of the note's body (the body's refresh flag); nothing without a body.
void NoteLayerMarkDirty(DLNote* note);

// Removes the cached image of the note's body (part `part`); lock: take the cache's mutex here.
// Interim: the cache keeps no per-body images yet, so every image is dropped.
void NoteImageCacheDropNote(const DLNote* note, uint32_t part, bool lock);

// Redraws the images of the selected notes.
// Interim: the images are dropped and redrawn at the next frame.
void SelectionRedrawNoteImages();
