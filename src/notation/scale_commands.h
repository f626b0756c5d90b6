// The scale track's commands on a Fep: detect the key and scale at a bar line and put a segment there,
// remove the segments at a bar line for the selected layers, and give a new segment the selected
// layers. Each edit stores one undo step of the track first and marks the rendering out of date.
// Relies on notation/key_detection.h, the undo store (storage/undo_change_set.h), the playback render
// marks (render/) and the NoteImagesStale change record (document/document_changes.h). Main thread; the
// scale track has no lock of its own.
#pragma once

#include <cstdint>

// Removes, from the segments starting at the bar line on the track (-1 = current), the selected layers:
// with no layer selected every such segment goes; a segment with a layer list loses the ids of the
// selected layers and goes when none is left; a segment for all layers gets a list of the unselected
// layers (and goes when every layer is selected). Stores one undo step before the first change. True
// when anything changed; false for a bad track.
bool RemoveScaleSegmentsAtBar(int32_t barLine, int32_t track);

// Gives segment `index` of the track the selected layers as its layer list (in layer order), or no
// list (all layers) when none is selected. For a segment just inserted: a list it holds is not freed.
void SetScaleSegmentLayers(int32_t index, int32_t track);

// Detects the key over 8, 6 or 4 bar lines from the bar line (by the bar's length: under 1.5 s, under
// 2.25 s, else; -1 starts at the track's start) and puts a segment there for the selected layers
// (all when none is selected), replacing theirs: Major on the tonic for a major key, Harmonic Minor for
// a minor one. Nothing is inserted when the track already holds 3072 segments. Stores one undo step,
// marks the rendering out of date and clears the note images of the current track.
void DetectScaleAtBar(int32_t barLine, int32_t track);
