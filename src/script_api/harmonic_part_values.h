// The entries one quendal.Harmonic, Layer or LayerSlice works on, harmonic h of a note body (every layer
// of it, or one) over a run of frame positions, and the value rules those types share on them: the
// readings of pitch and volume, the frequency and amplitude scaling of script_api/note_body_values.h
// applied entry by entry, and a fixed value written to every entry. Main thread, interpreter lock held;
// writers run after ScriptBeginTrackEdit, under the edit lock.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

struct DLNote;
struct DLNoteData;

struct HarmonicPart {
    DLNote* record;               // the note
    DLNoteData* target;           // its own body, written
    const DLNoteData* reference;  // the body old values come from (script_api/note_body_values.h)
    uint32_t harmonic;            // h, below the target's harmonic count
    int32_t layer;                // one layer, or -1 for every layer of h
    int32_t first;                // frame positions first..last; empty when first > last or first < 0
    int32_t last;
};

// The part of the validated note: harmonic h, the layer (-1 = all) and the positions first..last.
HarmonicPart HarmonicPartOf(const NoteObject* note, uint32_t harmonic, int32_t layer, int32_t first, int32_t last);

bool HarmonicPartIsEmpty(const HarmonicPart& part);
// The number of frames of the part (0 when empty).
int32_t HarmonicPartFrames(const HarmonicPart& part);

// The amplitude-weighted mean frequency of the part's layers (HarmonicPitchAtFrame with the mask of h)
// and the mean summed amplitude (HarmonicVolumeAtFrame), both read through the reference; 0 when empty.
float HarmonicPartPitch(const HarmonicPart& part);
double HarmonicPartVolume(const HarmonicPart& part);

// Every frequency entry of the part by the frequency scaling rule with ratio and fallback (the fallback
// alone where ratio is 0 or the reference has no frequency there). Pitched bodies only.
void HarmonicPartScaleFrequencies(const HarmonicPart& part, double ratio, float fallback);
// Every amplitude entry of the part by the amplitude scaling rule with gain (0 where the reference lacks
// the entry); the sum of the amplitudes written.
double HarmonicPartScaleAmplitudes(const HarmonicPart& part, float gain);
// Every amplitude entry of the part becomes value.
void HarmonicPartSetAmplitudes(const HarmonicPart& part, uint16_t value);
// The number of layers the part covers in the target.
uint32_t HarmonicPartLayers(const HarmonicPart& part);
