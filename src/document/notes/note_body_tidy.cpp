// Tidying a script-reshaped note body (see note_body_tidy.h). Layers of a harmonic lie row after row
// in its arrays (row l starts at l x F, frequencies at l x PF), so removing a layer moves the later
// rows down and the rebuild keeps the first rows. Main thread, edit lock held.
#include "document/notes/note_body_tidy.h"

#include <algorithm>
#include <cstring>

#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_shape_records.h"
#include "document/harmonics/phase_continuity.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_table.h"

namespace {

// Merges layer m of harmonic h into layer l at frame t when both phases continue one another.
void MergeLayersAt(DLHarmonicData* h, int32_t frames, int32_t pitchFrames, uint32_t l, uint32_t m, int32_t t,
                   float step) {
    const size_t at = size_t{l} * frames + t;
    const size_t mt = size_t{m} * frames + t;
    const float al = h->amplitude[at];
    const float am = h->amplitude[mt];
    // Amplitudes are whole numbers, so a sum below 1 means both are 0. Leaving here also keeps the
    // division for w away from 0.
    if (al + am < 1.0f) return;
    // The pitch row can be shorter than the amplitude row; later frames then use its last entry.
    const int32_t pt = std::min(t, pitchFrames - 1);
    // A reference, because the blended frequency is written back through it at the end, while fm
    // stays a plain copy.
    float& fl = h->frequency[size_t{l} * pitchFrames + pt];
    const float fm = h->frequency[size_t{m} * pitchFrames + pt];
    double leftL = 0.0, rightL = 0.0, leftM = 0.0, rightM = 0.0;
    DLUnpackPhasePair(h->phase[at], &leftL, &rightL);
    DLUnpackPhasePair(h->phase[mt], &leftM, &rightM);
    // Both halves of the phase pair must pass before anything is written, so a failed test leaves
    // the two layers untouched.
    if (!DLPhaseContinues(fl, fm, static_cast<float>(leftL), static_cast<float>(leftM), al, am, step)) return;
    if (!DLPhaseContinues(fl, fm, static_cast<float>(rightL), static_cast<float>(rightM), al, am, step)) return;
    // The weight is the lower layer's share of the amplitude: 300 and 100 give 0.75, so
    // frequencies 440 and 444 blend to 441.
    const float w = al / (al + am);
    // The sum of two uint16_t values can exceed the type, so it is capped before the cast.
    h->amplitude[at] = static_cast<uint16_t>(std::min(65535.0f, al + am));
    // Zeroing the source can leave its whole row silent, which is what lets NoteBodyTidy remove
    // that layer afterwards.
    h->amplitude[mt] = 0;
    const float left = DLBlendPhase(static_cast<float>(leftL), static_cast<float>(leftM), w);
    const float right = DLBlendPhase(static_cast<float>(rightL), static_cast<float>(rightM), w);
    DLPackPhasePair(&h->phase[at], left, right);
    fl = w * fl + (1.0f - w) * fm;
}

bool LayerIsSilent(const DLHarmonicData* h, int32_t frames, uint32_t l) {
    // Only amplitude decides silence; phase, pan and frequency values left in the row do not
    // count.
    const uint16_t* row = h->amplitude + size_t{l} * frames;
    return std::all_of(row, row + frames, [](uint16_t a) { return a == 0; });
}

// Moves rows l + 1 .. count - 1 of every array of the harmonic down by one row.
void RemoveLayerRow(DLHarmonicData* h, int32_t frames, int32_t pitchFrames, uint32_t l, uint32_t count) {
    // For the top layer this is 0 and nothing moves; lowering the caller's count is enough to drop
    // it.
    const size_t rows = count - l - 1;
    // Source and destination overlap when several rows move, which memmove allows and memcpy does
    // not. All four arrays must shift together to keep each layer's samples matched.
    std::memmove(h->amplitude + size_t{l} * frames, h->amplitude + size_t{l + 1} * frames,
                 rows * frames * sizeof(uint16_t));
    std::memmove(h->phase + size_t{l} * frames, h->phase + size_t{l + 1} * frames, rows * frames * sizeof(uint32_t));
    std::memmove(h->pan + size_t{l} * frames, h->pan + size_t{l + 1} * frames, rows * frames * sizeof(int16_t));
    std::memmove(h->frequency + size_t{l} * pitchFrames, h->frequency + size_t{l + 1} * pitchFrames,
                 rows * pitchFrames * sizeof(float));
}

bool FrameIsSilent(const DLNoteData* body, int32_t frames, int32_t t, uint32_t harmonics, const uint8_t* counts) {
    for (uint32_t k = 0; k < harmonics; ++k) {
        for (uint32_t l = 0; l < counts[k]; ++l) {
            // The row width is the body's old frame count, because the arrays have not been
            // rebuilt when this is asked.
            if (body->harmonics[k]->amplitude[size_t{l} * frames + t] != 0) return false;
        }
    }
    return true;
}

}  // namespace

uint32_t NoteBodyTidy(DLNoteData* body, uint8_t kinds, bool merge, const NoteShapeRecord* record, DLNote* note,
                      int32_t track) {
    // The steps below build on one another: merging empties layers, removing layers empties
    // harmonics, and the trailing frames are judged only on what is left. One rebuild then applies
    // all three new sizes.
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || body == nullptr || record == nullptr || note == nullptr) return 0;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    const uint32_t harmonics = body->harmonicCount;

    if (merge && frames > 0) {
        const float step = DLNoteTimeStep(note, t);
        for (int32_t frame = 0; frame < frames; ++frame) {
            for (uint32_t k = 0; k < harmonics; ++k) {
                const uint32_t count = body->layerCounts[k];
                for (uint32_t l = 0; l < count; ++l) {
                    // Starting at the recorded count keeps recorded layers from being merged away.
                    // With 2 recorded and 4 present, layer 0 is tried against 2 and 3, and layer 2
                    // against 3.
                    for (uint32_t m = std::max<uint32_t>(l + 1, record->layerCounts[k]); m < count; ++m) {
                        MergeLayersAt(body->harmonics[k], frames, pitchFrames, l, m, frame, step);
                    }
                }
            }
        }
    }

    uint8_t counts[kMaxHarmonics];
    // A working copy, so that the body's own counts still describe its arrays until the rebuild
    // gets the new ones.
    std::memcpy(counts, body->layerCounts, kMaxHarmonics);
    bool layerRemoved = false;
    if ((kinds & kShapeLayerCounts) != 0) {
        for (uint32_t k = 0; k < harmonics; ++k) {
            // Runs from the top layer down to the recorded count: with 4 present and 2 recorded it
            // visits 3, then 2. Going down, a removal only shifts rows that were already examined.
            for (uint32_t l = counts[k]; l-- > record->layerCounts[k];) {
                if (!LayerIsSilent(body->harmonics[k], frames, l)) continue;
                RemoveLayerRow(body->harmonics[k], frames, pitchFrames, l, counts[k]);
                --counts[k];
                layerRemoved = true;
            }
        }
    }

    uint32_t newHarmonics = harmonics;
    if ((kinds & kShapeHarmonicCount) != 0) {
        uint32_t lastWithLayers = 0;
        for (uint32_t k = 0; k < harmonics; ++k) {
            // Only harmonics after the last one with layers can go; an empty one in between stays.
            // Counts of 1, 0, 2, 0, 0 with 2 recorded keep 3 harmonics.
            if (counts[k] > 0) lastWithLayers = k + 1;
        }
        // The outer minimum matters when the script lowered the count: a larger recorded count
        // must not make the body grow.
        newHarmonics = std::min(harmonics, std::max<uint32_t>(lastWithLayers, record->harmonicCount));
    }

    int32_t newFrames = frames;
    if ((kinds & kShapeFrameCount) != 0) {
        // The recorded count is unsigned, so it is limited to the largest int32_t before the cast.
        const int32_t floor = static_cast<int32_t>(std::min<uint32_t>(record->frameCount, 0x7FFFFFFF));
        // Stops at the first frame from the end that has any sound, so silent frames further in
        // are kept.
        while (newFrames > floor && newFrames > 0 && FrameIsSilent(body, frames, newFrames - 1, newHarmonics, counts)) {
            --newFrames;
        }
    }

    // Merging alone changes samples in place but no size, so it leads to a result of 0 without a
    // rebuild.
    if (!layerRemoved && newHarmonics == harmonics && newFrames == frames) return 0;
    // The rebuild keeps the lowest rows of each harmonic, which is why the surviving layers were
    // packed downwards first.
    NoteDataRebuildHarmonics(body, static_cast<uint32_t>(newFrames), newHarmonics, counts, kKeepPercussion, 0.0);
    if (newFrames < frames) {
        const int32_t dropped = frames - newFrames;
        body->endFrame = body->firstFrame + newFrames;
        // The shift is worked out before the note's end changes. A length of 2.0 over 100 frames
        // with 10 dropped gives 0.2, taken equally from all three ends.
        const float shift = (note->end - note->start) / static_cast<float>(frames) * static_cast<float>(dropped);
        note->end -= shift;
        note->sortedEnd -= shift;
        note->sourceEnd -= shift;
        // Comes after the ends have moved, so that the time effects are applied to the shortened
        // note.
        RangeEditApplyTimeEffects(note, t);
    }
    return 1;
}
