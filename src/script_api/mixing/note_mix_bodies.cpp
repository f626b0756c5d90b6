// Readying bodies for the script-side mixing (see note_mix_bodies.h). Main thread.
#include "script_api/mixing/note_mix_bodies.h"

#include <algorithm>
#include <cstring>

#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "script_api/mixing/mixing_internal.h"

// Frames must be walked in order, because the pair reached at the end of one frame is what the
// next frame without a frequency stores. A gap therefore continues from the stored phases before
// it, and a layer with no frequencies at all runs on from 0.
void NoteLayerFillPhases(DLNoteData* body, uint32_t k, uint32_t l, double step) {
    // BodyLayers gives 0 for a harmonic the body lacks, so this one comparison rejects a bad k as
    // well as a bad l before harmonics[k] is read.
    if (body == nullptr || NoteDataIsPercussion(body) || l >= BodyLayers(body, k)) return;
    DLHarmonicData* harmonic = body->harmonics[k];
    const int32_t frames = NoteDataFrameCount(body);
    double left = 0.0;
    double right = 0.0;
    for (int32_t t = 0; t < frames; ++t) {
        float& frequency = harmonic->frequency[FrequencyAt(body, l, t)];
        uint32_t& phase = harmonic->phase[SampleAt(body, l, t)];
        if (frequency != 0.0f) {
            DLUnpackPhasePair(phase, &left, &right);
        } else {
            frequency = NominalFrequency(body, k, TargetPitchAt(body, t));
            DLPackPhasePair(&phase, left, right);
        }
        // The advance comes after the load or store, so a stored pair is the phase at its own
        // frame. At 100 Hz with a step of 0.005 s the advance is half a turn: a pair of 0 becomes
        // pi for the next frame.
        const double advance = kTwoPi * static_cast<double>(frequency) * step;
        left = WrapPhase(left + advance);
        right = WrapPhase(right + advance);
    }
}

void NoteDataFillPhases(DLNoteData* body, double step) {
    if (body == nullptr || NoteDataIsPercussion(body)) return;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) NoteLayerFillPhases(body, k, l, step);
    }
}

// Levels are read from the reference, so with a separate reference body a second call replaces the
// first result instead of compounding it. A sample of 10000 at gain 0.5 gives 5000; 50000 at gain
// 2 is held at 65535.
void DLScaleNoteAmplitudes(DLNoteData* working, const DLNoteData* reference, int32_t first, int32_t end,
                           const uint8_t* mask, float gain) {
    const int32_t last = std::min({end, NoteDataFrameCount(working), NoteDataFrameCount(reference)});
    const uint32_t harmonics = std::min(working->harmonicCount, reference->harmonicCount);
    for (uint32_t k = 0; k < harmonics; ++k) {
        if (!MaskTakes(mask, k)) continue;
        const uint32_t layers = std::min(BodyLayers(working, k), BodyLayers(reference, k));
        for (uint32_t l = 0; l < layers; ++l) {
            for (int32_t t = std::max(0, first); t < last; ++t) {
                const uint16_t source = reference->harmonics[k]->amplitude[SampleAt(reference, l, t)];
                working->harmonics[k]->amplitude[SampleAt(working, l, t)] =
                    RoundedAmplitude(static_cast<double>(source) * gain);
            }
        }
    }
}

int32_t DLPrepareRemoveTo(DLNoteData* removeTo, const DLNoteData* working, int32_t first, int32_t end,
                          const uint8_t* mask) {
    // The wanted layer counts are gathered in a local array first, so that one rebuild serves all
    // harmonics; entries past the body's own count are cleared before use.
    uint8_t layers[kMaxHarmonics];
    std::memcpy(layers, removeTo->layerCounts, kMaxHarmonics);
    uint32_t harmonics = removeTo->harmonicCount;
    for (uint32_t k = harmonics; k < kMaxHarmonics; ++k) layers[k] = 0;
    bool grow = false;
    for (uint32_t k = 0; k < working->harmonicCount; ++k) {
        if (!MaskTakes(mask, k) || BodyLayers(removeTo, k) >= working->layerCounts[k]) continue;
        layers[k] = working->layerCounts[k];
        // Raises the harmonic count just far enough to include k: a body of 3 harmonics that needs
        // k = 5 is rebuilt with 6.
        harmonics = std::max(harmonics, k + 1);
        grow = true;
    }
    if (grow && NoteDataRebuildHarmonics(removeTo, kFramesOfBody, harmonics, layers, kKeepPercussion, 0.0) == 0) {
        return -1;
    }
    const int32_t last = std::min({end, NoteDataFrameCount(removeTo), NoteDataFrameCount(working)});
    for (uint32_t k = 0; k < working->harmonicCount; ++k) {
        if (!MaskTakes(mask, k)) continue;
        const DLHarmonicData* from = working->harmonics[k];
        DLHarmonicData* to = removeTo->harmonics[k];
        for (uint32_t l = 0; l < working->layerCounts[k]; ++l) {
            for (int32_t t = std::max(0, first); t < last; ++t) {
                // A sample that already sounds keeps its own frequency and phase. Silent ones are
                // tuned to the working body here because WriteBack later adds amplitude alone.
                if (to->amplitude[SampleAt(removeTo, l, t)] != 0) continue;
                to->frequency[FrequencyAt(removeTo, l, t)] = from->frequency[FrequencyAt(working, l, t)];
                to->phase[SampleAt(removeTo, l, t)] = from->phase[SampleAt(working, l, t)];
            }
        }
    }
    return 0;
}
