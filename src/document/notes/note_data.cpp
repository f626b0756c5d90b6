// Note bodies: allocation, copy with options, synthesis of missing layers, release (see note_data.h).
// Relies on render/deferred_note_frees.h, render/mixer_voice_links.h and render/effects/ for what the mixer
// and the effect engine hang on a body. Expects the edit lock held by callers that change live bodies.
#include "document/notes/note_data.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "document/document_internal.h"
#include "document/notes/note_record.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_range_edits.h"
#include "render/mixer_voice_links.h"
#include "render/deferred_note_frees.h"

// Builds, copies, checks and releases the arrays of a note body. Layer samples live in four flat
// stores per body, and the harmonic blocks only point into them, so ownership stays with the
// stores. NoteDataCopy duplicates the record, drops the shared pointers, lets NoteDataAllocate and
// NoteDataAllocHarmonics lay out new arrays, then copies the layers both bodies have and
// synthesises or zeroes the rest. Failed steps end in DLNoteDataFree, which releases what a body
// holds but not the record itself. This counter supplies the ids of copies and is a plain
// variable, so concurrent copies would need outside locking.
uint32_t NoteDataIdCounter = 1;

namespace {

// Clears every pointer a record copied whole shares with its source, so that a failure frees only
// what the copy itself made.
void ForgetSharedArrays(DLNoteData* copy) {
    copy->pitch = nullptr;
    copy->formant = nullptr;
    copy->stepArray = nullptr;
    std::fill(std::begin(copy->harmonics), std::end(copy->harmonics), nullptr);
    copy->harmonicBlocks = nullptr;
    copy->harmonicBlockCount = 0;
    copy->storeLayerCount = 0;
    copy->frequencyStore = nullptr;
    copy->amplitudeStore = nullptr;
    copy->phaseStore = nullptr;
    copy->panStore = nullptr;
    copy->effects = nullptr;
    copy->effectCount = 0;
    copy->effectCapacity = 0;
    copy->renderCache = nullptr;
    // The count must go together with the pointer, since DLNoteDataFree releases render bodies
    // when either of them is set.
    copy->renderCacheCount = 0;
    copy->renderCacheCapacity = 0;
    copy->preEffectCopy = nullptr;
    copy->mixerLink = nullptr;
    copy->feppleItem = nullptr;
}

// Zeroes layers [fromLayer, toLayer) of one per-layer array of stride `stride`.
template <typename T>
void ClearLayers(T* array, size_t stride, uint32_t fromLayer, uint32_t toLayer) {
    // Returning on toLayer <= fromLayer also keeps the unsigned subtraction below from wrapping.
    // Layers 1 to 3 with a stride of 100 clear 200 elements, starting at element 100.
    if (array == nullptr || toLayer <= fromLayer) return;
    std::memset(array + fromLayer * stride, 0, (toLayer - fromLayer) * stride * sizeof(T));
}

// Copies the first `layers` layers of one per-layer array (same stride in both bodies).
template <typename T>
void CopyLayers(T* to, const T* from, size_t stride, uint32_t layers) {
    if (to == nullptr || from == nullptr || layers == 0) return;
    std::memcpy(to, from, layers * stride * sizeof(T));
}

// Releases a copy that failed half way and reports the failure.
int AbandonCopy(DLNoteData* copy, DLNoteData** out) {
    // The arrays go first, because the record holds the only pointers to them; DLNoteDataFree does
    // not delete the record.
    DLNoteDataFree(copy);
    delete copy;
    *out = nullptr;
    return 0;
}

}  // namespace

void NoteLayerMarkDirty(DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return;
    // Only sets the flag; no rendering happens here. The cast is needed because the OR is computed
    // as int.
    note->part.body->flags = static_cast<int16_t>(note->part.body->flags | kNoteDataRefreshRender);
}

int32_t NoteDataFrameCount(const DLNoteData* body) {
    // The range is half open and subtracted in 64 bits, since two valid int32 ends can lie further
    // apart than int32 holds: -2000000000 to 2000000000 is 4000000000 frames, which is cut to
    // INT32_MAX. Reversed or empty ranges count as 0.
    const int64_t frames = int64_t{body->endFrame} - int64_t{body->firstFrame};
    if (frames <= 0) return 0;
    return frames > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames);
}

int32_t NoteDataPitchFrameCount(const DLNoteData* body) {
    const int32_t frames = NoteDataFrameCount(body);
    // A percussion body keeps a single pitch entry for its whole length, or none when it has no
    // frames. This is also the stride of the frequency store, so code indexing frequencies must
    // use this count and not the frame count.
    return NoteDataIsPercussion(body) ? std::min(1, frames) : frames;
}

// Expects a body that owns no pitch, formant, step or harmonic arrays, because the pointers are
// overwritten without being released. The percussion state must already be set, as it decides the
// pitch length, and harmonicCount is left for the caller to set.
int NoteDataAllocate(DLNoteData* body, uint32_t frames, uint32_t harmonics, const uint8_t* layerCounts) {
    if (body == nullptr) return 0;
    const uint32_t frameCount = frames == kFramesOfBody ? static_cast<uint32_t>(NoteDataFrameCount(body)) : frames;
    if (layerCounts != nullptr) {
        // Reads the full kMaxHarmonics entries whatever the harmonics argument says, so a caller's
        // table must have that length.
        std::memcpy(body->layerCounts, layerCounts, kMaxHarmonics);
    } else {
        std::fill(std::begin(body->layerCounts), std::end(body->layerCounts), uint8_t{1});
    }
    const uint32_t pitchFrames = NoteDataIsPercussion(body) ? std::min(1u, frameCount) : frameCount;
    body->pitch = AllocateZeroed<float>(pitchFrames);
    body->formant = AllocateZeroed<float>(pitchFrames);
    body->stepArray = nullptr;
    if (body->pitch == nullptr || body->formant == nullptr) {
        // Takes down the whole body, including effects that NoteDataCopy attached before
        // allocating. The caller's own cleanup may call DLNoteDataFree again, which works for
        // these arrays because each pointer is nulled once freed.
        DLNoteDataFree(body);
        return 0;
    }
    return NoteDataAllocHarmonics(body, harmonics == 0 ? kMaxHarmonics : harmonics, frameCount, pitchFrames);
}

int NoteDataAllocHarmonics(DLNoteData* body, uint32_t harmonics, uint32_t frames, uint32_t pitchFrames) {
    if (body == nullptr) return 0;
    assert(harmonics <= kMaxHarmonics && "a body holds at most 48 harmonics");
    // At least one block is made even for a request of 0, and the upper bound keeps the loops
    // inside the slot table when assertions are compiled out.
    const uint32_t blocks = std::clamp(harmonics, 1u, kMaxHarmonics);
    uint32_t totalLayers = 0;
    for (uint32_t k = 0; k < blocks; ++k) totalLayers += body->layerCounts[k];
    totalLayers = std::max(1u, totalLayers);

    body->harmonicBlocks = AllocateZeroed<DLHarmonicData>(blocks);
    // Widening to size_t before multiplying keeps a long body with many layers from overflowing 32
    // bits. Frequencies are sized by pitch frames, the other three stores by frames.
    body->frequencyStore = AllocateZeroed<float>(size_t{totalLayers} * pitchFrames);
    body->amplitudeStore = AllocateZeroed<uint16_t>(size_t{totalLayers} * frames);
    body->phaseStore = AllocateZeroed<uint32_t>(size_t{totalLayers} * frames);
    body->panStore = AllocateZeroed<int16_t>(size_t{totalLayers} * frames);
    if (body->harmonicBlocks == nullptr || body->frequencyStore == nullptr || body->amplitudeStore == nullptr ||
        body->phaseStore == nullptr || body->panStore == nullptr) {
        DLNoteDataFree(body);
        return 0;
    }
    body->harmonicBlockCount = blocks;
    body->storeLayerCount = totalLayers;
    // Each harmonic starts where the layers of the previous one end. With layer counts 2, 1, 3 and
    // 100 frames, the amplitude pointers start at samples 0, 200 and 300 of a store of 600.
    size_t layerOffset = 0;
    for (uint32_t k = 0; k < blocks; ++k) {
        DLHarmonicData* block = &body->harmonicBlocks[k];
        block->amplitude = body->amplitudeStore + layerOffset * frames;
        block->phase = body->phaseStore + layerOffset * frames;
        block->pan = body->panStore + layerOffset * frames;
        block->frequency = body->frequencyStore + layerOffset * pitchFrames;
        body->harmonics[k] = block;
        layerOffset += body->layerCounts[k];
    }
    return 1;
}

int NoteDataCopy(const DLNoteData* source, DLNoteData** out, bool expandTo48, bool newId, bool copyEffects,
                 uint32_t harmonicCount, const uint8_t* layerCounts, bool noSynthesis, float effectFrom,
                 float effectTo, bool copyStepArray) {
    // These argument checks return before *out is written, while later failures set it to null, so
    // callers should go by the return value.
    if (source == nullptr || out == nullptr) return 0;
    if (layerCounts != nullptr && harmonicCount > kMaxHarmonics) return 0;

    const uint32_t frames = static_cast<uint32_t>(NoteDataFrameCount(source));
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(source));
    const float step = source->timeStep;
    const bool sourcePercussion = NoteDataIsPercussion(source);

    DLNoteData* copy = new (std::nothrow) DLNoteData;
    if (copy == nullptr) {
        *out = nullptr;
        return 0;
    }
    *copy = *source;
    // Must precede the first step that can fail: until the shared pointers are gone, AbandonCopy
    // would release the arrays of the source.
    ForgetSharedArrays(copy);

    if (copyEffects && DLNoteDataCopyEffects(source, copy, 1, 0, effectFrom, effectTo) == 0) {
        return AbandonCopy(copy, out);
    }
    // The id is taken before the arrays are allocated, so a copy that fails later still uses one
    // up and ids may have gaps.
    if (newId) copy->id = NoteDataIdCounter++;

    uint8_t counts[kMaxHarmonics];
    uint32_t count = source->harmonicCount;
    if (layerCounts != nullptr) {
        count = harmonicCount;
        std::memcpy(counts, layerCounts, kMaxHarmonics);
    } else {
        std::memcpy(counts, source->layerCounts, kMaxHarmonics);
    }
    if (expandTo48 && !sourcePercussion) {
        // Room for re-pitching: harmonic k may take over the layers of the source harmonics that can
        // land on it when the note is moved two octaves up or down.
        uint8_t expanded[kMaxHarmonics];
        for (int32_t k = 0; k < int32_t{kMaxHarmonics}; ++k) {
            uint8_t value = layerCounts != nullptr ? layerCounts[k] : 0;
            // Two octaves are a factor of 4 each way, hence the range k / 4 to 4 * (k + 1) - 1.
            // For k = 4 that is source slots 1 to 19, cut to 1 to 9 when the source has 10
            // harmonics, and the largest layer count among them wins. With 4 source harmonics, k =
            // 16 starts at slot 4 and finds none, so it keeps the caller's count or 0.
            const int32_t last = std::min(int32_t{source->harmonicCount} - 1, 4 * (k + 1) - 1);
            for (int32_t j = k / 4; j <= last; ++j) value = std::max(value, counts[j]);
            expanded[k] = value;
        }
        std::memcpy(counts, expanded, kMaxHarmonics);
        count = kMaxHarmonics;
    }
    copy->harmonicCount = static_cast<uint8_t>(count);

    // A count of 0 makes NoteDataAllocate lay out all kMaxHarmonics slots, while harmonicCount
    // stays 0.
    if (NoteDataAllocate(copy, frames, count, counts) == 0) return AbandonCopy(copy, out);

    if (copyStepArray && source->stepArray != nullptr) {
        copy->stepArray = AllocateZeroed<float>(frames);
        if (copy->stepArray == nullptr) return AbandonCopy(copy, out);
        std::memcpy(copy->stepArray, source->stepArray, size_t{frames} * sizeof(float));
    }

    for (uint32_t k = 0; k < count; ++k) {
        const bool fromSource = k < source->harmonicCount && source->harmonics[k] != nullptr;
        // Slots the source does not fill are numbered by position, counting from 1: slot 0 becomes
        // harmonic 1.
        copy->harmonics[k]->harmonicNumber =
            fromSource ? source->harmonics[k]->harmonicNumber : static_cast<uint8_t>(k + 1);
    }
    // Both bodies share frame range and percussion state through the record copy, so the arrays
    // have equal length.
    if (source->pitch != nullptr) std::memcpy(copy->pitch, source->pitch, pitchFrames * sizeof(float));
    if (source->formant != nullptr && copy->formant != nullptr) {
        std::memcpy(copy->formant, source->formant, pitchFrames * sizeof(float));
    }

    // Synthesis advances phases by the time step and reads pitch[t] for every frame. A step of 0
    // would leave the phase standing still, and a percussion body has only one pitch entry to
    // read.
    const bool synthesis = step != 0.0f && !noSynthesis && !sourcePercussion;
    for (uint32_t k = 0; k < count; ++k) {
        DLHarmonicData* to = copy->harmonics[k];
        const uint32_t copyLayers = copy->layerCounts[k];
        uint32_t kept = 0;
        if (k < source->harmonicCount && source->harmonics[k] != nullptr) {
            const DLHarmonicData* from = source->harmonics[k];
            // Only layers present on both sides are copied. With 2 in the source and 3 in the
            // copy, layers 0 and 1 are copied and layer 2 is filled below; a slot the source lacks
            // keeps 0 and is filled entirely.
            kept = std::min<uint32_t>(source->layerCounts[k], copyLayers);
            CopyLayers(to->amplitude, from->amplitude, frames, kept);
            CopyLayers(to->phase, from->phase, frames, kept);
            CopyLayers(to->frequency, from->frequency, pitchFrames, kept);
            CopyLayers(to->pan, from->pan, frames, kept);
        }
        if (copyLayers <= kept) continue;
        // New layers stay silent in either case, since NoteDataSynthesiseLayers writes frequency,
        // pan and phase but never amplitude.
        ClearLayers(to->amplitude, frames, kept, copyLayers);
        if (synthesis) {
            NoteDataSynthesiseLayers(step, source, copy, k, kept);
        } else {
            ClearLayers(to->phase, frames, kept, copyLayers);
            ClearLayers(to->frequency, pitchFrames, kept, copyLayers);
            ClearLayers(to->pan, frames, kept, copyLayers);
        }
    }
    assert(NoteDataLayoutIsValid(copy));
    *out = copy;
    return 1;
}

// Fills layers firstLayer and up of slot k from the source's pitch curve, giving all of them the
// same values. Returning early leaves them as they were. The copy must be a pitched body, because
// frequencies are written with the full frame count as stride.
void NoteDataSynthesiseLayers(float step, const DLNoteData* source, DLNoteData* copy, uint32_t k,
                              uint32_t firstLayer) {
    if (source == nullptr || copy == nullptr || k >= kMaxHarmonics || copy->harmonics[k] == nullptr) return;
    const uint32_t layers = copy->layerCounts[k];
    if (firstLayer >= layers || source->pitch == nullptr) return;
    // Only frames both bodies have are written, yet each body is indexed with its own frame count
    // as layer stride.
    const size_t frames = static_cast<size_t>(std::min(NoteDataFrameCount(source), NoteDataFrameCount(copy)));
    const size_t sourceFrames = static_cast<size_t>(NoteDataFrameCount(source));
    const size_t copyFrames = static_cast<size_t>(NoteDataFrameCount(copy));
    DLHarmonicData* harmonic = copy->harmonics[k];
    const float multiple = static_cast<float>(k + 1);

    float phase = 0.0f;
    for (size_t t = 0; t < frames; ++t) {
        const float frequency =
            DLHarmonicFrequency(kPartialHarmonic, multiple, source->inharmonicity, source->pitch[t]);
        // The new layers sit where the source's energy sits in the stereo field.
        double weightedPan = 0.0;
        // Pan is the mean over all source layers weighted by amplitude: 300 at pan 1000 and 100 at
        // pan -1000 give 200000 / 400 = 500. In a silent frame both sums are 0, so the division is
        // skipped and the pan is centred at 0.
        double weights = 0.0;
        for (uint32_t h = 0; h < source->harmonicCount; ++h) {
            const DLHarmonicData* from = source->harmonics[h];
            if (from == nullptr) continue;
            for (uint32_t l = 0; l < source->layerCounts[h]; ++l) {
                const double amplitude = from->amplitude[l * sourceFrames + t];
                weightedPan += amplitude * from->pan[l * sourceFrames + t];
                weights += amplitude;
            }
        }
        const double mean = weights != 0.0 ? weightedPan / weights : weightedPan;
        const double pan = std::clamp(std::round(mean), -32767.0, 32767.0);
        uint32_t pair = 0;
        DLPackPhasePair(&pair, phase, phase);
        for (uint32_t l = firstLayer; l < layers; ++l) {
            harmonic->frequency[l * copyFrames + t] = frequency;
            harmonic->pan[l * copyFrames + t] = static_cast<int16_t>(pan);
            harmonic->phase[l * copyFrames + t] = pair;
        }
        // Added after the frame is written, so the first frame has phase 0 and each later one sums
        // the frequencies before it. A frequency of 100 with a step of 0.01 advances one full
        // turn, about 6.283.
        phase += frequency * step * 6.2831855f;
    }
}

void DLNoteDataFree(DLNoteData* body) {
    if (body == nullptr) return;
    std::free(body->pitch);
    body->pitch = nullptr;
    std::free(body->formant);
    body->formant = nullptr;
    std::free(body->stepArray);
    body->stepArray = nullptr;
    // Render bodies are released while the body's other links are still in place; a leftover count
    // alone is enough to trigger it.
    if (body->renderCache != nullptr || body->renderCacheCount != 0) DLNoteDataFreeRenderBodies(body, -1.0f, -1.0f);
    // The copy is a complete body with its own arrays, so its contents are destroyed before its
    // record is deleted. This recurses if that copy holds another one.
    if (body->preEffectCopy != nullptr) {
        DLNoteDataDestroy(body->preEffectCopy);
        delete body->preEffectCopy;
        body->preEffectCopy = nullptr;
    }
    NoteMixerLinkRelease(body);
    EffectListFree(&body->effects, nullptr, &body->effectCount, &body->effectCapacity);
    DLNoteDataFreeHarmonicArrays(body);
}

void DLNoteDataDestroy(DLNoteData* body) {
    // Emptying the slots first leaves harmonicCount at 0, which DLNoteDataFree alone does not do.
    // The record itself remains the caller's to delete.
    if (body == nullptr) return;
    while (body->harmonicCount > 0) DLNoteDataRemoveHarmonicSlot(body, 0);
    DLNoteDataFree(body);
}

void DLNoteDataFreeHarmonicArrays(DLNoteData* body) {
    if (body == nullptr) return;
    // The block array stands for the whole set: the stores are released together with it. The
    // blocks point into the stores and own nothing, so no harmonic is freed on its own.
    if (body->harmonicBlocks != nullptr) {
        std::free(body->harmonicBlocks);
        body->harmonicBlocks = nullptr;
        std::free(body->frequencyStore);
        body->frequencyStore = nullptr;
        std::free(body->phaseStore);
        body->phaseStore = nullptr;
        std::free(body->amplitudeStore);
        body->amplitudeStore = nullptr;
        std::free(body->panStore);
        body->panStore = nullptr;
        body->harmonicBlockCount = 0;
        body->storeLayerCount = 0;
    }
    // Every slot, not only those below the count: slots past it may still hold a pointer that moved
    // down when a harmonic slot was removed, and it would dangle now.
    std::fill(std::begin(body->harmonics), std::end(body->harmonics), nullptr);
}

void DLNoteDataRemoveHarmonicSlot(DLNoteData* body, uint32_t k) {
    if (body == nullptr || k >= body->harmonicCount) return;
    // Closes the gap by moving later pointers down one slot. Nothing is freed, as the block still
    // belongs to harmonicBlocks until the whole set is released.
    for (uint32_t j = k + 1; j < body->harmonicCount; ++j) body->harmonics[j - 1] = body->harmonics[j];
    --body->harmonicCount;
}

bool NoteDataLayoutIsValid(const DLNoteData* body) {
    if (body == nullptr) return true;
    if (body->harmonicCount > kMaxHarmonics) return false;
    // A body without harmonics passes even with no arrays at all. A null formant also passes,
    // since it is not examined here.
    if (body->harmonicCount == 0) return true;
    if (body->harmonicBlocks == nullptr || body->harmonicBlockCount < body->harmonicCount) return false;
    if (body->pitch == nullptr || body->amplitudeStore == nullptr || body->phaseStore == nullptr ||
        body->panStore == nullptr || body->frequencyStore == nullptr) {
        return false;
    }
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    const size_t storeLayers = body->storeLayerCount;
    const auto inside = [](const void* array, const void* store, size_t layers, size_t stride, size_t storeLayers,
                           size_t size) {
        const auto* begin = static_cast<const unsigned char*>(store);
        const auto* at = static_cast<const unsigned char*>(array);
        // Tested before the subtraction, whose result is turned into an unsigned offset. The
        // offset is then counted in elements: 3 layers of 100 frames starting at 300 just fit a
        // store of 6 layers, as 300 + 300 <= 600.
        if (at < begin) return false;
        const size_t offset = static_cast<size_t>(at - begin) / size;
        return offset + layers * stride <= storeLayers * stride;
    };
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        // Each slot must point into this body's own block array, which catches a copy whose slots
        // still refer to its source.
        if (harmonic < body->harmonicBlocks || harmonic >= body->harmonicBlocks + body->harmonicBlockCount) {
            return false;
        }
        const size_t layers = body->layerCounts[k];
        if (layers > kMaxHarmonicLayers) return false;
        if (!inside(harmonic->amplitude, body->amplitudeStore, layers, frames, storeLayers, sizeof(uint16_t)) ||
            !inside(harmonic->phase, body->phaseStore, layers, frames, storeLayers, sizeof(uint32_t)) ||
            !inside(harmonic->pan, body->panStore, layers, frames, storeLayers, sizeof(int16_t)) ||
            !inside(harmonic->frequency, body->frequencyStore, layers, pitchFrames, storeLayers, sizeof(float))) {
            return false;
        }
    }
    return true;
}
