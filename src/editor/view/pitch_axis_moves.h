// Zooming and scrolling the editing view's pitch axis: the visible part (ViewFreqRange with
// ViewPitchRange) moves inside the whole axis (FullFreqRange, FullPitchRange), in note numbers, or in
// Hz in the unpitched edit mode. The wheel, the pinch, the pitch-axis drags and the vertical scroll bar
// call them. The ranges change under the note image cache mutex, which the drawing of cached note images
// takes too; the new range goes into the current Fep's view values. Main thread.
#pragma once

#include <cstdint>

// One zoom step about an anchor pitch (note number; -1 the pitch under the pointer): a positive step
// zooms out, a negative one in, by a quarter of the zoom factor per unit. The factor stays within 1 ..
// 16 (1 .. 8 in Hz) and the visible span at 8 semitones (8 Hz) or more; the anchor keeps its place on
// the axis unless the range meets an end of the whole axis. True when the axis changed (false at a limit,
// or when the smallest span leaves nothing to change).
bool PitchZoomStep(int32_t step, int32_t anchor);

// Scrolls the visible range by pixels of the axis (positive toward higher pitches), stopping exactly at
// the ends of the whole axis.
void PitchScrollBy(int32_t pixels);
