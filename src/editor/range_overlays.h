// The time ranges marked over the editing view and the miniature inside the time scroll bar: the current
// Fep's loop range (its tab in the loop section and its two lines), the selection (the cursor line, the
// washed time range, the box of the unpitched edit mode), the playback position, loop range, markers and
// selection placed over the whole track in the scroll bar; and the progress of a note group's fold.
// Reads the current Fep's time range (audio_io/playback/fep_time_range.h), the current track, the selection
// handed in by the frame, the drag and the furniture hover. Main thread, inside the frame (the caller
// holds FepListMutex for the loop drawings); appends to the frame's vertex batch only.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct NoteSet;

// Loop blue (30, 96, 145).
constexpr uint32_t kLoopBlueRgb = 0x1E6091;

// The loop range: mode 1 its two lines from the bottom of the pitch area through the bar ruler band
// (full alpha at the top while the edge is dragged or its handle hovered), mode 0 the loop section's
// wash and the range's tab in it. editRect is the area inside the docked panels. Nothing when the batch
// holds its capacity - 12 or more, or without a current Fep. Returns 1.
int32_t DrawLoopRange(uint32_t* count, double pixelsPerSecond, int32_t viewHeight, const Rect32& view,
                      const Rect32& editRect, int32_t pitchHeight, int32_t mode);

// The selection's marks: the play-position line while the current track plays (not a preview), the
// cursor line at a zero-length selection, the wash and edge lines of a time range (none while a rubber
// band is dragged over edited temporal effects), the rubber band's frame (its sides snapped to the grid)
// or the box of a selection of the unpitched edit mode. selection: the frame's copy, or null for the
// live selection. percussionBand (RubberBandPercussionBand): the frame also covers the percussion band at
// the axis' foot. Nothing when the batch holds its capacity - 64 or more, or in MIDI-learn mode. Takes
// NoteImageCacheMutex for the frame's rows. Returns 1.
int32_t DrawSelectionOverlay(uint32_t* count, double pixelsPerSecond, int32_t viewHeight, const Rect32& view,
                             int32_t pitchHeight, bool currentPlays, bool preview, const NoteSet* selection,
                             bool percussionBand);

// The marks inside the time scroll bar (bar: its rect {top, left, bottom, right}): the playback position
// (green, red while a track is armed for input), the loop range when loopHeld, the markers and the
// selection (none when selection is null), each placed by its time over the track's duration.
void DrawScrollBarOverview(uint32_t* count, const Rect32& bar, bool currentPlays, bool inputArmed,
                           const NoteSet* selection, bool loopHeld);

// The group fold animation's progress at now (hundredths), from the last group click
// (NoteGroupLastClickTime, -1 none) and whether it folded (NoteGroupFoldMode): 1 when there was none; a
// fold falls from 1 to 0 over 15 hundredths, an unfold rises from 0 to 1 over 10.
float GroupFoldProgress(int32_t now);
