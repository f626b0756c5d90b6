// Phase refresh of note bodies from their layer frequencies (see harmonic_phase_refresh.h). Phases are
// carried in double precision from frame to frame and only packed per frame, so the 1/10000-radian
// packing never accumulates along a note. Callers hold the edit lock or own the body.
#include "document/harmonics/harmonic_phase_refresh.h"

#include <algorithm>
#include <cstddef>

#include "document/notes/body_from_summary.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

namespace {

bool HoldsLayer(const DLNoteData* body, uint32_t k, uint32_t layer) {
    return body != nullptr && k < body->harmonicCount && body->harmonics[k] != nullptr &&
           body->harmonics[k]->phase != nullptr && layer < body->layerCounts[k];
}

uint32_t* PhaseSlot(DLNoteData* body, uint32_t k, uint32_t layer, int32_t position) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    return &body->harmonics[k]->phase[layer * frames + static_cast<size_t>(position)];
}

// How far both phases turn over the frame at the position: 2 pi x frequency x duration.
double FrameTurn(const DLNoteData* body, uint32_t k, uint32_t layer, int32_t position) {
    const double frequency =
        NoteHarmonicFreqAtFrame(body, k, body->firstFrame + position, static_cast<int32_t>(layer));
    return kTwoPi * frequency * NoteDataFrameTimeStep(body, position);
}

}  // namespace

void NoteLayerRefreshPhases(DLNoteData* body, uint32_t k, uint32_t layer, int32_t firstPosition, int32_t endPosition,
                            const DLNoteData* reference, uint32_t referenceLayer) {
    if (!HoldsLayer(body, k, layer)) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t first = std::max(firstPosition, 0);
    const int32_t end = std::min(endPosition, frames);
    if (first >= end) return;

    double a = 0.0;
    double b = 0.0;
    const int32_t frame = body->firstFrame + first;
    const bool fromReference = HoldsLayer(reference, k, referenceLayer) && frame >= reference->firstFrame &&
                               frame < reference->endFrame;
    if (fromReference) {
        const size_t referenceFrames = static_cast<size_t>(NoteDataFrameCount(reference));
        DLUnpackPhasePair(reference->harmonics[k]->phase[referenceLayer * referenceFrames +
                                                         static_cast<size_t>(frame - reference->firstFrame)],
                          &a, &b);
    } else if (first > 0) {
        DLUnpackPhasePair(*PhaseSlot(body, k, layer, first - 1), &a, &b);
        const double turn = FrameTurn(body, k, layer, first - 1);
        a += turn;
        b += turn;
    } else {
        DLUnpackPhasePair(*PhaseSlot(body, k, layer, first), &a, &b);
    }
    DLPackPhasePair(PhaseSlot(body, k, layer, first), a, b);
    for (int32_t position = first + 1; position < end; ++position) {
        const double turn = FrameTurn(body, k, layer, position - 1);
        a = WrapPhase(a + turn);
        b = WrapPhase(b + turn);
        DLPackPhasePair(PhaseSlot(body, k, layer, position), a, b);
    }
}

void NoteDataRefreshPhases(DLNoteData* body, bool pitchMoved, const DLNoteData* reference,
                           const DLNoteData* /*predecessor*/, int32_t track, int32_t firstPosition,
                           int32_t endPosition) {
    if (body == nullptr) return;
    if (pitchMoved) {
        // The continuation routine re-fits the inharmonicity first; an empty frame range keeps it from
        // touching any phase, so only the fit takes effect here.
        NoteDataContinuePhases(body, true, nullptr, nullptr, track, body->endFrame, body->endFrame);
    }
    if (DLResolveTrack(track) < 0) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t first = firstPosition < 0 ? 0 : firstPosition;
    const int32_t end = endPosition < 0 ? frames : endPosition;
    // Only a range that starts with the note takes its phases from the reference; a later range carries
    // on from the frames an earlier call already refreshed.
    const DLNoteData* start = first == 0 ? reference : nullptr;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (uint32_t layer = 0; layer < body->layerCounts[k]; ++layer) {
            NoteLayerRefreshPhases(body, k, layer, first, end, start, layer);
        }
    }
}
