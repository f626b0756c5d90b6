// The repairs that cut short bumps out of each harmonic's level over time: type 50 (bumps shorter than
// the value in seconds, found on a smoothed curve) and Purify (spikes of at most 35 ms above half their
// peak, mixed in by the value in percent). Both read the pre-effect copy, write the repair buffer and
// end with RepairBufferBlend. Relies on render/effects/repair_buffer.h. No lock; the caller owns the
// render body and its scratch buffer.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;

// Type 50, v the first constant in seconds: each harmonic's pre-effect levels are smoothed over +-W
// frames (W = trunc(v / 8 / time step + 0.5), held to 1..4); at each peak of the smoothed curve (frames
// within the entry's time limits) the bump reaches out to the smoothed valleys on either side, and a
// bump shorter than v from valley to valley is replaced by the line between the pre-effect levels at
// its ends. Then the copy takes the result. buffer, copy: harmonic-major (h x F + f); offset: the track
// time of frame 0. False, with nothing done, for an inactive entry, a body that is not a render body,
// or no buffer.
bool RepairType50Apply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, float offset);

// Purify, v the first constant in percent: each harmonic's pre-effect level curve (every frame) is cut
// into bumps from valley to peak to valley; a bump with at most trunc(0.035 / time step + 0.5) frames
// above max(1638.35, half its peak) is a spike and the buffer is held under the line between its
// valleys. The result is then mixed in by v / 100 within the entry's time limits (frames outside keep
// the full result). Same arguments and refusals as RepairType50Apply.
bool PurifyApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, float offset);
