// Effected pitch, level and amplitude previews of a note (see effected_note_previews.h). Main thread
// under the edit lock; the preview buffers are process-wide and unlocked.
#include "render/effects/effected_note_previews.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/timing/musical_scales.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "render/effects/dynamics_filter_appliers.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_frame_walk.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/note_harmonic_pointers.h"

namespace {

// Works out what a note's effects do to its pitch, level and amplitudes, for display. The
// functions that take a track gather the track-level entries first and then go through the body's
// own, and combos are unfolded by DLVisitComboSteps with a small context struct that carries the
// result from step to step. The pitch and level previews only read the note. The amplitude preview
// instead points the body's harmonics at process-wide buffers, applies the level effects there and
// returns the original pointers, which have to be put back before the next preview.
constexpr uint32_t kEffectFlattenPitch = 4;
constexpr uint32_t kEffectFilterNotes = 16;
// Filter Notes' threshold lies this many dB under full scale at a value of 0.
constexpr float kFilterNotesFloor = 51.0f;
// Room for the values of any type when an entry is evaluated.
constexpr uint32_t kValueRoom = 8;

// The gathered track-level entries (warps excluded) of a note; freed with the holder.
struct Gathered {
    EffectEntry* entries = nullptr;
    uint16_t count = 0;
    Gathered(const DLNoteData* body, const DLNote* note, int32_t track) {
        count = DLGatherTrackEffects(body, note, track, &entries, false, true);
    }
    // Copying is ruled out because two holders would free the same array.
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;
    ~Gathered() { std::free(entries); }
};

// Envelopes are ignored, and an entry without slots counts as 0.
float FirstConstant(const EffectEntry* entry) {
    return entry->currentSlots != nullptr ? entry->currentSlots[0].value : 0.0f;
}

// The entry's constants (envelopes left out), kEffectValueSlotLimit of them.
void Constants(const EffectEntry* entry, float* out) {
    for (uint32_t k = 0; k < kEffectValueSlotLimit; ++k) {
        out[k] = entry->currentSlots != nullptr ? entry->currentSlots[k].value : 0.0f;
    }
}

// These are the types for which DLEffectPitchContribution sets *snapped. A snapping type missing
// here would work as an entry of its own but be passed over inside a combo.
bool IsPitchCorrection(uint32_t type) {
    return type == kEffectQuantizePitch || type == kEffectPitchToScale || type == kEffectFlattenPitch ||
           type == kEffectScaleCorrection;
}

// What a combo's walk over its steps carries for the pitch contribution.
struct PitchWalk {
    const DLNote* note;
    // snapped and offset point at the caller's variables, so the steps of a combo add to the same
    // totals as entries outside it.
    bool* snapped;
    float* offset;
    float strength;
};

void VisitPitchStep(void* context, EffectKey stepKey, const EffectEntry* stepEntry) {
    auto* walk = static_cast<PitchWalk*>(context);
    // The visitor returns nothing and so cannot end the walk; after a snap it turns the remaining
    // steps away itself.
    if (stepEntry == nullptr || *walk->snapped) return;
    const uint32_t type = EffectKeyType(stepKey);
    if (type != kEffectShiftPitch && !IsPitchCorrection(type)) return;
    const float strength = DLEffectPitchContribution(stepEntry, walk->snapped, walk->note, walk->offset);
    // Shifts return 0, so only the snapping step may set the strength.
    if (*walk->snapped) walk->strength = strength;
}

// What a combo's walk over its steps carries for the level offset.
struct LevelWalk {
    const DLNote* note;
    float sum;
};

void VisitLevelStep(void* context, EffectKey stepKey, const EffectEntry* stepEntry) {
    auto* walk = static_cast<LevelWalk*>(context);
    if (stepEntry == nullptr || walk->sum == kEffectLevelSilenced) return;
    float values[kEffectValueSlotLimit];
    Constants(stepEntry, values);
    const float offset = DLEffectLevelOffset(walk->note, stepKey, values);
    // The silence marker replaces the sum. Added to another offset it would no longer compare
    // equal to kEffectLevelSilenced, and the note would count as audible.
    walk->sum = offset == kEffectLevelSilenced ? offset : walk->sum + offset;
}

// Walks entries with DLEffectPitchContribution (at least the first) until one snaps; *strength takes
// the result of the last call.
void WalkPitchEntries(const EffectEntry* entries, uint16_t count, const DLNote* note, bool* snapped, float* offset,
                      float* strength) {
    // Shifts behind the snapping entry do not count: for shift +2, quantize, shift +1 the offset
    // stays 2.
    for (uint16_t i = 0; i < count && !*snapped; ++i) {
        *strength = DLEffectPitchContribution(&entries[i], snapped, note, offset);
    }
}

// One preview buffer per harmonic: grown to exactly what a body needs, never freed.
struct PreviewBuffer {
    // The buffer belongs to a harmonic number, not to a note, so each preview overwrites the one
    // before.
    uint16_t* values = nullptr;
    size_t capacity = 0;
};
PreviewBuffer PreviewBuffers[kMaxHarmonics];
// The body's own amplitude pointers by harmonic; only the first harmonicCount of them belong to
// the latest preview.
uint16_t* SavedAmplitudes[kMaxHarmonics];

// Makes the buffer hold exactly n values when it holds fewer; false (capacity 0) when it cannot.
bool GrowBuffer(PreviewBuffer* buffer, size_t n) {
    if (buffer->capacity >= n && buffer->values != nullptr) return true;
    // n must not be 0, for which realloc may return null. When realloc fails the old block is
    // still allocated, so it is freed here and the buffer starts again from empty.
    void* grown = std::realloc(buffer->values, n * sizeof(uint16_t));
    if (grown == nullptr) {
        std::free(buffer->values);
        buffer->values = nullptr;
        buffer->capacity = 0;
        return false;
    }
    buffer->values = static_cast<uint16_t*>(grown);
    buffer->capacity = n;
    return true;
}

}  // namespace

float DLEffectPitchContribution(const EffectEntry* entry, bool* snapped, const DLNote* note, float* offset) {
    if (entry == nullptr || snapped == nullptr || offset == nullptr) return 0.0f;
    const uint32_t type = EffectKeyType(entry->key);
    switch (type) {
        case kEffectQuantizePitch:
        case kEffectFlattenPitch:
            *snapped = true;
            // The value is a percentage, so 50 gives a strength of 0.5. Even 0 counts as snapped,
            // which keeps later entries and the chord-following rule from snapping the note.
            return FirstConstant(entry) / 100.0f;
        case kEffectPitchToScale:
        case kEffectScaleCorrection:
            *snapped = true;
            return 1.0f;
        case kEffectShiftPitch: {
            if (entry->currentSlots == nullptr) return 0.0f;
            float values[kValueRoom] = {};
            // A moving shift is reduced to its value at the note's start, since the preview shows
            // one pitch. The first value is in semitones and the second in hundredths of one: 2
            // and 50 add 2.5.
            if (EffectSlotsHaveEnvelope(entry, kEffectValueSlotLimit) && note != nullptr) {
                EffectEnvelopeEvaluate(entry, values, kEvaluateAllSlots, true, note->start, 1.0f);
            } else {
                Constants(entry, values);
            }
            *offset += values[0] + values[1] / 100.0f;
            return 0.0f;
        }
        case kEffectTypeCombo: {
            // Written as a negated test so that NaN also counts as switched off.
            if (!(FirstConstant(entry) > 0.0f)) return 0.0f;
            PitchWalk walk{note, snapped, offset, 0.0f};
            DLVisitComboSteps(entry, nullptr, 0, kComboStepsActiveOnly | kComboStepsUntilSound, VisitPitchStep, &walk);
            return *snapped ? walk.strength : 0.0f;
        }
        default:
            return 0.0f;
    }
}

int32_t DLNoteMidiPitchWithEffects(const DLNote* note, int32_t track) {
    if (note == nullptr) return 0;
    float p = note->part.pitch;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return static_cast<int32_t>(std::trunc(p));
    const DLNoteData* body = note->part.body;
    if (body != nullptr && !NoteDataIsPercussion(body)) {
        // As rendering does: a track that follows its chord track snaps at full strength when no
        // entry of the note snapped first.
        const bool followsChord = (DLTracks[resolved].flags & kTrackFlagAutoScale) != 0;
        bool snapped = false;
        float offset = 0.0f;
        float strength = 0.0f;
        Gathered gathered(body, note, resolved);
        WalkPitchEntries(gathered.entries, gathered.count, note, &snapped, &offset, &strength);
        // A snap among the track-level entries leaves out the body's entries altogether, their
        // shifts included.
        if (!snapped) WalkPitchEntries(body->effects, body->effectCount, note, &snapped, &offset, &strength);
        if (!snapped && followsChord) {
            snapped = true;
            strength = 1.0f;
        }
        // The shift goes in before the snap, so the scale note is chosen for the shifted pitch.
        p += offset;
        if (snapped) {
            uint8_t mask[12];
            // One scale has to serve the whole note, so it is the one at the middle of the
            // placement, for the body's first layer.
            const float middle = (note->placementStart + note->placementEnd) * 0.5f;
            EffectServiceScaleMaskAtTime(mask, resolved, body->layerBlock[0].layerId, middle);
            const float target = static_cast<float>(SnapPitchToScale(mask, p));
            // Strength blends towards the scale note: 62.4 with a target of 64 and strength 0.5
            // becomes 63.2, returned as 63.
            p = p * (1.0f - strength) + strength * target;
        }
    }
    // Adding 0.5 before truncating rounds to the nearest pitch, because the clamp has already
    // removed negative values. The upper limit turns 127.6 + 0.5 into 127, not 128.
    return static_cast<int32_t>(std::trunc(std::clamp(p + 0.5f, 0.0f, 127.0f)));
}

float DLEffectLevelOffset(const DLNote* note, EffectKey key, const float* values) {
    if (values == nullptr) return 0.0f;
    switch (EffectKeyType(key)) {
        case kEffectHarmony:
            // The formula below gives the same 10 for 0, as log2(1 + 1) is 1. At 10 it gives 10 *
            // log2(3), about 15.85, and far below 0 it approaches 0.
            if (values[1] == 0.0f) return 10.0f;
            return 10.0f * std::log2(1.0f + std::exp2(values[1] / 10.0f));
        case kEffectLevel:
            return values[0];
        case kEffectFilterNotes: {
            const DLNoteData* body = note != nullptr ? note->part.body : nullptr;
            if (body == nullptr) return 0.0f;
            const float peak = NoteDataMeanValue(body, -1, -1, nullptr, 0.0f);
            // A value of 20 puts the threshold at 20 - 51 = -31 dB. A note exactly at the
            // threshold is kept.
            return peak < DecibelsToAmplitude(values[0] - kFilterNotesFloor) ? kEffectLevelSilenced : 0.0f;
        }
        case kEffectChord:
            return 10.0f;
        case kEffectTypeCombo: {
            if (!(values[0] > 0.0f)) return 0.0f;
            // The steps are made from the combo's key and its position.
            EffectSlot slots[kEffectValueSlotLimit] = {{values[0], nullptr}, {values[1], nullptr}};
            EffectEntry combo{};
            combo.key = key;
            // Current and base slots share one array on the stack, so this entry is valid only
            // during the walk below.
            combo.currentSlots = slots;
            combo.baseSlots = slots;
            combo.start = -1.0f;
            combo.end = -1.0f;
            LevelWalk walk{note, 0.0f};
            DLVisitComboSteps(&combo, nullptr, 0, kComboStepsActiveOnly | kComboStepsUntilSound | kComboStepsConstantsOnly,
                              VisitLevelStep, &walk);
            // This can be the silence marker, which the callers test for before adding.
            return walk.sum;
        }
        default:
            return 0.0f;
    }
}

int8_t DLNoteEffectLevelOffset(const DLNoteData* body, const DLNote* note, int32_t track) {
    if (body == nullptr) return 0;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return 0;
    Gathered gathered(body, note, resolved);
    float sum = 0.0f;
    float values[kEffectValueSlotLimit];
    const EffectEntry* lists[2] = {gathered.entries, body->effects};
    // A null list counts as empty whatever effectCount says.
    const uint16_t counts[2] = {gathered.count, body->effects != nullptr ? body->effectCount : uint16_t{0}};
    for (uint32_t l = 0; l < 2; ++l) {
        for (uint16_t i = 0; i < counts[l]; ++i) {
            Constants(&lists[l][i], values);
            const float offset = DLEffectLevelOffset(note, lists[l][i].key, values);
            // One silencing entry decides the result, whatever the others add.
            if (offset == kEffectLevelSilenced) return -128;
            sum += offset;
        }
    }
    // The clamp keeps the sum within int8_t. Its lower end is also the answer for a silenced note,
    // so a sum of -130 reads the same as silence.
    return static_cast<int8_t>(std::clamp(std::round(sum), -128.0f, 127.0f));
}

bool DLNoteHasLevelEffects(const DLNoteData* body, const DLNote* note, int32_t track) {
    if (body == nullptr || DLResolveTrack(track) < 0) return false;
    Gathered gathered(body, note, track);
    for (uint16_t i = 0; i < gathered.count; ++i) {
        if (EffectEntryIsActive(&gathered.entries[i]) && DLEffectIsLevel(gathered.entries[i].key)) return true;
    }
    for (uint16_t i = 0; body->effects != nullptr && i < body->effectCount; ++i) {
        if (EffectEntryIsActive(&body->effects[i]) && DLEffectIsLevel(body->effects[i].key)) return true;
    }
    return false;
}

// After a non-null result the body shows the preview until its pointers are put back. A second
// call before that would save the preview buffers as if they were the originals, and the real
// pointers would be lost. Null means that the body is as it was.
uint16_t* const* DLNotePreviewEffectedAmplitudes(DLNote* note, int32_t step, int32_t track) {
    if (note == nullptr) return nullptr;
    const int32_t resolved = DLResolveTrack(track);
    DLNoteData* body = note->part.body;
    if (resolved < 0 || body == nullptr || body->effects == nullptr || body->effectCount == 0) return nullptr;
    if (!DLNoteHasLevelEffects(body, note, resolved)) return nullptr;

    // The entries are applied from copies, so that what is stored keeps its times.
    Gathered gathered(body, note, resolved);
    // The total is capped because the count is passed on as uint16_t. The gathered count alone
    // never exceeds the cap, so the subtraction below cannot wrap, and entries at the end of the
    // body's list are the ones dropped.
    const size_t total = std::min<size_t>(static_cast<size_t>(gathered.count) + body->effectCount, 65535);
    auto* entries = static_cast<EffectEntry*>(std::malloc(total * sizeof(EffectEntry)));
    if (entries == nullptr) return nullptr;
    if (gathered.count != 0) std::memcpy(entries, gathered.entries, gathered.count * sizeof(EffectEntry));
    // The copies are shallow: the times are separate, but the slot pointers still lead to the
    // stored slots.
    std::memcpy(entries + gathered.count, body->effects, (total - gathered.count) * sizeof(EffectEntry));

    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    // All pointers are saved before the first one is swapped, so that a failed growth part of the
    // way through can restore every harmonic.
    for (uint32_t k = 0; k < body->harmonicCount; ++k) SavedAmplitudes[k] = body->harmonics[k]->amplitude;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        const size_t n = static_cast<size_t>(body->layerCounts[k]) * frames;
        // A harmonic without values keeps its own pointer and never asks GrowBuffer for 0 values.
        if (n == 0) continue;
        if (!GrowBuffer(&PreviewBuffers[k], n)) {
            // Applying the effects now would change the body's own amplitudes: preview nothing.
            DLNoteDataSetHarmonicPointers(body, SavedAmplitudes);
            std::free(entries);
            return nullptr;
        }
        // The amplitudes are copied before the pointer is swapped, since the effects change them
        // in place and must start from the body's own values.
        std::memcpy(PreviewBuffers[k].values, harmonic->amplitude, n * sizeof(uint16_t));
        harmonic->amplitude = PreviewBuffers[k].values;
    }

    NoteEffectParameters parameters{};
    parameters.levelOnly = true;
    parameters.firstFrame = 0;
    parameters.endFrame = -1;
    // A step of 0 or less becomes 1, so the walk over the frames advances.
    parameters.frameStep = std::max(1, step);
    DLApplyNoteEffects(body, note, resolved, entries, static_cast<uint16_t>(total), false, 0, 0.0f, &parameters);
    std::free(entries);
    return SavedAmplitudes;
}
