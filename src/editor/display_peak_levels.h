// The reference levels the note drawing measures every note's brightness against: one for pitched
// notes, one for percussion notes and one for the spectral bands the unpitched edit mode shows, found
// once per frame from the notes around the visible time range, weighted down near the range's edges and
// scaled by their layers' gains. Main thread, inside the frame; the caller holds NoteImageCacheMutex
// (the levels come from the note image cache) and the edit lock (the band levels from the notes).
#pragma once

#include <cstdint>

// Floor of every reference level, and of the band level in edit mode 64.
constexpr float kPeakLevelFloor = 1023.96875f;
constexpr float kUnpitchedBandPeakFloor = 127.99609f;

// The frame's reference levels (perceptual loudness, 0 .. 32,767), never below their floors; kept
// between frames.
extern float PitchedPeakLevel;
extern float PercussivePeakLevel;
extern float UnpitchedPeakLevel;

// Finds the three levels from the notes of the current track between the analysis frames firstFrame and
// lastFrame (the visible range widened by 16 frames each side): from the images drawn in this frame's
// preparation call (from the notes' levels while straight notes are shown) and from the percussion
// bodies' bands. Leaves them alone while a bar line is dragged; a script's contrast fixes the band
// level in edit mode 64.
void UpdateDisplayPeakLevels(int32_t firstFrame, int32_t lastFrame);
