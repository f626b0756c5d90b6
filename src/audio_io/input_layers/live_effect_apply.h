// The live application of an effect value from an input device: a controller's value set on one live
// note or on a layer, taking effect in the renders that follow and recorded as points of the notes
// being recorded (or of the layer's track-level entry while none is held). Relies on render/effects/
// (layer effect edits, live effect recording) and the live-note table. Main thread, under the edit lock.
#pragma once

#include <cstdint>

struct InputSource;

// Sets the effect's values (three slots, EffectValueUnset meaning "not set") from time on. For the
// live note liveNote the change is recorded on its note; with -1 the layer of the armed (else the
// current) track takes the values as its live sound and the change is recorded on every note being
// recorded in that layer (or, with none held, on the layer's track-level entry). The notes it reaches
// are rendered again. single and absolute are 1 from every caller; pressure marks channel pressure,
// which leaves notes already marked alone.
void DLLiveEffectApply(const InputSource* device, uint64_t effectKey, uint32_t single, const float* slots,
                       uint16_t layerId, int32_t liveNote, float time, uint32_t absolute, uint8_t pressure);
