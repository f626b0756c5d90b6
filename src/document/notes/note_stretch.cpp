// Stretching a note from its body's snapshot (see note_stretch.h). Main thread, under the edit lock.
#include "document/notes/note_stretch.h"

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"

void NoteStretchBody(DLNoteData* body, const DLNoteData* snapshot, float ratio) {
    // Written as a negated test so that a NaN ratio is refused along with zero and negative ones.
    if (body == nullptr || snapshot == nullptr || !(ratio > 0.0f)) return;
    // Scaling starts from the snapshot, so calls do not compound: with a snapshot step of 0.01,
    // ratio 1.5 gives 0.015 and a following ratio 2 gives 0.02, not 0.03.
    body->timeStep = snapshot->timeStep * ratio;
    if (body->stepArray == nullptr || snapshot->stepArray == nullptr) return;
    if (NoteDataFrameCount(body) != NoteDataFrameCount(snapshot)) return;
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t i = 0; i < frames; ++i) body->stepArray[i] = snapshot->stepArray[i] * ratio;
}

bool NoteBodyMatchesSnapshot(const DLNoteData* body, const DLNoteData* snapshot) {
    if (body == nullptr || snapshot == nullptr) return false;
    if (NoteDataFrameCount(body) != NoteDataFrameCount(snapshot)) return false;
    if (NoteDataPitchFrameCount(body) != NoteDataPitchFrameCount(snapshot)) return false;
    if (body->harmonicCount != snapshot->harmonicCount) return false;
    // Pitch arrays must be present in both or in neither; NoteStretch relies on this when it reads
    // the snapshot's pitch after testing only the body's.
    if ((body->pitch == nullptr) != (snapshot->pitch == nullptr)) return false;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (body->layerCounts[k] != snapshot->layerCounts[k]) return false;
        const DLHarmonicData* a = body->harmonics[k];
        const DLHarmonicData* b = snapshot->harmonics[k];
        // The same pairing holds for each harmonic's frequency array, so a non-null target in
        // NoteStretch implies a non-null source.
        if (a == nullptr || b == nullptr || (a->frequency == nullptr) != (b->frequency == nullptr)) return false;
    }
    return true;
}

bool NoteStretch(DLNote* note, const DLNoteData* snapshot, float ratio, uint32_t mode, int32_t track) {
    if (note == nullptr || !(ratio > 0.0f)) return false;
    DLNoteData* body = note->part.body;
    if (body == nullptr || snapshot == nullptr) return false;
    if (mode == kNoteStretchTime) {
        NoteStretchBody(body, snapshot, ratio);
    } else {
        // The layout is checked before the first write, so a refused pitch stretch leaves the body
        // untouched. Time mode skips this check because NoteStretchBody compares the frame counts
        // itself.
        if (!NoteBodyMatchesSnapshot(body, snapshot)) return false;
        const int32_t pitchFrames = NoteDataPitchFrameCount(body);
        for (int32_t i = 0; i < pitchFrames; ++i) {
            // Without a pitch array every frame counts as pitched, so the harmonics are still
            // scaled.
            const bool pitched = snapshot->pitch == nullptr || snapshot->pitch[i] != 0.0f;
            if (body->pitch != nullptr) body->pitch[i] = pitched ? snapshot->pitch[i] * ratio : 0.0f;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                float* to = body->harmonics[k]->frequency;
                const float* from = snapshot->harmonics[k]->frequency;
                if (to == nullptr) continue;
                for (uint32_t layer = 0; layer < body->layerCounts[k]; ++layer) {
                    // Layers lie one after another, each pitchFrames long: with 100 pitch frames,
                    // layer 2 at frame 5 is entry 205.
                    const int32_t at = static_cast<int32_t>(layer) * pitchFrames + i;
                    // An unpitched frame takes the snapshot's frequency unscaled, not 0.
                    to[at] = pitched ? from[at] * ratio : from[at];
                }
            }
        }
    }
    NoteRefreshPartSummary(note, 0, track);
    body->flags |= kNoteDataRefreshRender;
    return true;
}
