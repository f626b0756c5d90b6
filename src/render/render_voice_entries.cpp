// Voice entries of added-sound effects (see render_voice_entries.h).
#include "render/render_voice_entries.h"

#include <cmath>

#include "document/timing/chord_track.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "render/bar_tables.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/effect_list.h"
#include "render/effects/render_time_hooks.h"

namespace {

// The Harmony interval index (rounded first value) of the minor third, whose voice also snaps to the
// chord in force.
constexpr int32_t kHarmonyChordInterval = 3;
// A Chord's second value k (1 .. 6) spreads its voices by 1 / 2^(6 - k) of a beat.
constexpr int32_t kChordSpreadSteps = 6;

int32_t RoundHalfAway(float value) { return static_cast<int32_t>(value < 0.0f ? value - 0.5f : value + 0.5f); }

// The render body's mean frame duration over its time step: how much its time effects stretched it.
double StretchOfFrames(const DLNoteData* renderBody) {
    const int32_t frames = NoteDataFrameCount(renderBody);
    if (frames <= 0 || !(renderBody->timeStep > 0.0f)) return 1.0;
    double sum = 0.0;
    for (int32_t i = 0; i < frames; ++i) sum += NoteDataFrameTimeStep(renderBody, i);
    return sum / frames / renderBody->timeStep;
}

// How much later a chord voice sounds when the chord is spread over a fraction of a beat.
float ChordVoiceDelay(const DLNoteData* renderBody, const DLNote* note, int32_t track, uint8_t voiceIndex, float e2) {
    const int32_t k = static_cast<int32_t>(e2 + 0.5f);
    const DLTrack* record = DLTrackRecord(track);
    if (k < 1 || record == nullptr || record->timeSigNumerator == 0) return 0.0f;
    const float middle =
        note->placementStart + renderBody->timeStep * static_cast<float>(NoteDataFrameCount(renderBody)) * 0.5f;
    const double bar = DLTrackBarDurationAt(track, middle);
    return static_cast<float>((voiceIndex + 1) * bar /
                              (record->timeSigNumerator * std::ldexp(1.0, kChordSpreadSteps - k)));
}

}  // namespace

void RenderAddVoiceEntries(DLNoteData* renderBody, const DLNoteData* source, const DLNote* note, int32_t track,
                           const EffectEntry* voiceEffect, uint8_t voiceIndex, float voiceParameter) {
    if (renderBody == nullptr || note == nullptr || voiceEffect == nullptr) return;
    float values[kEffectValueSlotLimit] = {0.0f, 0.0f};
    EffectEnvelopeEvaluate(voiceEffect, values, kEvaluateAllSlots, true, note->placementStart, 1.0f);
    const float e1 = values[0];
    const float e2 = values[1];
    const uint32_t type = EffectKeyType(voiceEffect->key);

    uint32_t needed = 0;
    bool chordVoice = false;
    if (type == kEffectHarmony) {
        chordVoice = RoundHalfAway(e1) == kHarmonyChordInterval &&
                     DLChordTrackActiveAt(track, source->layerBlock[0].layerId, note->start);
        needed = 1 + (e2 != 0.0f ? 1 : 0) + (chordVoice ? 1 : 0);
    } else if (type == kEffectReverb || type == kEffectDelay) {
        const float delay = DLEchoDelay(note, voiceEffect, voiceIndex);
        renderBody->renderTimeOffset = static_cast<float>(delay * StretchOfFrames(renderBody));
        needed = delay > 0.0f ? 1 : 0;
    } else if (type == kEffectChord) {
        renderBody->renderTimeOffset = ChordVoiceDelay(renderBody, note, track, voiceIndex, e2);
        needed = e2 == 0.0f ? 1 : 2;
    }
    if (needed == 0) return;
    if (!EffectListReserve(&renderBody->effects, nullptr, renderBody->effectCount, &renderBody->effectCapacity,
                           needed)) {
        return;
    }

    if (type == kEffectHarmony) {
        // A Harmony voice record holds no interval of its own: the entry's first value picks it.
        DLAddVoiceEntry(kEffectShiftPitch, renderBody, voiceEffect, voiceIndex, nullptr, voiceParameter);
        if (e2 != 0.0f) DLAddVoiceEntry(kEffectLevel, renderBody, voiceEffect, 0, nullptr, 0.0f);
        if (chordVoice) DLAddVoiceEntry(kEffectScaleCorrection, renderBody, voiceEffect, 0, nullptr, 0.0f);
    } else if (type == kEffectReverb || type == kEffectDelay) {
        DLAddVoiceEntry(kEffectLevel, renderBody, voiceEffect, voiceIndex, &voiceParameter, voiceParameter);
    } else {
        DLAddVoiceEntry(kEffectShiftPitch, renderBody, voiceEffect, voiceIndex, &voiceParameter, voiceParameter);
    }
}
