// Transposing a note (see note_transpose.h). Main thread.
#include "editor/notes/note_transpose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/drag/note_drag_steps.h"

namespace {

// Shifts below this many semitones are not worth a change.
constexpr float kLeastShift = 0.01f;

// Multiplies values [from, to) by factor.
void Scale(float* values, int32_t from, int32_t to, float factor) {
    // A body may come without a pitch or formant curve, so an absent array is skipped here and the
    // callers pass the pointers on unchecked.
    if (values == nullptr) return;
    for (int32_t i = from; i < to; ++i) values[i] *= factor;
}

}  // namespace

void NoteBodyScalePitch(DLNoteData* body, int32_t first, int32_t end, float semitones, bool formants) {
    if (body == nullptr) return;
    const int32_t frames = NoteDataPitchFrameCount(body);
    // Both bounds are forced into 0 .. frames, and the end never falls below the start, so a
    // reversed window becomes empty instead of reaching outside the arrays.
    const int32_t from = std::clamp(first < 0 ? 0 : first, 0, frames);
    const int32_t to = std::clamp(end < 0 ? frames : end, from, frames);
    // Twelve semitones give a factor of 2 and minus twelve 0.5. Pitch and harmonics take the same
    // factor, which keeps the ratios between them.
    const float factor = std::pow(2.0f, semitones / 12.0f);
    Scale(body->pitch, from, to, factor);
    if (formants) Scale(body->formant, from, to, factor);
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        float* frequency = body->harmonics[k]->frequency;
        if (frequency == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            // Layers lie one after another in a single array, each frames long: with 100 frames,
            // window 10 to 20 of layer 2 covers elements 210 to 219.
            Scale(frequency + static_cast<size_t>(l) * static_cast<size_t>(frames), from, to, factor);
        }
    }
}

void TransposeNote(int32_t track, uint32_t noteIndex, int32_t startJoin, int32_t endJoin, int32_t, int32_t, int32_t,
                   int32_t, int32_t fromFrame, int32_t toFrame, bool reRender, bool formants, float semitones) {
    if (std::fabs(semitones) < kLeastShift) return;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return;
    DLNote& note = record->noteLists[0].notes[noteIndex];
    DLNoteData* body = note.part.body;
    if (body == nullptr || NoteDataIsPercussion(body)) return;
    const float pitch = note.part.pitch;
    // With a low end of 12, pitch 14.5 and a shift of -5, floor(2.5) leaves -2 and the note lands
    // on 12.5. A note already below the edge gets 0 from the min, so it is never pushed the
    // opposite way.
    if (semitones < 0.0f && pitch + semitones < FullPitchRange[0]) {
        semitones = std::min(0.0f, -std::floor(pitch - FullPitchRange[0]));
    } else if (semitones > 0.0f && pitch + semitones > FullPitchRange[1]) {
        semitones = std::max(0.0f, std::floor(FullPitchRange[1] - pitch));
    }
    if (std::fabs(semitones) < kLeastShift) return;
    const int32_t frames = NoteDataPitchFrameCount(body);
    const bool whole = (fromFrame <= 0) && (toFrame < 0 || toFrame >= frames);
    const bool smoothStart = startJoin != 0 && fromFrame <= 0;
    const bool smoothEnd = endJoin != 0 && (toFrame < 0 || toFrame >= frames);
    const bool smooth = (smoothStart || smoothEnd) && DLResolveTrack(track) == DLCurrentTrack && body->pitch != nullptr;
    // The pitch before the change, which the join smoothing compares against.
    std::vector<float> before;
    DLNoteData scratch{};
    // The copy has to be taken before the scaling below overwrites the curve. scratch only borrows
    // the storage of before, so it must not outlive this call.
    if (smooth) {
        before.assign(body->pitch, body->pitch + frames);
        scratch.firstFrame = body->firstFrame;
        scratch.endFrame = body->endFrame;
        scratch.flags = body->flags;
        scratch.pitch = before.data();
    }
    if (whole) {
        // The new frequency follows from the moved pitch: 69 gives 440 Hz and 81 gives 880 Hz.
        note.part.pitch = pitch + semitones;
        note.part.frequency = 440.0f * std::pow(2.0f, (note.part.pitch - 69.0f) / 12.0f);
    }
    NoteBodyScalePitch(body, fromFrame, toFrame, semitones, formants);
    // Runs after the scaling, so the body holds the new curve while scratch holds the old one, and
    // before the summary is taken, so a partial shift is summarised with its smoothed joins.
    if (smooth) SmoothPitchJoinsAfterMove(noteIndex, &scratch, smoothStart, smoothEnd);
    if (!whole) NoteRefreshPartSummary(&note, 0, track);
    if (reRender) body->flags |= kNoteDataRefreshRender;
}
