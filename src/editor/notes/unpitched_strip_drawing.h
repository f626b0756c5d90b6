// The unpitched strips drawn (edit mode 64): every strip slot (editor/notes/unpitched_strips.h) becomes
// vertical runs of colour two points wide per column, neighbouring bins of equal colour merged into one
// quad, rows from the pitch column cache (editor/view/pitch_column_cache.h). Runs near the playing position
// swell briefly. Relies on the selection (document/notes/note_set.h) and the transport's positions. Main
// thread, inside the frame; the caller holds NoteImageCacheMutex.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct NoteSet;

// Draws the strips while UnpitchedStripsShown is set and the batch has room above NoteVertexReserve less
// the strip budget. view: the note area; originX: x of its time origin (MainAreaLeft). preview: a preview
// plays; currentTrackPlaying: the current track is the playing source; playingSource: what plays (null:
// unknown). playbackTime: the playing position, seconds (negative when nothing plays).
void DrawUnpitchedStrips(uint32_t* vertexCount, const Rect32& view, int32_t originX, bool preview,
                         bool currentTrackPlaying, const NoteSet* playingSource, float playbackTime);

// Vertices kept in NoteVertexReserve for the strips of an area of columnCount strip columns when the
// track's bin width is binWidth: trunc(4 x (20000 / binWidth + 1) x columnCount).
int32_t UnpitchedStripBudget(float binWidth, uint32_t columnCount);
