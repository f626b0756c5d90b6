// Changing the shape of a note body in place (see harmonic_layout.h).
#include "document/harmonics/harmonic_layout.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "document/document_internal.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "render/deferred_note_frees.h"

namespace {

// The arrays of one harmonic before a rebuild, held until the samples are copied out of them (the
// block array itself may be kept and repointed).
struct OldHarmonicArrays {
    // Amplitude, phase and pan hold oldFrames samples per layer; frequency holds oldPitchStride,
    // which is at most 1 for percussion.
    uint16_t* amplitude;
    uint32_t* phase;
    float* frequency;
    int16_t* pan;
};

// Everything a rebuild makes before it touches the body, so that a failure leaves nothing half made.
struct NewArrays {
    // Formant and steps stay null when the body has no such array, so a rebuild does not add one.
    float* pitch = nullptr;
    float* formant = nullptr;
    float* steps = nullptr;
    DLHarmonicData* blocks = nullptr;
    float* frequencyStore = nullptr;
    uint16_t* amplitudeStore = nullptr;
    uint32_t* phaseStore = nullptr;
    int16_t* panStore = nullptr;

    // Works after a partly failed allocation, since freeing null does nothing. With blocksKept the
    // block array still belongs to the body and must not be freed here, or DLNoteDataFree would
    // meet a dangling pointer.
    void Release(bool blocksKept) {
        std::free(pitch);
        std::free(formant);
        std::free(steps);
        if (!blocksKept) std::free(blocks);
        std::free(frequencyStore);
        std::free(amplitudeStore);
        std::free(phaseStore);
        std::free(panStore);
    }
};

// A missing source leaves the zeroed destination as it is. T must be a plain sample type, as the
// copy is bytewise.
template <typename T>
void CopySamples(T* to, const T* from, size_t count) {
    if (to == nullptr || from == nullptr || count == 0) return;
    std::memcpy(to, from, count * sizeof(T));
}

}  // namespace

// Works in three stages: allocate the whole new shape, copy or synthesise samples into it, then
// free the old arrays and hand the new ones to the body. The old strides and layer counts are
// captured first, because the copy needs them after the blocks have been repointed.
int NoteDataRebuildHarmonics(DLNoteData* body, uint32_t frames, uint32_t harmonics, const uint8_t* layerCounts,
                             int32_t percussion, double step) {
    if (body == nullptr) return 0;
    assert(harmonics == kKeepHarmonicCount || harmonics <= kMaxHarmonics);

    // 1-2: the new shape, and how much of the old one survives.
    const size_t oldFrames = static_cast<size_t>(NoteDataFrameCount(body));
    const size_t newFrames = frames == kFramesOfBody ? oldFrames : frames;
    const uint32_t oldCount = std::min<uint32_t>(body->harmonicCount, kMaxHarmonics);
    // The keep value 255 has to be tested before the limit, or it would be cut to 48 and read as a
    // request for 48 harmonics.
    const uint32_t newCount = harmonics == kKeepHarmonicCount ? oldCount : std::min(harmonics, kMaxHarmonics);
    uint8_t oldLayers[kMaxHarmonics];
    uint8_t newLayers[kMaxHarmonics];
    std::memcpy(oldLayers, body->layerCounts, kMaxHarmonics);
    // Copying to a local array lets the caller pass the body's own layerCounts.
    std::memcpy(newLayers, layerCounts != nullptr ? layerCounts : body->layerCounts, kMaxHarmonics);
    const bool wasPercussion = NoteDataIsPercussion(body);
    const bool nowPercussion = percussion == kKeepPercussion ? wasPercussion : percussion != 0;
    const size_t oldPitchStride = wasPercussion ? std::min<size_t>(1, oldFrames) : oldFrames;
    const size_t newPitchFrames = nowPercussion ? std::min<size_t>(1, newFrames) : newFrames;
    const size_t keptFrames = std::min(newFrames, oldFrames);
    const size_t keptPitchFrames = wasPercussion ? std::min<size_t>(1, keptFrames) : keptFrames;
    // Limited by both shapes: going from 100 pitched frames to percussion copies 1 value, and
    // going from percussion to 100 pitched frames also copies 1, which is then spread over the
    // rest.
    const size_t copiedPitchFrames = std::min(keptPitchFrames, newPitchFrames);

    // 4: rendered copies and the pre-effect copy describe the old shape.
    if (body->renderCache != nullptr || body->renderCacheCount != 0) DLNoteDataFreeRenderBodies(body, -1.0f, -1.0f);
    if (body->preEffectCopy != nullptr) {
        DLNoteDataDestroy(body->preEffectCopy);
        delete body->preEffectCopy;
        body->preEffectCopy = nullptr;
    }

    // 5, 7: every new array at once, zeroed.
    uint32_t totalLayers = 0;
    for (uint32_t k = 0; k < newCount; ++k) totalLayers += newLayers[k];
    // At least one layer and one block are made even for a body with no harmonics, so harmonics[0]
    // still points at real storage.
    totalLayers = std::max(1u, totalLayers);
    const uint32_t blockCount = std::max(1u, newCount);
    // The block array is reused only when the number of blocks stays the same; its entries are
    // then overwritten in place further down.
    const bool keepBlocks =
        blockCount == oldCount && body->harmonicBlocks != nullptr && body->harmonicBlockCount >= blockCount;
    NewArrays made;
    made.pitch = AllocateZeroed<float>(newPitchFrames);
    if (body->formant != nullptr) made.formant = AllocateZeroed<float>(newPitchFrames);
    if (body->stepArray != nullptr) made.steps = AllocateZeroed<float>(newFrames);
    made.blocks = keepBlocks ? body->harmonicBlocks : AllocateZeroed<DLHarmonicData>(blockCount);
    made.frequencyStore = AllocateZeroed<float>(totalLayers * newPitchFrames);
    made.amplitudeStore = AllocateZeroed<uint16_t>(totalLayers * newFrames);
    made.phaseStore = AllocateZeroed<uint32_t>(totalLayers * newFrames);
    made.panStore = AllocateZeroed<int16_t>(totalLayers * newFrames);
    // Until this test passes, the body's own sample arrays are untouched. On failure the new
    // arrays are released first, then the body is emptied.
    if (made.pitch == nullptr || (body->formant != nullptr && made.formant == nullptr) ||
        (body->stepArray != nullptr && made.steps == nullptr) || made.blocks == nullptr ||
        made.frequencyStore == nullptr || made.amplitudeStore == nullptr || made.phaseStore == nullptr ||
        made.panStore == nullptr) {
        made.Release(keepBlocks);
        DLNoteDataFree(body);
        return 0;
    }

    // 3, 5, 6: pitch, formant and steps carried over.
    CopySamples(made.pitch, body->pitch, copiedPitchFrames);
    CopySamples(made.formant, body->formant, copiedPitchFrames);
    CopySamples(made.steps, body->stepArray, keptFrames);
    if (wasPercussion && !nowPercussion && newPitchFrames > 1) {
        std::fill(made.pitch + 1, made.pitch + newPitchFrames, made.pitch[0]);
        if (made.formant != nullptr) std::fill(made.formant + 1, made.formant + newPitchFrames, made.formant[0]);
    }

    // 8: hold the old arrays, then point the blocks into the new stores.
    OldHarmonicArrays old[kMaxHarmonics] = {};
    for (uint32_t k = 0; k < oldCount; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr) continue;
        old[k] = {harmonic->amplitude, harmonic->phase, harmonic->frequency, harmonic->pan};
    }
    size_t layerOffset = 0;
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) {
        if (k >= blockCount) {
            body->harmonics[k] = nullptr;
            continue;
        }
        DLHarmonicData* block = &made.blocks[k];
        // Each harmonic takes a run of layers in the shared stores. Layer counts 2, 1, 3 give
        // offsets 0, 2, 3, so with 100 frames the third harmonic's amplitudes start at sample 300.
        block->amplitude = made.amplitudeStore + layerOffset * newFrames;
        block->phase = made.phaseStore + layerOffset * newFrames;
        block->pan = made.panStore + layerOffset * newFrames;
        block->frequency = made.frequencyStore + layerOffset * newPitchFrames;
        block->harmonicNumber = static_cast<uint8_t>(k + 1);
        body->harmonics[k] = block;
        if (k < newCount) layerOffset += newLayers[k];
    }

    // 9: the samples that remain.
    for (uint32_t k = 0; k < std::min(newCount, oldCount); ++k) {
        // Layers are matched by index from 0, so lowering a count drops the last layers.
        const uint32_t layers = std::min(newLayers[k], oldLayers[k]);
        DLHarmonicData* to = body->harmonics[k];
        for (uint32_t l = 0; l < layers; ++l) {
            // Source and destination step by their own frame counts, so layers stay aligned when
            // the length changes.
            CopySamples(to->amplitude + l * newFrames, old[k].amplitude ? old[k].amplitude + l * oldFrames : nullptr,
                        keptFrames);
            CopySamples(to->phase + l * newFrames, old[k].phase ? old[k].phase + l * oldFrames : nullptr, keptFrames);
            CopySamples(to->pan + l * newFrames, old[k].pan ? old[k].pan + l * oldFrames : nullptr, keptFrames);
            float* frequency = to->frequency + l * newPitchFrames;
            CopySamples(frequency, old[k].frequency ? old[k].frequency + l * oldPitchStride : nullptr,
                        copiedPitchFrames);
            // Repeats the single percussion frequency over all new pitch frames; if the body stays
            // percussion there is just one and the range is empty.
            if (wasPercussion && copiedPitchFrames >= 1) {
                std::fill(frequency + 1, frequency + newPitchFrames, frequency[0]);
            }
        }
    }

    // 10: new layers of a body whose frames did not move get frequencies and running phases.
    if (step != 0.0 && newFrames == oldFrames) {
        for (uint32_t k = 0; k < newCount; ++k) {
            const bool existed = k < oldCount;
            const uint32_t fromLayer = existed ? oldLayers[k] : 0;
            // A percussion harmonic without an earlier layer has no frequency to take over, so its
            // new layers stay zeroed.
            if (wasPercussion && fromLayer == 0) continue;
            if (newLayers[k] <= fromLayer) continue;
            DLHarmonicData* harmonic = body->harmonics[k];
            double a = 0.0;
            double b = 0.0;
            for (size_t t = 0; t < newFrames; ++t) {
                const size_t pitchPosition = std::min(t, newPitchFrames - 1);
                float f = 0.0f;
                // A new layer follows layer 0 of its harmonic; where that is missing or 0, the
                // frequency is worked out from the pitch, the inharmonicity and the harmonic
                // number k + 1.
                if (existed && fromLayer > 0) f = harmonic->frequency[pitchPosition];
                if (f == 0.0f) {
                    f = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k + 1), body->inharmonicity,
                                            made.pitch[pitchPosition]);
                }
                uint32_t pair = 0;
                // Packed before the advance, so the first frame starts at phase 0 and each later
                // one where the previous frame ended.
                DLPackPhasePair(&pair, a, b);
                for (uint32_t l = fromLayer; l < newLayers[k]; ++l) {
                    harmonic->frequency[l * newPitchFrames + pitchPosition] = f;
                    harmonic->phase[l * newFrames + t] = pair;
                    harmonic->pan[l * newFrames + t] = 0;
                }
                // At 440 Hz and a step of 0.005 s the phase moves 2.2 turns per frame. The running
                // value stays in double, so packing errors do not build up.
                a = WrapPhase(a + kTwoPi * f * step);
                b = WrapPhase(b + kTwoPi * f * step);
            }
        }
    }

    // 11-12: count, flags, layer counts; then the old arrays go.
    body->harmonicCount = static_cast<uint8_t>(newCount);
    if (nowPercussion) {
        body->flags = static_cast<int16_t>(body->flags | kNoteDataPercussion);
    } else if (wasPercussion) {
        // The flags change only on entering or leaving percussion; a body that was pitched and
        // stays so keeps them.
        body->flags = static_cast<int16_t>((body->flags & ~kNoteDataPercussion) | kNoteDataShiftFrequencies);
    }
    // Entries past newCount keep their stored values, which a later growth with null layerCounts
    // picks up.
    std::memcpy(body->layerCounts, newLayers, newCount);

    // The old stores can go only now, since the copying above read from them through old.
    std::free(body->pitch);
    std::free(body->formant);
    std::free(body->stepArray);
    std::free(body->frequencyStore);
    std::free(body->amplitudeStore);
    std::free(body->phaseStore);
    std::free(body->panStore);
    if (!keepBlocks) {
        std::free(body->harmonicBlocks);
        body->harmonicBlockCount = blockCount;
    }
    body->pitch = made.pitch;
    body->formant = made.formant;
    body->stepArray = made.steps;
    body->harmonicBlocks = made.blocks;
    body->frequencyStore = made.frequencyStore;
    body->amplitudeStore = made.amplitudeStore;
    body->phaseStore = made.phaseStore;
    body->panStore = made.panStore;
    body->storeLayerCount = totalLayers;
    return 1;
}

// The raised count goes into a local copy, because the rebuild reads the old count from the body
// to tell which layer is new. The old count is also the new layer's index.
uint32_t NoteDataAddLayer(DLNoteData* body, uint32_t k, double step) {
    if (body == nullptr || k >= body->harmonicCount) return kLayerFailure;
    const uint32_t layers = body->layerCounts[k];
    if (layers >= kMaxHarmonicLayers) return kLayerFailure;
    uint8_t counts[kMaxHarmonics];
    std::memcpy(counts, body->layerCounts, kMaxHarmonics);
    counts[k] = static_cast<uint8_t>(layers + 1);
    if (NoteDataRebuildHarmonics(body, kFramesOfBody, kKeepHarmonicCount, counts, kKeepPercussion, step) == 0) {
        return kLayerFailure;
    }
    return layers;
}

int NoteDataEnsureHarmonic(DLNoteData* body, uint32_t k, double step) {
    if (body == nullptr || k >= kMaxHarmonics) return 0;
    if (body->harmonicCount > k) return 1;
    // Harmonics between the old count and k are created too: with 3 harmonics, k = 5 gives 6. One
    // whose stored layer count is 0 exists without layers.
    return NoteDataRebuildHarmonics(body, kFramesOfBody, k + 1, nullptr, kKeepPercussion, step);
}

// Closes the gaps inside the old arrays first, then lets the rebuild shrink them. The body's own
// layerCounts stay unchanged meanwhile, so the rebuild still sees the old shape and keeps the
// first counts[k] layers.
void NoteDataRemoveSilentLayers(DLNoteData* body) {
    if (body == nullptr) return;
    const uint32_t count = std::min<uint32_t>(body->harmonicCount, kMaxHarmonics);
    uint8_t counts[kMaxHarmonics] = {};
    std::memcpy(counts, body->layerCounts, count);
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    bool removed = false;
    for (uint32_t k = 0; k < count; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        uint32_t l = 0;
        while (l < counts[k]) {
            const uint16_t* amplitude = harmonic->amplitude + l * frames;
            // With no frames the test is true for an empty range, so every layer counts as silent.
            const bool silent = std::all_of(amplitude, amplitude + frames, [](uint16_t a) { return a == 0; });
            if (!silent) {
                ++l;
                continue;
            }
            // Later layers move down one place; the same index is examined again.
            const size_t following = counts[k] - l - 1;
            // The ranges overlap when more than one layer follows, hence memmove. With 3 layers
            // and l = 0, two layers move down.
            std::memmove(harmonic->amplitude + l * frames, harmonic->amplitude + (l + 1) * frames,
                         following * frames * sizeof(uint16_t));
            if (harmonic->phase != nullptr) {
                std::memmove(harmonic->phase + l * frames, harmonic->phase + (l + 1) * frames,
                             following * frames * sizeof(uint32_t));
            }
            if (harmonic->pan != nullptr) {
                std::memmove(harmonic->pan + l * frames, harmonic->pan + (l + 1) * frames,
                             following * frames * sizeof(int16_t));
            }
            if (harmonic->frequency != nullptr) {
                std::memmove(harmonic->frequency + l * pitchFrames, harmonic->frequency + (l + 1) * pitchFrames,
                             following * pitchFrames * sizeof(float));
            }
            --counts[k];
            removed = true;
        }
    }
    // Only trailing harmonics are dropped. Layer counts 1, 0, 2, 0 leave three harmonics: the
    // empty one in the middle stays, because the rebuild numbers harmonics by index.
    uint32_t newCount = count;
    while (newCount > 0 && counts[newCount - 1] == 0) --newCount;
    if (!removed && newCount == count) return;
    // The step is 0 because no layer is new and nothing needs synthesising.
    NoteDataRebuildHarmonics(body, kFramesOfBody, newCount, counts, kKeepPercussion, 0.0);
}
