// The live application of an effect value from an input device: a controller's value set on one live
// note or on a layer, taking effect in the renders that follow. Relies on render/effects/ (note and
// layer effect edits) and the live-note table. Main thread, under the edit lock.
#pragma once

#include <cstdint>

struct InputSource;

// Sets the effect's values (three slots, EffectValueUnset meaning "not set") from time on: on the
// note of the live note liveNote (its changed flag raised), or, with -1, on the layer of the armed (else
// the current) track. single and absolute are 1 from every caller; pressure marks channel pressure.
// Interim: a layer's value is set as a constant of its sounds list; its points over time are not kept.
void DLLiveEffectApply(const InputSource* device, uint64_t effectKey, uint32_t single, const float* slots,
                       uint16_t layerId, int32_t liveNote, float time, uint32_t absolute, uint8_t pressure);
