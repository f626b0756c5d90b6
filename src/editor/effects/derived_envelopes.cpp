// Loudness-following envelopes and the palette's preset points (see derived_envelopes.h). Reads the
// current track's first note list, its bodies through the effected amplitude previews (their harmonic
// pointers are put back after each note) and the effect types' maxima. Main thread, under the edit lock.
#include "editor/effects/derived_envelopes.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_count.h"
#include "document/effect_type_constants.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "recognition/onset_curve.h"
#include "document/effects/effect_entry.h"
#include "render/effects/effected_note_previews.h"
#include "render/effects/note_harmonic_pointers.h"

namespace {

// Builds an envelope in two passes: it lays out evenly spaced zero points over the effect's span,
// then adds the loudness of each visible, overlapping note whose first layer is in the envelope's
// source list. Contributions are summed, so notes sounding together raise the same points.
constexpr uint16_t kNoSourceList = 65535;
constexpr float kLoudnessGainScale = 0.1f;

bool IsSource(const EffectEnvelope& envelope, uint16_t layerId) {
    return std::find(envelope.noteIds, envelope.noteIds + envelope.noteIdCount, layerId) !=
           envelope.noteIds + envelope.noteIdCount;
}

// Adds the loudness of one note's frames inside [e.start, e.end) to the points.
void AddNoteLoudness(DLNote& note, int32_t track, const EffectEntry& e, EffectEnvelope& envelope, double frameStep,
                     float gain) {
    DLNoteData* body = note.part.body;
    uint16_t* const* saved = DLNotePreviewEffectedAmplitudes(&note, 1, track);
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t n = static_cast<int32_t>(envelope.count);
    int32_t lastFilled = -1;
    double t = note.placementStart;
    // The time advances by the step of the frame just handled before k moves on, so frames of
    // unequal length keep their true times.
    for (int32_t k = 0; k < frames; t += NoteDataFrameTimeStep(body, k), ++k) {
        if (t < e.start) continue;
        if (t >= e.end) break;
        // Rounds to the nearest point: with a step of 0.01, a frame 0.027 after the start goes to
        // point 3. The cap is needed because a frame just before the end can round up to n.
        const int32_t idx = std::min(static_cast<int32_t>((t - e.start) / frameStep + 0.5), n - 1);
        // When several frames land on one point only the first counts, so a note adds to a point
        // at most once.
        if (idx <= lastFilled) continue;
        const float sum = NoteDataHarmonicEnergy(body, body->firstFrame + k, kEveryLayer, 0, 0, nullptr);
        const float add = gain * NoteLoudness(sum);
        // Fills points that coarse frames jumped over: after point 3, a frame at point 6 adds its
        // value to 4, 5 and 6. The note's first frame fills its own point alone.
        for (int32_t i = lastFilled < 0 ? idx : lastFilled + 1; i <= idx; ++i) envelope.points[i].value += add;
        lastFilled = idx;
    }
    if (saved != nullptr) DLNoteDataSetHarmonicPointers(body, saved);
}

}  // namespace

bool BuildLoudnessEnvelope(EffectEntry* e, uint32_t k) {
    if (e == nullptr || e->currentSlots == nullptr || k >= kEffectValueSlotLimit) return false;
    EffectSlot& slot = e->currentSlots[k];
    EffectEnvelope* envelope = slot.envelope;
    if (envelope == nullptr || envelope->noteIdCount == kNoSourceList) return false;
    // Emptied first, so the early returns below leave an empty envelope and no stale points.
    envelope->count = 0;
    const DLTrack* track = DLTrackRecord(-1);
    const double frameStep = track != nullptr ? track->timeStep : 0.0;
    if (frameStep <= 0.0) return true;
    const double span = SpanDurationClamped(e->start, e->end);
    // The clamp works on doubles before the cast, so a huge ratio cannot overflow the integer.
    const uint32_t n = static_cast<uint32_t>(
        std::clamp(std::trunc(span / frameStep + 0.5), 0.0, static_cast<double>(kMaxLoudnessPoints)));
    if (n == 0) return true;
    if (!EffectEnvelopeGrow(&slot, n)) return true;
    for (uint32_t i = 0; i < n; ++i) envelope->points[i] = EffectPoint{static_cast<float>(i * frameStep), 0.0f};
    envelope->count = n;
    if (envelope->noteIdCount == 0) return true;
    const float gain = DLEffectParamMaximum(EffectKeyType(e->key), k) * envelope->scale * kLoudnessGainScale;
    DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        // Touching is not overlapping: a note ending exactly at the effect's start is skipped. The
        // body check must precede the layer lookup below.
        if (!(note.placementEnd > e->start && note.placementStart < e->end) || note.part.body == nullptr) continue;
        if (!IsSource(*envelope, note.part.body->layerBlock[0].layerId)) continue;
        if (!DLNoteIsVisible(&note, -1, false, false)) continue;
        AddNoteLoudness(note, DLCurrentTrack, *e, *envelope, frameStep, gain);
    }
    return true;
}
