// The frame walk that every per-type effect applier shares: which frames of a body an entry reaches
// (its time limits), the entry's values at a walked frame (constants read once, or the entry evaluated
// per frame when a slot in use has an envelope), and the walk itself over a body-relative frame range.
// Relies on document/effects/effect_entry.h and effect_envelope.h, document/notes/note_data.h. No state; the
// caller owns the body (a render body, or a body under the edit lock).
#pragma once

#include <algorithm>
#include <cstdint>

#include "document/notes/note_data.h"
#include "document/effects/effect_entry.h"

// What the walk does with one frame.
enum class EffectFrameTest : uint8_t {
    kApply,  // the frame lies within the entry's time limits
    kSkip,   // before the entry's start: pass over it and go on
    kStop,   // at or after the entry's end: this frame and all later ones are left alone
};

// The time limits of an entry at frame time t (track seconds): with an end above 0, a frame before the
// start is skipped and the walk stops at the first frame at or after the end; an end of 0 or less
// covers every frame.
EffectFrameTest EffectFrameTestAt(const EffectEntry* entry, float t);

// The track time of body-relative frame f: offset (the time of frame 0) + the body's uniform time step
// x f. The per-frame durations play no part.
inline float EffectFrameTime(const DLNoteData* body, int32_t f, float offset) {
    return offset + body->timeStep * static_cast<float>(f);
}

// True when one of the entry's first slotCount value slots holds an envelope.
bool EffectSlotsHaveEnvelope(const EffectEntry* entry, uint32_t slotCount);

// Options of a walk's values (bits).
constexpr uint32_t kEffectWalkEveryFrame = 1;  // evaluate the entry at every frame, envelope or not
constexpr uint32_t kEffectWalkUnclamped = 2;   // evaluated values keep whatever the envelope adds, past
                                               // the parameter's range (the pitch and time appliers)

// Writes the entry's values to out (room for kEffectValueSlotLimit): evaluate false copies the current
// constants; evaluate true evaluates every slot at time t (constant plus envelope, time scale 1.0),
// clamped to each parameter's range when clamp is set.
void EffectWalkValues(const EffectEntry* entry, bool evaluate, bool clamp, float t, float* out);

// Walks frames first, first + step, ... below end (held to [0, F); a step below 1 counts as 1) within
// the entry's time limits, and calls visit(f, values) for each. values are the constants, read once,
// unless options hold kEffectWalkEveryFrame or one of the first slotCount slots has an envelope: then the
// entry is evaluated at each frame's time (clamped unless options hold kEffectWalkUnclamped). Returns true
// when at least one frame was visited.
template <typename Visit>
bool EffectWalkFrames(const DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                      float offset, uint32_t slotCount, uint32_t options, Visit visit) {
    const int32_t frames = NoteDataFrameCount(body);
    first = std::max(first, 0);
    end = std::min(end, frames);
    step = std::max(step, 1);
    const bool perFrame = (options & kEffectWalkEveryFrame) != 0 || EffectSlotsHaveEnvelope(entry, slotCount);
    const bool clamp = (options & kEffectWalkUnclamped) == 0;
    float values[kEffectValueSlotLimit] = {};
    if (!perFrame) EffectWalkValues(entry, false, clamp, 0.0f, values);
    bool visited = false;
    for (int32_t f = first; f < end; f += step) {
        const float t = EffectFrameTime(body, f, offset);
        const EffectFrameTest test = EffectFrameTestAt(entry, t);
        if (test == EffectFrameTest::kStop) break;
        if (test == EffectFrameTest::kSkip) continue;
        if (perFrame) EffectWalkValues(entry, true, clamp, t, values);
        visit(f, values);
        visited = true;
    }
    return visited;
}

// Calls visit(harmonic, layer) for every layer of every harmonic of the body that has at least one
// layer; the harmonic's arrays are layer-major (see DLHarmonicData).
template <typename Visit>
void EffectForEachLayer(DLNoteData* body, Visit visit) {
    for (uint32_t k = 0; k < body->harmonicCount && k < kMaxHarmonics; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || body->layerCounts[k] == 0) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) visit(*harmonic, l);
    }
}
