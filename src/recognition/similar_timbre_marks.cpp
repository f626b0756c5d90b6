// Similar-timbre marks (see similar_timbre_marks.h). Main thread.
#include "recognition/similar_timbre_marks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_training.h"
#include "recognition/note_features.h"
#include "recognition/temporary_timbre_store.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_store.h"
#include "recognition/timbre_store_match.h"
#include "recognition/training_hooks.h"

namespace {

// A note is marked when a window length's energy-weighted mean score reaches this.
constexpr float kSimilarScore = 0.7f;
// Window lengths are tried from here downwards, halving until they fall below the shortest. At a
// step of 0.005 that is 10 frames, then 5; 2 is under the minimum of 4.
constexpr double kLongestWindowSeconds = 0.05;
constexpr double kShortestWindowSeconds = 0.02;
constexpr uint8_t kTaughtLevel = 5;

// Rounds to the nearest frame count and gives at least 1, also for a step of 0 or less.
int32_t WindowFrames(double seconds, double step) {
    const double frames = step > 0.0 ? std::trunc(seconds / step + 0.5) : 1.0;
    return frames < 1.0 ? 1 : static_cast<int32_t>(frames);
}

// The best energy-weighted mean score of the copy's windows against the store.
float BestWindowScore(const DLNoteData* copy, const TimbreStore& store, double step) {
    float low = 0.0f;
    float high = 0.0f;
    NoteEnergyBand(copy, &low, &high);
    const int32_t shortest = WindowFrames(kShortestWindowSeconds, step);
    float best = 0.0f;
    // Stops at the first length that reaches the threshold, so the result is fit for comparing
    // with kSimilarScore but need not be the highest over all lengths.
    for (int32_t w = WindowFrames(kLongestWindowSeconds, step); best < kSimilarScore && w >= shortest && w > 0;
         w /= 2) {
        double weighted = 0.0;
        double energy = 0.0;
        // The last window ends exactly at endFrame. A copy shorter than w has no window and scores
        // 0 at this length.
        for (int32_t f = copy->firstFrame; f <= copy->endFrame - w; ++f) {
            TimbreDescription query{};
            if (!BuildTimbreDescription(low, high, &query, copy, &f, w)) continue;
            const double e = NoteDataHarmonicEnergy(copy, f, kEveryLayer, 0, 0, nullptr);
            const double s = TimbreStoreMatch(query, nullptr, -1, nullptr, nullptr, nullptr, false, &store, -1, true);
            // Loud windows count for more: scores 0.9 and 0.3 with energies 3 and 1 average (2.7 +
            // 0.3) / 4 = 0.75, where a plain mean would be 0.6.
            weighted += e * s;
            energy += e;
        }
        const double mean = energy != 0.0 ? weighted / energy : weighted;
        best = std::max(best, static_cast<float>(mean));
    }
    return best;
}

}  // namespace

void ClearSimilarTimbreMarks() {
    if (DLCurrentTrack < 0) return;
    DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    // Clears this one bit; the note's other level flags stay.
    for (uint32_t i = 0; i < list.count; ++i) list.notes[i].levelFlags &= static_cast<uint8_t>(~kSimilarTimbreMark);
}

void SelectSimilarTimbreNotes() {
    if (DLCurrentTrack < 0) return;
    const DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        if ((list.notes[i].levelFlags & kSimilarTimbreMark) != 0) NoteSelect(i, nullptr, nullptr, false, false, true, 0);
    }
}

// Teaches the selected notes to a store that lives only for this call, then scores a rendered copy
// of each visible note in view against it. The selected notes are scored like the others.
void MarkNotesOfSimilarTimbre() {
    ClearSimilarTimbreMarks();
    if (DLCurrentTrack < 0) return;
    const int32_t track = DLCurrentTrack;
    DLNoteList& list = DLTracks[track].noteLists[0];
    TemporaryTimbreStore store;
    uint32_t position = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (note.part.body == nullptr || note.part.body->flags < 0) continue;
        if (!NoteIsSelected(static_cast<int32_t>(i), &position)) continue;
        TimbreTeach(note.placementStart, note.part.body, kTaughtLevel, &store.view);
    }
    // Nothing was learnt, for example without a selection; the old marks are gone by now and no
    // new ones are set.
    if (store.view.descriptionCount == 0) return;
    const double step = DLTracks[track].timeStep;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        DLNoteData* body = note.part.body;
        if (body == nullptr || !DLNoteIsVisible(&note, track, false, false) || !TrainingNoteInView(i)) continue;
        const uint16_t layerId = body->layerBlock[0].layerId;
        // The body carries layer 0 only while the copy is rendered. Its id must be put back before
        // the null check, or a failed copy would leave the note without its layer.
        body->layerBlock[0].layerId = 0;
        DLNoteData* copy = TrainingRenderCopy(body);
        body->layerBlock[0].layerId = layerId;
        if (copy == nullptr) continue;
        copy->layerBlock[0].layerId = layerId;
        if (BestWindowScore(copy, store.view, step > 0.0 ? step : body->timeStep) >= kSimilarScore) {
            note.levelFlags |= kSimilarTimbreMark;
        }
        // The copy belongs to this loop: its contents are released first, then the record itself.
        DLNoteDataDestroy(copy);
        delete copy;
    }
}
