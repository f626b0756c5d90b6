// The rules every repair applier shares on the repair buffer: which entries and bodies a repair acts
// on, an entry's first constant, and the blend of the buffer against its pre-effect copy that ends each
// repair. The buffer and the copy hold one compressed level per harmonic and frame, harmonic-major
// (harmonic h at frame f at h x F + f). Relies on render/effects/effect_frame_walk.h. No lock; the
// caller owns the render body and its scratch buffer (the thread that renders the note).
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;

// Whether a repair acts: the entry is active, the body is a render body and a buffer is given.
bool RepairEntryRuns(const DLNoteData* body, const EffectEntry* entry, const float* buffer);

// The entry's first current constant; 0 for an entry without value slots.
float RepairFirstConstant(const EffectEntry* entry);

// Mixes the buffer against the copy at frames 0, step, ... within the entry's time limits (offset: the
// track time of frame 0), every harmonic: with mix in [0, 1) B = mix x B + (1 - mix) x P; with mix
// below 0, B = min(P x limit, B) when limit >= 1, else max(P x limit, B). Nothing is mixed at mix 1 or
// above or for a body without frames. Then the copy takes the whole of the buffer. Nothing at all
// without a copy.
void RepairBufferBlend(const DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, int32_t step,
                       float offset, float mix, float limit);
