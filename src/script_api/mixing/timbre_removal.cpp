// Timbre removal (see timbre_removal.h). In order: the checks, the level tables, the profiles learnt
// from the source's steady windows, the per-frame targets, the gap filling, the remove-to note and the
// lowering of the destination's amplitudes. Main thread, inside a script call under the edit lock.
#include "script_api/mixing/timbre_removal.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"
#include "script_api/mixing/note_mix_bodies.h"
#include "script_api/mixing/mixing_internal.h"

namespace {

// Amplitude sums are raised to this power to become levels, and kAmplitudeExponent, its
// reciprocal, turns levels back into amplitudes. The two must change together: a sum of 1000
// becomes level 64, and 64 comes back as 1000.
constexpr double kLevelExponent = 0.6020599913;
constexpr double kAmplitudeExponent = 1.6609640475208238;
// Row stride of each level table and profile, whatever harmonicCount a body has. Columns a body
// lacks stay zero, so tables of different bodies can be compared harmonic by harmonic.
constexpr size_t kColumns = kMaxHarmonics;
// Profile entries below this take no part in the fit.
constexpr float kFitFloor = 0.2f;

// The copy of the destination made when the source is the destination, freed on every return.
class BodyCopy {
public:
    BodyCopy() = default;
    ~BodyCopy() {
        if (body == nullptr) return;
        DLNoteDataDestroy(body);
        delete body;
    }
    // The destructor frees the body, so a second owner would free it twice.
    BodyCopy(const BodyCopy&) = delete;
    BodyCopy& operator=(const BodyCopy&) = delete;
    DLNoteData* body = nullptr;
};

// The timbre profiles: rows of 48 relative levels learnt from the source's steady windows.
std::vector<float> LearnProfiles(const float* levels, const DLNoteData* source, const uint8_t* sourceMask,
                                 double sourceStep) {
    // Rows are stored back to back, kColumns floats each, so the caller gets the row count by
    // division.
    std::vector<float> rows;
    const int32_t frames = NoteDataFrameCount(source);
    // The longest window is 2 or 3 frames: a step of 0.02 s gives 2, a step of 0.01 s gives 4 and
    // is cut to 3. The step must be above zero because it is the divisor here.
    const int32_t longest = std::max(2, std::min(3, static_cast<int32_t>(0.035 / sourceStep + 0.5)));
    for (int32_t length = 1; length <= longest; ++length) {
        // Centres are chosen so that each window lies wholly inside the source. With 10 frames and
        // length 3 they run from 1 to 8, covering frames 0-2 up to 7-9; with length 2 they run
        // from 0 to 8.
        const int32_t firstCentre = -((1 - length) / 2);
        const int32_t lastCentre = frames - length + firstCentre;
        // A source shorter than the window has no centre, and going on would divide the mean by
        // zero.
        if (lastCentre < firstCentre) continue;
        std::vector<double> totals;
        double mean = 0.0;
        for (int32_t c = firstCentre; c <= lastCentre; ++c) {
            totals.push_back(DLTimbreWindowTotal(levels, c, source, sourceMask, length));
            mean += totals.back();
        }
        mean /= static_cast<double>(totals.size());
        for (int32_t c = firstCentre; c <= lastCentre; ++c) {
            const double total = totals[static_cast<size_t>(c - firstCentre)];
            // Steady means strictly between half and twice the mean total for this window length:
            // with a mean of 100, a total of 60 passes while 50 and 200 do not. A silent source
            // has mean 0 and yields no rows.
            if (!(total > 0.5 * mean && total < 2.0 * mean)) continue;
            double window[kColumns] = {};
            double strongest = 0.0;
            for (uint32_t h = 0; h < source->harmonicCount; ++h) {
                if (!MaskTakes(sourceMask, h)) continue;
                window[h] = DLTimbreWindowLevel(levels, c, h, source, length);
                if (window[h] > strongest) strongest = window[h];
            }
            if (!(strongest > 0.0)) continue;
            for (uint32_t h = 0; h < kColumns; ++h) {
                const bool taken = h < source->harmonicCount && MaskTakes(sourceMask, h);
                // Dividing by the strongest harmonic makes it 1.0, so rows from loud and quiet
                // windows are comparable. Harmonics that take no part are written as 0 to keep the
                // stride, and fall below kFitFloor in the fit.
                rows.push_back(taken ? static_cast<float>(window[h] / strongest) : 0.0f);
            }
        }
    }
    return rows;
}

}  // namespace

NoteLevelTable DLNoteLevelTable(const DLNoteData* body) {
    const int32_t frames = NoteDataFrameCount(body);
    // The trailing parentheses zero the table, which harmonics beyond harmonicCount rely on.
    // Allocation failure comes back as a null table for the caller to check, and a body without
    // frames still gets one element so that null means failure only.
    NoteLevelTable table(new (std::nothrow) float[std::max<size_t>(1, size_t(frames) * kColumns)]());
    if (table == nullptr) return table;
    for (int32_t f = 0; f < frames; ++f) {
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            double sum = 0.0;
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) sum += body->harmonics[h]->amplitude[SampleAt(body, l, f)];
            // The layers are summed before the exponent is applied, so a level describes the whole
            // harmonic and not a single layer.
            table[size_t(f) * kColumns + h] = static_cast<float>(std::pow(sum, kLevelExponent));
        }
    }
    return table;
}

double DLTimbreWindowLevel(const float* table, int32_t centre, uint32_t h, const DLNoteData* body, int32_t length) {
    const int32_t start = centre + (1 - length) / 2;
    const int32_t stop = std::min(NoteDataFrameCount(body), start + length);
    double sum = 0.0;
    for (int32_t f = std::max(0, start); f < stop; ++f) sum += table[size_t(f) * kColumns + h];
    // The divisor is the full length even when the window hangs over an edge, so frames outside
    // the body count as silence: length 3 at centre 0 sums frames 0 and 1 and still divides by 3.
    return sum / length;
}

double DLTimbreWindowTotal(const float* table, int32_t centre, const DLNoteData* body, const uint8_t* mask,
                           int32_t length) {
    double total = 0.0;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        if (MaskTakes(mask, h)) total += DLTimbreWindowLevel(table, centre, h, body, length);
    }
    return total;
}

// Lowers the body toward the target levels and never raises it; a target above the present level
// leaves the harmonic alone. The targets need kColumns values for each frame of the body, indexed
// from its first frame and not from the start of the range.
void DLApplyTimbreLevels(DLNoteData* body, const float* targets, const uint8_t* mask, int32_t first, int32_t end,
                         DLNoteData* removeTo, const uint8_t* removeToMask, int32_t fadeInFrames, int32_t fadeOutFrames) {
    const int32_t last = std::min(end, NoteDataFrameCount(body));
    for (int32_t f = std::max(0, first); f < last; ++f) {
        const double w = FadeWeight(f - first, end - f, fadeInFrames, fadeOutFrames);
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            if (!MaskTakes(mask, h) || body->layerCounts[h] == 0) continue;
            DLHarmonicData* harmonic = body->harmonics[h];
            double sum = 0.0;
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) sum += harmonic->amplitude[SampleAt(body, l, f)];
            // A silent harmonic has nothing to lower, and its sum is the divisor below.
            if (sum <= 0.0) continue;
            const double target = std::pow(static_cast<double>(targets[size_t(f) * kColumns + h]), kAmplitudeExponent);
            // One factor serves all layers, which keeps their balance. Layers of 600 and 400 with
            // a target amplitude of 250 give q = 0.25 at full weight, leaving 150 and 100; at
            // weight 0.5 q is 0.625.
            const double q = ((1.0 - w) * sum + w * target) / sum;
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                uint16_t& a = harmonic->amplitude[SampleAt(body, l, f)];
                const double lowered = std::floor(q * a + 0.5);
                // Layers that rounding leaves unchanged, or that q would raise, are skipped, so
                // the amount taken is always positive.
                if (!(lowered < a)) continue;
                const uint16_t taken = static_cast<uint16_t>(a - std::max(0.0, lowered));
                a = static_cast<uint16_t>(a - taken);
                // Where the remove-to body has no matching frame or layer, the destination is
                // still lowered and the amount is simply not collected.
                if (removeTo == nullptr || !MaskTakes(removeToMask, h) || f >= NoteDataFrameCount(removeTo) ||
                    l >= BodyLayers(removeTo, h)) {
                    continue;
                }
                uint16_t& collected = removeTo->harmonics[h]->amplitude[SampleAt(removeTo, l, f)];
                // The sum saturates at 65535, since wrapping round would turn a loud collected
                // layer into a quiet one.
                collected = static_cast<uint16_t>(std::min(65535, collected + taken));
            }
        }
    }
}

// Computes all targets first and lowers the destination through DLApplyTimbreLevels only at the
// end, so each error return comes before any amplitude of the destination is lowered. Levels are
// judged against the reference, which is the multi-edit's working copy when it belongs to this
// body, while the starting targets come from the body as it stands now.
int DLRemoveTimbre(int32_t track, DLNote* note, int32_t first, int32_t end, const uint8_t* mask, int32_t sourceTrack,
                   const DLNote* sourceNote, int32_t sourceFirst, int32_t sourceEnd, const uint8_t* sourceMask,
                   bool removeOther, DLNote* removeToNote, const uint8_t* removeToMask, float volume, float fadeIn,
                   float fadeOut) {
    assert(MutexHeldByThisThread(&EditMutex));
    // 1. Checks.
    if (note == nullptr || DLTrackRecord(track) == nullptr) return kTimbreMissing;
    if (first >= end) return kTimbreEmptyRange;
    DLNoteData* body = note->part.body;
    if (body == nullptr) return kTimbreMissing;
    first = std::max(0, first);
    end = std::min(end, NoteDataFrameCount(body));
    if (first >= end) return kTimbreEmptyRange;
    const float stepD = DLNoteTimeStep(note, track);
    const bool session = NoteMultiEdit.workingCopy != nullptr && NoteMultiEdit.workingCopy->id == body->id;
    const DLNoteData* reference = session ? NoteMultiEdit.workingCopy : body;
    mask = NormalisedMask(mask, reference);
    if (sourceNote == nullptr || sourceNote->part.body == nullptr || DLTrackRecord(sourceTrack) == nullptr) {
        return kTimbreSourceUnusable;
    }
    const DLNoteData* source = sourceNote->part.body;
    // Only a source range lying wholly outside the body is refused: with 100 frames, a start of 99
    // passes and 100 does not.
    if (sourceEnd <= 0 || NoteDataFrameCount(source) <= sourceFirst) return kTimbreSourceUnusable;
    BodyCopy copy;
    if (source == body) {
        if (!session) {
            if (NoteDataCopy(body, &copy.body, false, false, false, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
                return kTimbreNoMemory;
            }
            reference = copy.body;
        }
        // Source and reference become the same body here, so the mask and the percussion test
        // below see the copy's data.
        source = reference;
    }
    if (NoteDataIsPercussion(source) != NoteDataIsPercussion(body)) return kTimbreKindsDiffer;
    sourceMask = NormalisedMask(sourceMask, source);
    const float stepS = DLNoteTimeStep(sourceNote, sourceTrack);
    DLNoteData* removeTo = nullptr;
    if (removeToNote != nullptr) {
        removeTo = removeToNote->part.body;
        if (removeTo == nullptr) return kTimbreRemoveToFailed;
        if (NoteDataIsPercussion(removeTo) != NoteDataIsPercussion(body)) return kTimbreKindsDiffer;
    }

    // 2. Level tables.
    const NoteLevelTable sourceLevels = DLNoteLevelTable(source);
    const NoteLevelTable referenceLevels = DLNoteLevelTable(reference);
    const NoteLevelTable targets = DLNoteLevelTable(body);
    if (sourceLevels == nullptr || referenceLevels == nullptr || targets == nullptr) return kTimbreNoMemory;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t referenceFrames = NoteDataFrameCount(reference);
    const uint32_t harmonics = body->harmonicCount;
    const auto takes = [&](uint32_t h) { return MaskTakes(mask, h) && MaskTakes(sourceMask, h); };
    // The reference may have fewer frames than the destination; frames past its end count as
    // silent instead of reading outside the table.
    const auto held = [&](int32_t f, uint32_t h) {
        return f < referenceFrames ? referenceLevels[size_t(f) * kColumns + h] : 0.0f;
    };

    // 3. Remove other starts from silence in the harmonics both masks take.
    if (removeOther) {
        for (int32_t f = 0; f < frames; ++f) {
            for (uint32_t h = 0; h < harmonics; ++h) {
                // Harmonics that only one mask takes keep their present level as target, so they
                // are not lowered.
                if (takes(h)) targets[size_t(f) * kColumns + h] = 0.0f;
            }
        }
    }

    // 4. Timbre profiles.
    const std::vector<float> profiles =
        stepS > 0.0f ? LearnProfiles(sourceLevels.get(), source, sourceMask, stepS) : std::vector<float>{};
    // No rows means the frame loop does not run, so the targets stay as they are: the present
    // levels, or silence in the taken harmonics when removing the other sound.
    const size_t rowCount = profiles.size() / kColumns;

    // 5, 6. The targets of each frame.
    const double gain = volume == 0.0f ? 1.0 : static_cast<double>(DecibelsToGain(volume));
    const int32_t fadeInFrames = FadeFrames(fadeIn, stepD);
    const int32_t fadeOutFrames = FadeFrames(fadeOut, stepD);
    for (int32_t f = first; f < end && rowCount > 0 && harmonics > 0; ++f) {
        // When removing the other sound, the fade is left to DLApplyTimbreLevels, so the targets
        // are computed at full weight.
        const double w = removeOther ? 1.0 : FadeWeight(f - first, end - f, fadeInFrames, fadeOutFrames);
        size_t best = 0;
        double bestFit = -1.0;
        for (size_t r = 0; r < rowCount; ++r) {
            const float* row = &profiles[r * kColumns];
            double fit = -1.0;
            for (uint32_t h = 0; h < harmonics; ++h) {
                if (row[h] < kFitFloor) continue;
                // The smallest ratio is the largest scale at which the row still fits under the
                // reference. Levels 8 and 3 against a row of 1.0 and 0.5 give 8 and 6, so the fit
                // is 6. The destination mask is not consulted, so an excluded harmonic can still
                // limit the fit.
                const double ratio = held(f, h) / row[h];
                fit = fit < 0.0 ? ratio : std::min(fit, ratio);
            }
            // The row that fits at the largest scale wins; on a tie the earlier row stays.
            if (fit > bestFit) {
                bestFit = fit;
                best = r;
            }
        }
        if (!(bestFit > 0.0)) continue;
        const float* row = &profiles[best * kColumns];
        for (uint32_t h = 0; h < harmonics; ++h) {
            if (!takes(h)) continue;
            float& target = targets[size_t(f) * kColumns + h];
            const double part = gain * bestFit * row[h];
            if (removeOther) {
                // Keeps the fitted timbre, but no more of it than the reference holds.
                target = static_cast<float>(std::max<double>(target, std::min<double>(held(f, h), part)));
            } else {
                // Takes the fitted part away. In the example above, at unit gain and full weight,
                // the parts are 6 and 3, leaving 2 and 0. A gain above 1 could go below zero,
                // hence the clamp, and the minimum keeps reductions already made in the body.
                target = static_cast<float>(std::min<double>(target, std::max(0.0, held(f, h) - w * part)));
            }
        }
    }

    // 7. Gap filling toward the neighbours' mean, never above the reference's level; a body of one frame
    // has no neighbour and keeps its targets.
    if (frames >= 2) {
        // Neighbours are read from a snapshot, otherwise a filled frame would feed the next one
        // and the filling would spread along the note.
        const std::vector<float> before(targets.get(), targets.get() + size_t(frames) * kColumns);
        const auto at = [&](int32_t f, uint32_t h) { return before[size_t(f) * kColumns + h]; };
        for (uint32_t h = 0; h < harmonics; ++h) {
            for (int32_t f = first; f < end; ++f) {
                const double neighbours = f == 0            ? at(1, h)
                                          : f == frames - 1 ? at(frames - 2, h)
                                                            : (at(f - 1, h) + at(f + 1, h)) * 0.5;
                float& target = targets[size_t(f) * kColumns + h];
                // Only raises a target: 0 between neighbours of 4 and 6 becomes 5 when the
                // reference holds 9, but 3 when it holds 3.
                target = static_cast<float>(std::max<double>(target, std::min<double>(held(f, h), neighbours)));
            }
        }
    }

    // 8. The remove-to note.
    if (removeTo != nullptr && DLPrepareRemoveTo(removeTo, body, first, end, mask) != 0) return kTimbreRemoveToFailed;

    // 9. Lowering the destination.
    DLApplyTimbreLevels(body, targets.get(), mask, first, end, removeTo, removeToMask, removeOther ? fadeInFrames : 0,
                        removeOther ? fadeOutFrames : 0);
    body->flags |= kNoteDataRefreshRender;
    if (removeTo != nullptr) removeTo->flags |= kNoteDataRefreshRender;
    return kTimbreDone;
}
