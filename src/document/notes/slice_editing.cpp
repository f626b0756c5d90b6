// Editing runs of frames inside one note's body (see slice_editing.h).
// Frame arrays of a body are laid out layer after layer with a stride of F frames (PF for the
// frequency arrays); the helpers below move and clear positions along that stride.
#include "document/notes/slice_editing.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

#include "document/notes/body_from_summary.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/frame_ranges.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"

namespace {

// The fundamental new frames get when no earlier frame has one: middle C.
constexpr float kDefaultInsertPitchHz = 261.62558f;

// Most frames one body may hold; larger counts cannot be stored.
constexpr double kMaxBodyFrames = INT32_MAX / 2;

// Whole frames nearest to a count of frames: add a half and truncate; held within +-kMaxBodyFrames + 1
// so that an absurd amount reads as "too many" instead of overflowing.
int32_t RoundFrames(double frames) {
    // An example of the rounding: 2.4 frames give 2 and 2.5 give 3. The comparisons below are
    // written negated so that a NaN fails the first one and reads as "too many" instead of
    // reaching the integer cast.
    const double whole = std::trunc(frames + 0.5);
    if (!(whole < kMaxBodyFrames)) return static_cast<int32_t>(kMaxBodyFrames) + 1;
    if (!(whole > -kMaxBodyFrames)) return -static_cast<int32_t>(kMaxBodyFrames) - 1;
    return static_cast<int32_t>(whole);
}

// Moves positions [from + n, frames) of one run of `stride` entries n places towards the front.
template <typename T>
void MoveDown(T* run, int32_t from, int32_t n, int32_t frames) {
    // With 10 frames, from 2 and n 3, positions 5 to 9 land on 2 to 6. The last n positions keep
    // their old values, so the caller has to shorten the run afterwards. When nothing follows the
    // removed part there is nothing to move.
    if (run == nullptr || frames - n - from <= 0) return;
    std::memmove(run + from, run + from + n, sizeof(T) * static_cast<size_t>(frames - n - from));
}

// Moves positions [at, frames - m) of one run m places towards the back and zeroes [at, at + m).
template <typename T>
void OpenGap(T* run, int32_t at, int32_t m, int32_t frames) {
    if (run == nullptr) return;
    // Here frames is the count after growing, so the last m positions are spare and may be
    // overwritten. With 10 frames, at 2 and m 3, positions 2 to 6 move to 5 to 9 and 2 to 4 are
    // cleared.
    if (frames - m - at > 0) {
        std::memmove(run + at + m, run + at, sizeof(T) * static_cast<size_t>(frames - m - at));
    }
    std::memset(run + at, 0, sizeof(T) * static_cast<size_t>(m));
}

// Puts backup's contents back into body after a failed rebuild emptied it; backup's record is freed.
void RestoreBody(DLNoteData* body, DLNoteData* backup) {
    DLNoteDataFree(body);
    *body = *backup;
    // Only the record is deleted: the assignment above copied its pointers, so its arrays now
    // belong to body. DestroyBody on the backup would take them away from the restored body.
    delete backup;
}

void DestroyBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

// Scans harmonics fromHarmonic up to but not including toHarmonic and stops at the first non-zero
// sample. The upper bound is cut to the body's own count, so callers may pass a larger one. A
// missing harmonic or amplitude array counts as silent.
bool AnyAmplitude(const DLNoteData* body, uint32_t fromHarmonic, uint32_t toHarmonic) {
    if (body == nullptr) return false;
    const int32_t frames = NoteDataFrameCount(body);
    toHarmonic = std::min<uint32_t>(toHarmonic, body->harmonicCount);
    for (uint32_t k = fromHarmonic; k < toHarmonic; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        const size_t samples = size_t{body->layerCounts[k]} * static_cast<size_t>(frames);
        for (size_t i = 0; i < samples; ++i) {
            if (harmonic->amplitude[i] != 0) return true;
        }
    }
    return false;
}

}  // namespace

// Works in two parts: the note's times are moved first, then the arrays are closed up and the body
// shortened. Every check that can turn the call down comes before the first change, so a return of
// 0 leaves the note as it was.
int32_t NoteRemoveFrames(DLNote* note, bool atEnd, int32_t track, float offsetSeconds, float amountSeconds) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (note == nullptr || note->part.body == nullptr) return 0;
    DLNoteData* body = note->part.body;
    const float step = DLNoteTimeStep(note, track);
    // Written negated so that a NaN step is turned down along with zero and negative ones; the
    // step is a divisor below.
    if (!(step > 0.0f)) return 0;
    const float ratio = DLNoteStretchRatio(note, track);
    const int32_t frames = NoteDataFrameCount(body);
    int32_t n = RoundFrames(amountSeconds / step);
    if (n <= 0) return 0;
    int32_t p = 0;
    if (!atEnd) {
        p = RoundFrames(offsetSeconds / step);
        // A cut reaching past the last frame is refused as a whole, not shortened: with 100
        // frames, p 98 and n 5 the result is 0.
        if (p < 0 || p >= frames || frames - p < n) return 0;
        n = std::min(n, frames - p);
    } else if (frames < n) {
        return 0;
    }

    // Shrinking keeps the body's stores, so nothing below can fail: the times may move first.
    const float length = note->end - note->start;
    // A note from 1.0 to 2.0 s that loses 0.25 s at frame 0 then runs from 1.25 to 2.0. The same
    // cut at frame 5 gives 1.0 to 1.75, because the later frames close the gap. Taking out every
    // frame counts as a cut at the end, so the start stays put.
    if (!atEnd && p < 1 && n < frames) {
        note->start += amountSeconds;
        note->placementStart += amountSeconds;
        note->sortedStart += amountSeconds;
        // Source times are unstretched, so the new length is divided by the ratio. The length was
        // read before the times moved, which is why the amount is subtracted here once more.
        note->sourceStart = note->sourceEnd - (length - amountSeconds) / ratio;
    } else {
        note->end -= amountSeconds;
        note->placementEnd -= amountSeconds;
        note->sortedEnd -= amountSeconds;
        note->sourceEnd = note->sourceStart + (length - amountSeconds) / ratio;
    }

    const bool percussion = NoteDataIsPercussion(body);
    // A cut at the end needs no moves, since the frames to drop are already last in each run.
    if (!atEnd) {
        const int32_t pitchFrames = NoteDataPitchFrameCount(body);
        if (!percussion) {
            MoveDown(body->pitch, p, n, frames);
            MoveDown(body->formant, p, n, frames);
        }
        MoveDown(body->stepArray, p, n, frames);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            DLHarmonicData* harmonic = body->harmonics[k];
            if (harmonic == nullptr) continue;
            // Each layer is closed up inside its own run, still at the old stride. The frequency
            // arrays step by their own stride and are left alone for percussion, like pitch and
            // formant.
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                const size_t base = size_t{l} * static_cast<size_t>(frames);
                MoveDown(harmonic->amplitude + base, p, n, frames);
                MoveDown(harmonic->phase + base, p, n, frames);
                MoveDown(harmonic->pan + base, p, n, frames);
                if (!percussion) MoveDown(harmonic->frequency + size_t{l} * pitchFrames, p, n, frames);
            }
        }
    }
    // Has to come after the moves, which index the layers with the old frame count. Only endFrame
    // is lowered afterwards, even for a cut at the front; the shift in time is carried by the
    // note's times alone.
    NoteDataRestrideFrames(body, frames - n);
    body->endFrame -= n;
    RangeEditApplyTimeEffects(note, track);
    return n;
}

// Grows the body first, since that is the step that can fail, then opens the gap, moves the times
// and fills in pitch, frequency and phase. Amplitudes in the gap stay at the zero OpenGap leaves,
// which keeps the new frames silent.
int32_t NoteInsertFrames(DLNote* note, bool atStart, int32_t track, float offsetSeconds, float amountSeconds,
                         float pitchHz) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (note == nullptr || note->part.body == nullptr) return 0;
    DLNoteData* body = note->part.body;
    const float step = DLNoteTimeStep(note, track);
    if (!(step > 0.0f)) return 0;
    const float ratio = DLNoteStretchRatio(note, track);
    const int32_t n = RoundFrames(amountSeconds / step);
    if (n <= 0) return 0;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t p = atStart ? 0 : RoundFrames(offsetSeconds / step);
    if (p < 0) return 0;
    const int32_t q = std::min(p, frames);
    // With 100 frames, n 5 and p 110, the gap opens at q 100 and m is 5 + 10 = 15. The sum is made
    // in 64 bits so that two large counts cannot overflow before the limit is tested.
    const int64_t inserted = int64_t{n} + (p > frames ? int64_t{p} - frames : 0);
    if (frames + inserted > static_cast<int64_t>(kMaxBodyFrames)) return -1;
    const int32_t m = static_cast<int32_t>(inserted);

    // A failed rebuild empties the body; the copy puts it back so the note stays exactly as it was.
    DLNoteData* backup = nullptr;
    if (NoteDataCopy(body, &backup, false, false, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0) return -1;
    // The new count is the old one plus m, which gives every layer the spare room at its back that
    // OpenGap needs.
    if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(frames + m), kKeepHarmonicCount, nullptr,
                                 kKeepPercussion, 0.0) == 0) {
        RestoreBody(body, backup);
        return -1;
    }
    // Nothing after this point can return -1, so the copy is no longer needed. It still owns its
    // own arrays here, and so they are destroyed with the record.
    DestroyBody(backup);
    body->endFrame += m;

    const int32_t total = frames + m;
    const bool percussion = NoteDataIsPercussion(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    if (!percussion) {
        OpenGap(body->pitch, q, m, total);
        OpenGap(body->formant, q, m, total);
    }
    if (body->stepArray != nullptr) {
        OpenGap(body->stepArray, q, m, total);
        // The gap was cleared to zero, which would give the new frames no duration, so each takes
        // the body's regular step.
        for (int32_t j = q; j < q + m; ++j) body->stepArray[j] = body->timeStep;
    }
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            const size_t base = size_t{l} * static_cast<size_t>(total);
            OpenGap(harmonic->amplitude + base, q, m, total);
            OpenGap(harmonic->phase + base, q, m, total);
            OpenGap(harmonic->pan + base, q, m, total);
            if (!percussion) OpenGap(harmonic->frequency + size_t{l} * pitchFrames, q, m, total);
        }
    }

    const float length = note->end - note->start;
    // The times move by the whole frames put in, not by the amount asked for, so they agree with
    // the body and include any padding. With m 15 and a step of 0.01 s the note grows by 0.15 s.
    const float moved = static_cast<float>(m) * step;
    // Inserting at offset 0 without atStart also puts the frames in front, but the note then grows
    // at its end and its start stays.
    if (atStart) {
        note->start -= moved;
        note->placementStart -= moved;
        note->sortedStart -= moved;
        note->sourceStart = note->sourceEnd - (length + moved) / ratio;
    } else {
        note->end += moved;
        note->placementEnd += moved;
        note->sortedEnd += moved;
        note->sourceEnd = note->sourceStart + (length + moved) / ratio;
    }

    if (!percussion) {
        float fundamental = 0.0f;
        // Walks back from the frame before the gap to the nearest one where both pitch and formant
        // are set. Without a formant array the pitch stands in for it. With the gap at frame 0 the
        // loop does not run, and pitchHz or the default is used.
        for (int32_t j = q - 1; j >= 0 && fundamental == 0.0f; --j) {
            const float formant = body->formant != nullptr ? body->formant[j] : body->pitch[j];
            if (body->pitch[j] != 0.0f && formant != 0.0f) fundamental = body->pitch[j];
        }
        if (fundamental == 0.0f) fundamental = pitchHz > 0.0f ? pitchHz : kDefaultInsertPitchHz;
        // The frames must be filled in rising order, because each phase is continued from the
        // frequency and phase of the frame before, which may itself be a new one.
        for (int32_t j = q; j < q + m; ++j) {
            body->pitch[j] = fundamental;
            if (body->formant != nullptr) body->formant[j] = fundamental;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                DLHarmonicData* harmonic = body->harmonics[k];
                if (harmonic == nullptr) continue;
                // Partials are counted from 1, so harmonics[0] gets number 1 and harmonics[1]
                // number 2.
                const float frequency = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k + 1),
                                                            body->inharmonicity, fundamental);
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                    const size_t base = size_t{l} * static_cast<size_t>(total);
                    harmonic->frequency[base + j] = frequency;
                    // The first frame of the body has no frame before it to continue from, so its
                    // phase starts at 0.
                    if (j == 0) {
                        harmonic->phase[base] = 0;
                        continue;
                    }
                    double a = 0.0;
                    double b = 0.0;
                    DLUnpackPhasePair(harmonic->phase[base + j - 1], &a, &b);
                    // The turn made during one step at the previous frame's frequency: 100 Hz over
                    // 0.0025 s is a quarter turn, about 1.571. Both phases of the pair advance by
                    // the same angle.
                    const double advance = kTwoPi * harmonic->frequency[base + j - 1] * step;
                    DLPackPhasePair(&harmonic->phase[base + j], WrapPhase(a + advance), WrapPhase(b + advance));
                }
            }
        }
        // The part's summary values are read from the body again now that its pitch has changed,
        // frequency first since the pitch is derived from it.
        note->part.frequency = NoteFormantAtFrame(note, -1, -1, false, track);
        note->part.pitch = static_cast<float>(DLFrequencyToPitch(note->part.frequency, 440.0));
    }
    RangeEditApplyTimeEffects(note, track);
    return m;
}

void SliceRangeSilence(DLNote* note, int32_t first, int32_t count, const uint8_t* mask, int32_t track) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (DLResolveTrack(track) < 0 || note == nullptr || note->part.body == nullptr || count < 1) return;
    DLNoteData* body = note->part.body;
    if (body->harmonicCount == 0) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t from = std::max(first, 0);
    // The range is cut to the body's frames: first -2 with count 5 silences slices 0 to 2. The sum
    // is made in 64 bits so that a very large count cannot wrap, and a range wholly outside leaves
    // the loop nothing to do.
    const int32_t to = static_cast<int32_t>(std::min<int64_t>(int64_t{first} + count, frames));
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (mask != nullptr && mask[k] == 0) continue;
        DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = from; t < to; ++t) harmonic->amplitude[size_t{l} * frames + t] = 0;
        }
    }
}

bool HarmonicMaskCoversAll(const DLNote* note, const uint8_t* mask, int32_t track) {
    if (DLResolveTrack(track) < 0 || note == nullptr || note->part.body == nullptr) return false;
    const DLNoteData* body = note->part.body;
    if (mask == nullptr || body->harmonicCount == 0) return true;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (mask[k] == 0) return false;
    }
    return true;
}

bool NoteDataHarmonicsBelowAudible(const DLNoteData* body, uint32_t k) { return AnyAmplitude(body, 0, k); }

bool NoteDataHarmonicsFromAudible(const DLNoteData* body, uint32_t k) {
    // The upper bound only has to be high enough, since AnyAmplitude cuts it to the body's
    // harmonic count.
    return AnyAmplitude(body, k, kMaxHarmonics);
}

void NoteDataSilenceHarmonic(DLNoteData* body, uint32_t h) {
    if (body == nullptr || h >= body->harmonicCount || body->harmonics[h] == nullptr) return;
    // The layers lie back to back, so a single fill covers them: 3 layers of 200 frames are 600
    // samples.
    const size_t samples = size_t{body->layerCounts[h]} * static_cast<size_t>(NoteDataFrameCount(body));
    if (samples > 0) std::memset(body->harmonics[h]->amplitude, 0, samples * sizeof(uint16_t));
}

float NoteHarmonicSpacing(const DLNoteData* body, int32_t track) {
    float spacing = 0.0f;
    if (body != nullptr && body->harmonicCount >= 2 && NoteDataFrameCount(body) > 0 &&
        body->harmonics[0] != nullptr && body->harmonics[1] != nullptr && body->layerCounts[0] > 0 &&
        body->layerCounts[1] > 0) {
        // Index 0 is the first frame of the first layer. Values of 220 and 441 Hz give a spacing
        // of 221 Hz.
        const float f0 = body->harmonics[0]->frequency[0];
        const float f1 = body->harmonics[1]->frequency[0];
        if (f0 > 0.0f && f1 > 0.0f) spacing = f1 - f0;
    }
    if (!(spacing > 0.0f)) spacing = DLTrackBinWidth(track);
    return spacing;
}

bool NoteCropToSet(DLNote* note, const NoteSet* set, int32_t track) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (set == nullptr || set->count == 0 || set->end < 0.0f) return false;
    if (note == nullptr || note->part.body == nullptr) return false;
    const float step = DLNoteTimeStep(note, track);
    if (!(step > 0.0f)) return false;
    // Both counts are taken before either cut. A front cut that leaves frames behind moves the
    // start and not the end, so b still holds after it. A set reaching beyond the note gives a
    // count of 0 or less, and that side is left alone.
    const int32_t a = static_cast<int32_t>(std::floor((set->start - note->start) / step + 0.5f));
    const int32_t b = static_cast<int32_t>(std::floor((note->end - set->end) / step + 0.5f));
    bool removed = false;
    // The amount is passed as whole frames times the step, so the times NoteRemoveFrames moves by
    // that amount stay in line with the frames it takes out.
    if (a >= 1 && NoteRemoveFrames(note, false, track, 0.0f, static_cast<float>(a) * step) > 0) removed = true;
    if (b >= 1 && NoteRemoveFrames(note, true, track, 0.0f, static_cast<float>(b) * step) > 0) removed = true;

    DLNoteData* body = note->part.body;
    if (set->upperFrequency > 0.0f && body->pitch != nullptr && NoteDataFrameCount(body) > 0) {
        const float df = NoteHarmonicSpacing(body, track);
        if (df > 0.0f) {
            const float half = df / 2.0f;
            // Each harmonic is given a strip one spacing wide around its frequency. With pitch
            // 100, spacing 100 and 5 harmonics, lo is 50 and hi is 550, and harmonic h covers 50 +
            // 100h to 150 + 100h.
            const float lo = body->pitch[0] - half;
            const float hi = body->pitch[0] + half + df * (body->harmonicCount - 1);
            const uint32_t count = body->harmonicCount;
            if (lo < set->lowerFrequency && set->lowerFrequency < hi) {
                // Counts the strips that end at or below the lower limit. In that example a limit
                // of 260 gives 2.1, so harmonics 0 and 1 are silenced, while harmonic 2, whose
                // strip holds the limit, stays.
                const int32_t below = static_cast<int32_t>((set->lowerFrequency - lo) / df);
                for (int32_t h = 0; h < below && h < static_cast<int32_t>(count); ++h) {
                    NoteDataSilenceHarmonic(body, static_cast<uint32_t>(h));
                }
            }
            if (lo < set->upperFrequency && set->upperFrequency < hi) {
                // The added 1 steps past the strip that holds the upper limit. A limit of 360
                // gives 4.1, so silencing starts at harmonic 4 and harmonic 3 stays.
                const int32_t from = static_cast<int32_t>((set->upperFrequency - lo) / df + 1.0f);
                for (int32_t h = std::max(from, 0); h < static_cast<int32_t>(count); ++h) {
                    NoteDataSilenceHarmonic(body, static_cast<uint32_t>(h));
                }
            }
        }
    }
    // Tells about frames only; silencing harmonics alone leaves it false.
    return removed;
}

int32_t NoteTrimSilentEnds(DLNote* note, int32_t track) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (note == nullptr || note->part.body == nullptr) return 0;
    const float step = DLNoteTimeStep(note, track);
    int32_t result = 0;
    const DLNoteData* body = note->part.body;
    int32_t frames = NoteDataFrameCount(body);
    int32_t trailing = 0;
    // The energy call takes frame numbers of the body, counted back from endFrame - 1. The bound
    // is tested first, so a wholly silent body ends the loop with every frame counted and nothing
    // is read before its first frame.
    while (trailing < frames &&
           NoteDataHarmonicEnergy(body, body->endFrame - 1 - trailing, kEveryLayer, 0, 0, nullptr) == 0.0f) {
        ++trailing;
    }
    if (trailing > 0) result = NoteRemoveFrames(note, true, track, 0.0f, static_cast<float>(trailing) * step);
    // The first removal changed the body's frame count, so it is read again before the leading
    // frames are counted. A body that was silent throughout has none left and returns here.
    body = note->part.body;
    frames = NoteDataFrameCount(body);
    if (frames <= 0) return result;
    int32_t leading = 0;
    while (leading < frames &&
           NoteDataHarmonicEnergy(body, body->firstFrame + leading, kEveryLayer, 0, 0, nullptr) == 0.0f) {
        ++leading;
    }
    // Replaces the earlier result: 4 trailing and then 2 leading frames return 2, not 6.
    if (leading > 0) result = NoteRemoveFrames(note, false, track, 0.0f, static_cast<float>(leading) * step);
    return result;
}

void NoteReverseSlices(uint32_t noteIndex, int32_t first, int32_t count, const uint8_t* mask, int32_t track) {
    assert(MutexHeldByThisThread(&EditMutex));
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return;
    DLNote* note = &record->noteLists[0].notes[noteIndex];
    DLNoteData* body = note->part.body;
    if (body == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    if (first < 0 || first >= frames) return;
    // With 100 frames, first 90 and count 20 becomes 10. A negative count takes the same path and
    // runs to the end.
    if (count < 0 || int64_t{first} + count > frames) count = frames - first;

    DLNoteData* preEdit = nullptr;
    // The copy is taken before anything is swapped, because NoteLinkPhases at the end needs the
    // body as it was.
    if (NoteDataCopy(body, &preEdit, false, false, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0) return;
    const bool percussion = NoteDataIsPercussion(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    if (count > 1) {
        // Swaps from both ends towards the middle, so only half the range is walked. For first 10
        // and count 5, slices 10 and 14 and slices 11 and 13 change places and 12 stays.
        for (int32_t j = first; j < first + count / 2; ++j) {
            const int32_t mirror = first + count - 1 - (j - first);
            // The fundamental and formant belong to the whole note and are reversed whatever the
            // mask selects.
            if (!percussion) {
                std::swap(body->pitch[j], body->pitch[mirror]);
                if (body->formant != nullptr) std::swap(body->formant[j], body->formant[mirror]);
            }
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                if (mask != nullptr && mask[k] == 0) continue;
                DLHarmonicData* harmonic = body->harmonics[k];
                if (harmonic == nullptr) continue;
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                    const size_t base = size_t{l} * static_cast<size_t>(frames);
                    std::swap(harmonic->amplitude[base + j], harmonic->amplitude[base + mirror]);
                    std::swap(harmonic->pan[base + j], harmonic->pan[base + mirror]);
                    if (!percussion) {
                        const size_t fbase = size_t{l} * static_cast<size_t>(pitchFrames);
                        std::swap(harmonic->frequency[fbase + j], harmonic->frequency[fbase + mirror]);
                    } else {
                        // Only percussion has its stored phases swapped. For a pitched body they
                        // are rebuilt from the reversed frequencies by NoteLinkPhases.
                        std::swap(harmonic->phase[base + j], harmonic->phase[base + mirror]);
                    }
                }
            }
        }
    }
    note->part.frequency = NoteFormantAtFrame(note, -1, -1, false, track);
    note->part.pitch = static_cast<float>(DLFrequencyToPitch(note->part.frequency, 440.0));
    // Runs after all the swaps and reads preEdit, so the copy can be destroyed only once it
    // returns.
    NoteLinkPhases(noteIndex, false, preEdit, false, track, false, nullptr, -1);
    DestroyBody(preEdit);
}
