// Render-time effect hooks (see render_time_hooks.h).
#include "render/effects/render_time_hooks.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_key.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/effect_application.h"
#include "render/effects/palette_step_entry.h"
#include "render/mix_list.h"
#include "render/note_effect_tail.h"

namespace {

// Works out when echoes sound, how long effects ring on after a note, and which entry shapes an
// added voice. Echo delays and delay tails both rest on DLDelayStep, which measures in beats of
// the track's metre, so they follow the time signature together. DLEffectTails hands over to
// TailsOf, which calls itself for combos and gathers the longest tails in the caller's two floats.
// DLAddVoiceEntry is the one routine here that changes a body: it appends to the body's own effect
// list.
constexpr uint32_t kEffectNoteValueDelay = 24;
// Combos inside combos are followed this deep at most.
constexpr int32_t kComboDepthLimit = 8;
// A Reverb whose first value is at most this has no early echoes.
constexpr float kReverbEarlyEchoFloor = 0.005f;

int32_t RoundHalfAway(float value) { return static_cast<int32_t>(value < 0.0f ? value - 0.5f : value + 0.5f); }

// Beats to a bar of the track's time signature: the numerator, or numerator / 3 in compound metres.
float BeatsPerBar(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    const uint32_t numerator = record != nullptr ? record->timeSigNumerator : 0u;
    // A missing track record and a zero numerator both count as four beats, so callers can divide
    // by the result.
    if (numerator == 0) return 4.0f;
    // Numerators 6, 9 and 12 give 2, 3 and 4 beats; 3 is below the limit of 6 and stays three
    // beats.
    if (numerator >= 6 && numerator % 3 == 0) return static_cast<float>(numerator / 3);
    return static_cast<float>(numerator);
}

float Constant(const EffectEntry* entry, uint32_t slot) {
    // A slot at or beyond the count EffectValueRange returns for the type reads as 0, which keeps
    // the index below within the entry's values.
    if (entry->currentSlots == nullptr || slot >= EffectValueRange(EffectKeyType(entry->key), slot, nullptr, nullptr)) {
        return 0.0f;
    }
    return entry->currentSlots[slot].value;
}

void TailsOf(const EffectEntry* entry, int32_t track, float barLength, float* reverbTail, float* delayTail,
             bool combosFixed, int32_t depth) {
    // The depth test ends the recursion even for a combo that leads back to itself: the outermost
    // entry has depth 0, and nothing at depth 8 is counted.
    if (entry == nullptr || entry->currentSlots == nullptr || depth >= kComboDepthLimit) return;
    const uint32_t type = EffectKeyType(entry->key);
    if (type == kEffectReverb) {
        *reverbTail = std::max(*reverbTail, Constant(entry, 0) * static_cast<float>(RoundHalfAway(Constant(entry, 1))));
        return;
    }
    if (type == kEffectDelay) {
        // With four beats in a 2 s bar, note value 2 makes a step of 0.25 s; a second constant of
        // 3.7 is cut to 3, for a tail of 0.75 s.
        const float step = DLDelayStep(RoundHalfAway(Constant(entry, 0)), track, barLength);
        *delayTail = std::max(*delayTail, step * std::trunc(Constant(entry, 1)));
        return;
    }
    if (type != kEffectTypeCombo) return;
    // The visitor lambda captures nothing, so all it needs travels in this struct through the void
    // pointer.
    struct Walk {
        int32_t track;
        float barLength;
        float* reverbTail;
        float* delayTail;
        bool combosFixed;
        int32_t depth;
    } walk{track, barLength, reverbTail, delayTail, combosFixed, depth};
    static constexpr uint32_t kTailTypes[] = {kEffectReverb, kEffectDelay, kEffectTypeCombo};
    DLVisitComboSteps(entry, kTailTypes, 3, kComboStepsConstantsOnly, [](void* context, EffectKey stepKey,
                                                                         const EffectEntry* step) {
        const Walk& w = *static_cast<const Walk*>(context);
        const uint32_t stepType = EffectKeyType(stepKey);
        if (w.combosFixed) {
            // A nested combo is neither a Delay nor a Reverb, so it passes both tests and gets
            // both fixed tails without being opened.
            if (stepType != kEffectDelay) *w.reverbTail = DLFixedReverbTail();
            if (stepType != kEffectReverb) *w.delayTail = DLFixedDelayTail(w.track);
            return;
        }
        // The same two floats are passed down, so steps at any depth compete for the longest tail.
        TailsOf(step, w.track, w.barLength, w.reverbTail, w.delayTail, w.combosFixed, w.depth + 1);
    }, &walk);
}

}  // namespace

float DLHarmonyInterval(float index) {
    static constexpr float kIntervals[] = {-24.0f, -12.0f, 0.0f, 3.0f, 12.0f, 24.0f};
    // The index is rounded before the range test: 2.6 picks entry 3, and -0.4 still picks entry 0.
    const int32_t i = RoundHalfAway(index);
    return i >= 0 && i < 6 ? kIntervals[i] : 0.0f;
}

float DLDelayStep(int32_t noteValue, int32_t track, float barLength) {
    // BeatsPerBar never returns 0. In 6/8 a bar of 1.5 s has two beats of 0.75 s, so note value 3
    // gives a step of 0.5625 s.
    const float beat = barLength / BeatsPerBar(track);
    return beat * 0.25f * static_cast<float>(std::max(1, noteValue));
}

float DLEchoDelay(const DLNote* note, const EffectEntry* entry, uint32_t k) {
    if (note == nullptr || entry == nullptr) return 0.0f;
    float values[kEffectValueSlotLimit] = {0.0f, 0.0f};
    // The values are taken at the note's start, so every echo of a note is placed by the same
    // settings even when the entry has an envelope.
    if (EffectEnvelopeEvaluate(entry, values, kEvaluateAllSlots, false, note->start, 1.0f) == 0) return 0.0f;
    const uint32_t type = EffectKeyType(entry->key);
    const auto kf = static_cast<float>(k);
    if (type == kEffectReverb) {
        const float t = values[0];
        // The echo spacing halves after the first n echoes. With T = 0.1 and a second value of 5,
        // n is 2 and the echoes fall at 0.1, 0.15, 0.2 and 0.225 s.
        const float n = t <= kReverbEarlyEchoFloor ? 0.0f : std::trunc(values[1] * 0.5f);
        if (kf < n) return t + 0.5f * t * kf;
        return t + 0.5f * t * n + 0.25f * t * (kf - n);
    }
    if (type == kEffectDelay) {
        const float step = DLDelayStep(RoundHalfAway(values[0]), -1, DLNoteBarDuration(note, -1));
        // Echo 0 already lies one full step after the note, hence k + 1.
        return step * (kf + 1.0f);
    }
    return 0.0f;
}

bool DLAddVoiceEntry(uint32_t type, DLNoteData* body, const EffectEntry* addedEntry, uint32_t k,
                     const float* recordParameter, float voiceParameter) {
    if (body == nullptr || addedEntry == nullptr || addedEntry->currentSlots == nullptr) return false;
    const uint32_t added = EffectKeyType(addedEntry->key);
    const auto voice = static_cast<float>(k + 1);
    // Slots that the chosen case does not fill are passed on as unset.
    float values[3] = {EffectValueUnset, EffectValueUnset, EffectValueUnset};
    switch (type) {
        case kEffectLevel:
            if (added == kEffectDelay) {
                values[0] = -5.0f * voice;
            } else if (added == kEffectReverb) {
                // A record parameter of 4 gives -10 dB for each voice, so voice k = 1 gets -20 dB.
                // The added 2 keeps the divisor from being zero at a parameter of 0.
                values[0] = recordParameter != nullptr ? -60.0f / (*recordParameter + 2.0f) * voice : -6.0f * voice;
            } else if (added == kEffectHarmony) {
                values[0] = recordParameter != nullptr ? *recordParameter : Constant(addedEntry, 1);
            } else {
                return false;
            }
            break;
        case kEffectShiftPitch:
            if (added == kEffectChord) {
                values[0] = voiceParameter;
            } else if (added == kEffectHarmony) {
                values[0] = DLHarmonyInterval(recordParameter != nullptr ? *recordParameter : Constant(addedEntry, 0));
            } else {
                return false;
            }
            values[1] = 0.0f;
            break;
        case kEffectNoteValueDelay:
            values[0] = recordParameter != nullptr ? *recordParameter : Constant(addedEntry, 1);
            values[1] = voice;
            break;
        case kEffectScaleCorrection:
            values[0] = 100.0f;
            break;
        default:
            return false;
    }
    // The append takes the list pointer, count and capacity by address, so the new entry is looked
    // up afterwards through body->effects and the returned index.
    const int32_t index = EffectListAppend(static_cast<EffectKey>(type), &body->effects, nullptr, &body->effectCount,
                                           &body->effectCapacity, values, false, -1.0f, addedEntry->start,
                                           addedEntry->end);
    if (index < 0) return false;
    const EffectEnvelope* shape = addedEntry->currentSlots[0].envelope;
    if (type != kEffectShiftPitch || shape == nullptr || shape->count == 0) return true;
    EffectSlot* slot = &body->effects[index].currentSlots[0];
    // Envelope points are stored as offsets from the slot's constant, so each must have this
    // constant taken off.
    const float c = slot->value;
    // If the envelope cannot grow, the entry still stands with its constant alone, and the call
    // reports success.
    if (!EffectEnvelopeGrow(slot, shape->count)) return true;
    const float first = Constant(addedEntry, 0);
    for (uint32_t p = 0; p < shape->count; ++p) {
        const EffectPoint& point = shape->points[p];
        // A Harmony point is an offset to the interval index, not to semitones, so it is looked up
        // again. With a first constant of 3 and a point of 1, index 4 gives 12 semitones; less a
        // constant of 3, the stored point is 9.
        const float v = added == kEffectHarmony ? DLHarmonyInterval(first + point.value) - c
                                                : point.value + voiceParameter - c;
        slot->envelope->points[p] = EffectPoint{point.time, v};
    }
    slot->envelope->count = shape->count;
    return true;
}

void DLEffectTails(const EffectEntry* entry, int32_t track, float barLength, float* reverbTail, float* delayTail,
                   bool combosFixed) {
    if (reverbTail == nullptr || delayTail == nullptr) return;
    TailsOf(entry, track, barLength, reverbTail, delayTail, combosFixed, 0);
}

float DLNoteLengthForCode(int32_t code, float barLength) {
    const float beat = barLength / BeatsPerBar(-1);
    switch (code) {
        case 1: return beat / 8.0f;
        case 2: return beat / 4.0f;
        case 3: return beat / 2.0f;
        case 4: return beat;
        // Codes 5 and 6 count beats, not bars: with four beats in a 2 s bar code 6 lasts 2 s, but
        // in 3/4 it is longer than the bar.
        case 5: return 2.0f * beat;
        case 6: return 4.0f * beat;
        case 7: return -1.0f;
        default: return 0.0f;
    }
}
