// Timed highlight items on note images: attaching an item to a note's cached image (building the image
// when asked), and the kind-1 item that removes a note's image a moment after the layer rows stop
// needing it. The cache expires items each frame (NoteImageExpireHighlights). Relies on
// editor/notes/note_image_cache.h and editor/notes/note_image_build.h. Main thread.
#pragma once

#include <cstdint>

#include "editor/notes/note_image_cache.h"

struct DLNote;

// Attaches a copy of item to the note's image (a note of the current track). A note without a body
// qualifies for nothing (false, nothing built). Without an image, one is built now unless onlyIfCached.
// An entry already carrying kNoteHighlightLimit items drops the item. Returns whether the entry exists
// (also when the item was dropped). lock: take NoteImageCacheMutex here (callers holding it pass false).
bool NoteHighlightAdd(DLNote* note, const NoteHighlight& item, bool onlyIfCached, bool lock);

// NoteHighlightAdd with {kind 1, flags 0, values 0, start now + delay, duration 10}, building the image
// when missing: the note's image goes about 0.1 s after delay (1/100 s).
bool NoteImageExpireSoon(DLNote* note, uint32_t delay, bool lock);
