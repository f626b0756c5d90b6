// The sounds that act on a note while it is rendered: the sound entries (type 224) and the combos
// holding them, gathered per voice into at most kNoteSoundRecordLimit records, the layer room they
// need in a render body, whether the note may still be re-pitched, their synthesis into the render
// body and their release. Relies on render/effects/effect_entry.h and document/note_data.h.
// Main thread or a render task, under the caller's render-cache lock or edit lock.
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Records one voice gathers at most.
constexpr uint32_t kNoteSoundRecordLimit = 16;

// One sound acting on a note; opaque outside the Sound Palette code.
struct NoteSoundRecord {
    const EffectEntry* entry;  // the sound entry (or combo) the record came from
};

// Collects into records (kNoteSoundRecordLimit) the sounds that act on the note: the body's own sound
// entries and combos, then the track's (-1 = current) entries acting on it. voiceEffect: the
// added-sound entry of the voice, null for the main voice; mode: the render mode. Returns the count.
// Interim: the Sound Palette holds no sounds yet, so nothing is gathered (0).
uint16_t DLNoteSoundsGather(const DLNoteData* body, const DLNote* note, NoteSoundRecord* records, int32_t track,
                            const EffectEntry* voiceEffect, int32_t mode);

// Fills neededLayers (per harmonic, the layers a render body needs for the note and its sounds) and
// ownLayers (the note's own layer counts), 48 entries each; returns the harmonic count needed.
// Interim: sounds take no layers yet; both arrays get the body's own counts, the result its harmonic count.
uint8_t DLNoteSoundsLayerCounts(const DLNoteData* body, NoteSoundRecord* records, uint16_t* count,
                                uint8_t* neededLayers, uint8_t* ownLayers, int32_t mode);

// False when the render body's flags carry 2048, or a sound's entry has a plain constant first value of
// 100 or more (such sounds replace the note's pitch); true otherwise and without records.
bool DLNoteSoundsKeepPitch(const NoteSoundRecord* records, const uint16_t* count, const DLNoteData* renderBody);

// Releases what the records own and sets *count to 0.
void DLNoteSoundsFree(NoteSoundRecord* records, uint16_t* count);

// Synthesises the count sounds into the render body's layers that follow ownLayerCounts, over frames
// [firstFrame, endFrame) in steps of frameStep. dataPitchCopy: the body's data pitch saved before the
// effects ran (may be null); reference: the body's reference copy or null; noteStart in seconds.
// Nothing for a count of 0.
// Interim: sound samples do not exist yet, so nothing is synthesised.
void DLNoteSoundsSynthesise(DLNoteData* renderBody, const NoteSoundRecord* records, uint16_t count,
                            const uint8_t* ownLayerCounts, const float* dataPitchCopy, bool levelOnly,
                            const DLNoteData* reference, int32_t mode, int32_t firstFrame, int32_t endFrame,
                            int32_t frameStep, float noteStart);
