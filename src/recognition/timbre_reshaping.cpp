// Reshaping notes to stored timbres (see timbre_reshaping.h). Main thread.
#include "recognition/timbre_reshaping.h"

#include <algorithm>
#include <cmath>

#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/selection_queries.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_training.h"
#include "recognition/temporary_timbre_store.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_match_note.h"
#include "recognition/timbre_store.h"
#include "recognition/timbre_store_match.h"
#include "recognition/training_hooks.h"

namespace {

// Rewrites the harmonic amplitudes of note bodies so that they follow a stored timbre.
// ApplyStoredTimbre cuts each selected note into short windows, describes each window, looks the
// description up in a store and hands the winner to ApplyTimbreDescription, which does the
// writing. ApplyClipboardTimbre first teaches the clipboard's notes to a temporary store and then
// runs the same path over that store instead of the global one.
constexpr double kReshapeWindowSeconds = 0.025;
constexpr uint16_t kAnyType = 65535;
// The level the clipboard's notes are taught at: matching searches levels 5 down to 1, so a level-0
// example could never be found.
constexpr uint8_t kClipboardLevel = 5;

// Harmonics may have different numbers of layers, so the largest count bounds the layer loop; the
// caller then skips harmonics that lack a given layer. A body without harmonics gives 0.
uint32_t LayersOf(const DLNoteData* body) {
    uint32_t layers = 0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) layers = std::max<uint32_t>(layers, body->layerCounts[k]);
    return layers;
}

}  // namespace

void ApplyTimbreDescription(const TimbreDescription& description, DLNoteData* body, int32_t frame, int32_t count) {
    if (body == nullptr) return;
    const float sum = TimbreDescriptionSum(description);
    if (sum == 0.0f) return;
    // The range is clipped to the body at both ends: with a body of frames 10 to 49, frame 45 and
    // count 20 change only frames 45 to 49.
    const int32_t end = std::min(body->endFrame, frame + count);
    const uint32_t harmonics = std::min<uint32_t>(body->harmonicCount, description.count);
    const uint32_t layers = LayersOf(body);
    for (int32_t t = std::max(frame, body->firstFrame); t < end; ++t) {
        for (uint32_t l = 0; l < layers; ++l) {
            // Read once before the inner loop overwrites amplitudes of this frame and layer, so
            // that each share is taken from the same total. With total 8 and amplitudes 1 and 3
            // (sum 4), the harmonics get 2 and 6.
            const float total = NoteDataHarmonicEnergy(body, t, l, 0, 0, nullptr);
            if (total == 0.0f) continue;
            for (uint32_t k = 0; k < harmonics; ++k) {
                if (l >= body->layerCounts[k]) continue;
                NoteDataSetHarmonicAmplitude(body, k, t, static_cast<int32_t>(l), total * description.amplitude[k] / sum);
                NoteDataSetHarmonicPhasePair(body, k, t, static_cast<int32_t>(l), 0);
            }
        }
    }
}

void ApplyStoredTimbre(uint16_t layerId, const TimbreStore* store) {
    if (layerId == 0 || DLCurrentTrack < 0) return;
    const DLTrack& track = DLTracks[DLCurrentTrack];
    const double step = track.timeStep;
    // Adding 0.5 and truncating rounds to the nearest frame count: a step of 0.004 gives 6.25 and
    // so 6 frames. A step of 0.1 gives 0, which the next line raises to 1, since a width of 0
    // would keep the window loop from advancing.
    const double frames = step > 0.0 ? std::trunc(kReshapeWindowSeconds / step + 0.5) : 1.0;
    const int32_t w = frames < 1.0 ? 1 : static_cast<int32_t>(frames);
    const TimbreStore global = TimbreStoreOpen();
    if (store == nullptr) store = &global;
    // TimbreStoreMatch is called below without includeAll and so passes over marked groups; marks
    // left by earlier work would hide examples.
    for (uint32_t i = 0; i < store->groupCount; ++i) store->groups[i]->mark = 0;
    const int32_t typeFilter = layerId == kAnyType ? -1 : layerId;
    const DLNoteList& list = track.noteLists[0];
    // Kept outside the loop because the successive NoteIsSelected calls, made in ascending note
    // order, share it.
    uint32_t position = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNoteData* body = list.notes[i].part.body;
        if (body == nullptr || body->flags < 0 || !NoteIsSelected(static_cast<int32_t>(i), &position)) continue;
        for (int32_t f = body->firstFrame; f < body->endFrame; f += w) {
            TimbreDescription query{};
            // A separate variable, since the call takes its address; f must stay the window's
            // start for the write below and for the loop's step.
            int32_t start = f;
            if (!BuildTimbreDescription(-1.0f, -1.0f, &query, body, &start, w)) continue;
            int32_t best = -1;
            TimbreStoreMatch(query, &best, typeFilter, nullptr, nullptr, nullptr, true, store, -1, false);
            if (best >= 0 && static_cast<uint32_t>(best) < store->descriptionCount) {
                ApplyTimbreDescription(*store->descriptions[best], body, f, w);
            }
        }
        // Runs after the last window, as candidates found from the old amplitudes no longer fit
        // the note. The -1 leaves no group out.
        TimbreMatchNote(body, -1);
    }
}

void ApplyClipboardTimbre() {
    uint32_t count = 0;
    const DLNote* notes = TrainingClipboardNotes(&count);
    if (count == 0) return;
    // Lives until the function returns, so the view passed to ApplyStoredTimbre stays valid
    // throughout the reshaping.
    TemporaryTimbreStore store;
    for (uint32_t i = 0; i < count; ++i) {
        DLNoteData* body = notes[i].part.body;
        if (body == nullptr || body->flags < 0) continue;
        TimbreTeach(0.0f, body, kClipboardLevel, &store.view);
    }
    // With an empty store no window could find a match, yet ApplyStoredTimbre would still compute
    // new candidates for the selected notes.
    if (store.view.descriptionCount > 0) ApplyStoredTimbre(kAnyType, &store.view);
}
