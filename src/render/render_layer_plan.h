// The layer plan of one note render: the sounds that act on the voice, the layer count per harmonic a
// render body must hold for the note and its sounds, the note's own layer counts, and the harmonic
// count needed (kNoPlannedHarmonics when the sounds ask for nothing). Made once per render, so that a
// render body is allocated or grown at most once. Relies on sounds/sound_synthesis.h (with its sources),
// document/notes/note_data.h and document/harmonics/harmonic_layout.h. Main thread or a render task, under the
// caller's edit or render-cache lock (or on an export's own render body).
#pragma once

#include <cstdint>

#include "document/notes/note_data.h"
#include "sounds/sound_synthesis.h"

struct DLNote;

// The needed harmonic count that asks for nothing.
constexpr uint8_t kNoPlannedHarmonics = 255;

// The plan; it owns its sound records and releases them when it goes (or on RenderLayerPlanFree).
struct RenderLayerPlan {
    SoundSource sounds[kSoundSourceLimit];
    uint16_t soundCount = 0;
    uint8_t neededLayers[kMaxHarmonics] = {};  // layers per harmonic the render body must hold
    uint8_t ownLayers[kMaxHarmonics] = {};     // the note's own layers per harmonic
    uint8_t neededHarmonics = kNoPlannedHarmonics;

    RenderLayerPlan() = default;
    RenderLayerPlan(const RenderLayerPlan&) = delete;
    RenderLayerPlan& operator=(const RenderLayerPlan&) = delete;
    ~RenderLayerPlan();
};

// Fills the plan for one voice of the note: with a note and a mode other than 3, 4 and 8 the voice's
// sounds are gathered (voiceEffect null for the main voice); a pitched source in mode 0, 1 or 9 then
// takes both layer arrays and the needed harmonic count from its sounds. In every other case the
// source's own layer counts become ownLayers and nothing is needed. source must not be null.
void RenderLayerPlanMake(RenderLayerPlan* plan, const DLNoteData* source, const DLNote* note, int32_t track,
                         const EffectEntry* voiceEffect, int32_t mode);

// Grows an existing render body to the plan when it is too small: when the plan needs more harmonics
// than the body has, or more layers in one of the needed harmonics, the body is rebuilt in place with,
// harmonic by harmonic, the larger of the planned and its own layer counts and the larger harmonic
// count; its samples are kept. Returns 1 (also when nothing had to grow), or 0 when the rebuild failed
// (the body is then emptied).
int RenderBodyGrowToPlan(DLNoteData* renderBody, const RenderLayerPlan& plan);

// Releases the plan's sound records (the count becomes 0).
void RenderLayerPlanFree(RenderLayerPlan* plan);
