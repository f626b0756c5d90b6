// Removing quiet harmonic layers (see quiet_layers.h). Relies on document/notes/note_data.h,
// document/harmonics/harmonic_layout.h, document/notes/note_deletion.h, document/selection/range_edit_hooks.h (undo log) and the
// level conversions. Main thread, under the caller's edit lock.
#include "sounds/quiet_layers.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/mutex.h"

namespace {

// The Fep id DLDeleteNote logs a note of the track's own document with.
constexpr uint32_t kOwnFepId = 0x7FFFFFFF;

bool IsPercussion(const DLNoteData* body) { return body->flags < 0; }

// The body's peak: the largest, over its frames, mean over its harmonics of the summed layer amplitudes.
double PeakOf(const DLNoteData* body) {
    const int32_t frames = body->endFrame - body->firstFrame;
    if (frames <= 0 || body->harmonicCount == 0) return 0.0;
    double peak = 0.0;
    for (int32_t f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            const DLHarmonicData* harmonic = body->harmonics[k];
            if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += harmonic->amplitude[l * frames + f];
        }
        peak = std::max(peak, sum / body->harmonicCount);
    }
    return peak;
}

// The layers harmonic k keeps: those before its first layer with no amplitude above threshold.
uint8_t KeptLayers(const DLNoteData* body, uint32_t k, double threshold) {
    const int32_t frames = body->endFrame - body->firstFrame;
    const DLHarmonicData* harmonic = body->harmonics[k];
    if (frames <= 0 || harmonic == nullptr || harmonic->amplitude == nullptr) return 0;
    uint8_t kept = 0;
    for (; kept < body->layerCounts[k]; ++kept) {
        const uint16_t* amplitude = harmonic->amplitude + static_cast<size_t>(kept) * frames;
        if (std::none_of(amplitude, amplitude + frames, [&](uint16_t a) { return a > threshold; })) break;
    }
    return kept;
}

}  // namespace

void DLRemoveQuietLayers(NoteSet* set, float decibels) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return;
    DLNoteList& list = DLTracks[track].noteLists[0];
    std::vector<uint32_t> notes;
    for (uint32_t k = 0; k < set->count; ++k) {
        if (set->indexes[k] < list.count && list.notes[set->indexes[k]].part.body != nullptr) {
            notes.push_back(set->indexes[k]);
        }
    }
    double loudest = 0.0;
    double loudestPercussion = 0.0;
    for (uint32_t index : notes) {
        const DLNoteData* body = list.notes[index].part.body;
        const double peak = PeakOf(body);
        loudest = std::max(loudest, peak);
        if (IsPercussion(body)) loudestPercussion = std::max(loudestPercussion, peak);
    }
    const double pitched = DLGainFromDb(static_cast<float>(loudest), decibels);
    const double floor = DLDecibelsToGainF(-20) * loudest;
    const double percussion =
        DLGainFromDb(static_cast<float>(std::max(std::min(loudestPercussion, loudest), floor)), decibels);
    // Deleting a note moves the later ones down, so the notes are visited from the last.
    std::sort(notes.begin(), notes.end(), std::greater<>());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    for (uint32_t index : notes) {
        DLNoteData* body = DLTracks[track].noteLists[0].notes[index].part.body;
        const double threshold = IsPercussion(body) ? percussion : pitched;
        uint8_t counts[kMaxHarmonics];
        std::copy(body->layerCounts, body->layerCounts + kMaxHarmonics, counts);
        uint32_t harmonics = 0;
        bool changed = false;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            counts[k] = KeptLayers(body, k, threshold);
            if (counts[k] != body->layerCounts[k]) changed = true;
            if (counts[k] > 0) harmonics = k + 1;
        }
        if (harmonics == 0) {
            DLDeleteNote(index, track, kOwnFepId, 0, true);
            continue;
        }
        if (!changed && harmonics == body->harmonicCount) continue;
        RangeEditLogNote(track, index);
        NoteDataRebuildHarmonics(body, kFramesOfBody, harmonics, counts, kKeepPercussion, 0.0);
    }
}
