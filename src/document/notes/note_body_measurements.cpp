// Read-only measurements of note bodies and the track's time and pitch conversions
// (see note_body_measurements.h).
#include "document/notes/note_body_measurements.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "document/document_internal.h"
#include "document/harmonics/loudness_tables.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

namespace {

// Turns an absolute frame number into a zero-based index into the body's arrays. With firstFrame
// 100 and endFrame 110, frame 250 becomes 109 and gives 9, and frame 40 gives 0. The body must
// hold at least one frame, since an empty one would give -1, so callers return early on a frame
// count of 0.
int32_t ClampedPosition(const DLNoteData* body, int32_t frame) {
    if (frame < body->firstFrame) frame = body->firstFrame;
    if (frame > body->endFrame - 1) frame = body->endFrame - 1;
    return frame - body->firstFrame;
}

// The sum of every layer of every harmonic at one frame position (inside the body); with a mask, only
// harmonics whose entry is non-zero.
double FrameAmplitudeSum(const DLNoteData* body, size_t position, const uint8_t* harmonicMask) {
    // Each layer occupies one row of this many samples, so layer l at a position sits at l *
    // frames + position. With 200 frames, layer 2 at position 5 is sample 405.
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    double sum = 0.0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (harmonicMask != nullptr && harmonicMask[k] == 0) continue;
        const DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += harmonic->amplitude[l * frames + position];
    }
    return sum;
}

// The largest per-frame amplitude sum over every frame of a body; 0 without frames.
double BodyPeakLevel(const DLNoteData* body) {
    // A null body counts as level 0; GroupMembersPeakLevel relies on this when it passes a note's
    // body without testing it.
    if (body == nullptr) return 0.0;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    double peak = 0.0;
    for (size_t t = 0; t < frames; ++t) peak = std::max(peak, FrameAmplitudeSum(body, t, nullptr));
    return peak;
}

// The largest per-frame amplitude sum over the bodies of the group's notes, nested groups followed.
// Removed slots, indexes past the note list and notes without a body add nothing. The walk stops
// below the deepest nesting a tree may hold, so a damaged tree that loops cannot recurse forever.
double GroupMembersPeakLevel(DLTrack* record, const NoteGroupNode* group, uint32_t level) {
    // The null test also covers a nested id that NoteGroupFind could not resolve, because the
    // recursive call passes that result on unchecked.
    if (group == nullptr || level > kGroupMaxDepth) return 0.0;
    const DLNoteList& notes = record->noteLists[0];
    double peak = 0.0;
    for (uint32_t k = 0; k < group->memberCount; ++k) {
        const uint32_t member = group->members[k];
        // A member is either a note index or, with this bit set, a nested group id; the bit has to
        // be masked off before the lookup.
        if ((member & kGroupMemberIsGroup) != 0) {
            const NoteGroupNode* nested = NoteGroupFind(record, member & ~kGroupMemberIsGroup);
            // Levels are combined by maximum and not added, so the result is that of the single
            // loudest body, however many notes the group has.
            peak = std::max(peak, GroupMembersPeakLevel(record, nested, level + 1));
            continue;
        }
        if (member == kGroupMemberRemoved || notes.notes == nullptr || member >= notes.count) continue;
        const DLNote& note = notes.notes[member];
        if (note.partCount == 0) continue;
        peak = std::max(peak, BodyPeakLevel(note.part.body));
    }
    return peak;
}

// The frames of half a second at this step, trunc(0.5 / step + 0.5); unbounded for a step of 0.
int32_t HalfSecondFrames(double step) {
    // Written as a negated comparison so that a NaN step takes this way out along with zero and
    // negative ones.
    if (!(step > 0.0)) return kUnboundedFrames;
    const double frames = std::trunc(0.5 / step + 0.5);
    // A step of 0.01 gives trunc(50.5) = 50 frames. The limit is compared while the value is still
    // a double, because casting one beyond the int32_t range is undefined.
    return frames < static_cast<double>(kUnboundedFrames) ? static_cast<int32_t>(frames) : kUnboundedFrames;
}

}  // namespace

float NoteDataFrameTimeStep(const DLNoteData* body, int32_t position) {
    if (body == nullptr) {
        // Without a body the current track (-1) supplies the step.
        const DLTrack* track = DLTrackRecord(-1);
        return track != nullptr ? static_cast<float>(track->timeStep) : 0.0f;
    }
    // A position outside the body has no entry of its own: it takes the body's step.
    if (body->stepArray != nullptr && position >= 0 && position < NoteDataFrameCount(body)) {
        return body->stepArray[position];
    }
    return body->timeStep;
}

float NoteDataHarmonicEnergy(const DLNoteData* body, int32_t frame, uint32_t layer, uint32_t firstHarmonic,
                             uint32_t endHarmonic, float* harmonicSums) {
    if (body == nullptr) return 0.0f;
    // An endHarmonic of 0 means no upper limit, and a larger one is cut to the body's count: 48 on
    // a body with 20 harmonics becomes 20.
    const uint32_t end = endHarmonic != 0 ? std::min<uint32_t>(endHarmonic, body->harmonicCount) : body->harmonicCount;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    // An early return leaves harmonicSums as the caller passed it.
    if (end <= firstHarmonic || frames == 0) return 0.0f;
    const size_t position = static_cast<size_t>(ClampedPosition(body, frame));
    double total = 0.0;
    for (uint32_t k = firstHarmonic; k < end; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        const uint32_t layers = body->layerCounts[k];
        double contribution = 0.0;
        if (layer == kEveryLayer) {
            for (uint32_t l = 0; l < layers; ++l) contribution += harmonic->amplitude[l * frames + position];
        } else if (layer < layers) {
            // A harmonic with too few layers contributes 0 and is not treated as an error.
            contribution = harmonic->amplitude[layer * frames + position];
        }
        total += contribution;
        // Values are added to what the array already holds, so the caller clears it first unless
        // it wants a running sum. The index is the harmonic's own k, not its offset from
        // firstHarmonic.
        if (harmonicSums != nullptr) harmonicSums[k] += static_cast<float>(contribution);
    }
    return static_cast<float>(total);
}

float NoteDataMeanValue(const DLNoteData* body, int32_t firstFrame, int32_t endFrame, const uint8_t* harmonicMask,
                        float step) {
    if (body == nullptr) return 0.0f;
    // The bound -1 is a marker for the body's own limit; other values are cut to the body.
    const int32_t lo = firstFrame == -1 ? body->firstFrame : std::max(firstFrame, body->firstFrame);
    const int32_t hi = endFrame == -1 ? body->endFrame : std::min(endFrame, body->endFrame);
    if (hi <= lo) return 0.0f;
    // A step that is still 0 after this makes HalfSecondFrames unbounded, so two thirds of the
    // range then decides n.
    if (step == 0.0f) step = NoteDataFrameTimeStep(body, 0);
    int32_t n = HalfSecondFrames(step);
    // The doubling is done in 64 bits so that a very long range cannot overflow.
    const int64_t twoThirds = (2 * (int64_t{hi} - int64_t{lo})) / 3;
    // With a step of 0.01 and a range of 30 frames, half a second is 50 frames but two thirds is
    // 20, so n is 20. A range of one frame gives two thirds = 0, which is raised to 1.
    if (twoThirds < n) n = std::max<int32_t>(1, static_cast<int32_t>(twoThirds));
    if (n < 1) return 0.0f;
    n = std::min(n, NoteDataFrameCount(body));
    double peak = 0.0;
    // The range only decides how many frames are scanned; the scan itself starts at the body's
    // first frame. For a body of 0..100 and a range of 60..90 at step 0.01, positions 0 to 19 are
    // read.
    for (int32_t t = 0; t < n; ++t) {
        peak = std::max(peak, FrameAmplitudeSum(body, static_cast<size_t>(t), harmonicMask));
    }
    return static_cast<float>(peak);
}

float NoteDataVolumeLevel(const DLNoteData* body, const DLNote* note, int32_t firstFrame, int32_t endFrame,
                          const uint8_t* harmonicMask) {
    (void)note;
    // The step of 0 makes NoteDataMeanValue look up the body's step at position 0.
    return NoteDataMeanValue(body, firstFrame, endFrame, harmonicMask, 0.0f);
}

float NoteGroupPeakLevel(const DLNoteData* body, uint32_t groupId, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    // The track is checked before the group id, so a bad track gives 0 even when only the body
    // would be measured.
    if (record == nullptr) return 0.0f;
    if (groupId == 0) return static_cast<float>(BodyPeakLevel(body));
    const NoteGroupNode* group = NoteGroupFind(record, groupId);
    if (group == nullptr || group->memberCount == 0) return 0.0f;
    return static_cast<float>(GroupMembersPeakLevel(record, group, 0));
}

int32_t NoteDataMeanPan(const DLNoteData* body, int32_t firstFrame, int32_t endFrame) {
    if (body == nullptr || body->harmonicCount == 0) return 0;
    // The range is held inside the body so that no sample outside its stores is read.
    const int32_t lo = std::max(firstFrame == -1 ? body->firstFrame : firstFrame, body->firstFrame);
    const int32_t hi = std::min(endFrame == -1 ? body->endFrame : endFrame, body->endFrame);
    if (hi <= lo) return 0;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    double weightedPan = 0.0;
    double weights = 0.0;
    for (int32_t frame = lo; frame < hi; ++frame) {
        const size_t position = static_cast<size_t>(frame - body->firstFrame);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            const DLHarmonicData* harmonic = body->harmonics[k];
            if (harmonic == nullptr || harmonic->amplitude == nullptr || harmonic->pan == nullptr) continue;
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                // Silent samples still count a little, so an all-silent body gives the plain mean.
                const double weight = std::max(static_cast<double>(harmonic->amplitude[l * frames + position]), 0.001);
                // Amplitude 300 at pan 1000 and amplitude 100 at pan -1000 give (300000 - 100000)
                // / 400 = 500.
                weightedPan += weight * harmonic->pan[l * frames + position];
                weights += weight;
            }
        }
    }
    // The weights stay 0 only when no sample was taken, for example when every harmonic lacks its
    // amplitude or pan array.
    const double mean = weights != 0.0 ? weightedPan / weights : 0.0;
    return static_cast<int32_t>(std::round(std::clamp(mean, -32767.0, 32767.0)));
}

float AmplitudeToDecibels(float amplitude) {
    // The logarithm has no finite value at 0, so a fixed floor stands in, and NaN takes it too. It
    // lies far below the smallest whole amplitude: 1 gives about -90.3.
    if (!(amplitude > 0.0f)) return -193.0f;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(amplitude) / 32767.0));
}

double DLFramesToSeconds(uint32_t frames, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0.0;
    return static_cast<double>(frames) * record->timeStep;
}

uint32_t DLSecondsToFrame(int32_t track, double seconds) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    const double step = record->timeStep;
    if (!(step > 0.0)) return 0;
    // Adding half a step before truncating picks the nearest frame: 0.127 s at a step of 0.01
    // gives trunc(13.2) = 13. With 0.0 as the first argument of std::max, a NaN time also becomes
    // 0.
    const double frame = std::trunc((std::max(0.0, seconds) + step / 2.0) / step);
    // Saturates at the largest uint32_t, since casting a larger or infinite double is undefined.
    if (!(frame < 4294967295.0)) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(frame);
}

double DLFrequencyToPitch(double frequency, double reference) {
    // At the reference the ratio is 32, five octaves, so the result is 60 + 9 = 69; double the
    // frequency gives 81. Both arguments need to be positive for a finite result.
    return 12.0 * std::log10(32.0 * frequency / reference) / std::log10(2.0) + 9.0;
}

double DLPitchToFrequency(double pitch, double reference) {
    // The inverse of DLFrequencyToPitch, 0.03125 being 1 / 32: pitch 69 gives 2^5 / 32 = 1 times
    // the reference.
    return reference * 0.03125 * std::pow(2.0, (pitch - 9.0) / 12.0);
}

float NoteDataLoudnessAt(const DLNoteData* body, int32_t frame, uint32_t layer) {
    if (body == nullptr || body->harmonicCount == 0) return 0.0f;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    if (frames == 0) return 0.0f;
    // Frequency rows have their own length, which can differ from that of the amplitude rows, so
    // the two arrays are indexed separately below.
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    const size_t position = static_cast<size_t>(ClampedPosition(body, frame));
    const size_t pitchPosition = NoteDataIsPercussion(body) ? 0 : position;
    double total = 0.0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || harmonic->amplitude == nullptr || harmonic->frequency == nullptr) continue;
        const uint32_t layers = body->layerCounts[k];
        const uint32_t from = layer == kEveryLayer ? 0 : layer;
        // kEveryLayer is handled apart, so layer + 1 cannot wrap to 0. A layer the harmonic does
        // not have makes from at least as large as to, and the loop does not run.
        const uint32_t to = layer == kEveryLayer ? layers : std::min(layers, layer + 1);
        for (uint32_t l = from; l < to; ++l) {
            const uint16_t amplitude = harmonic->amplitude[l * frames + position];
            if (amplitude == 0) continue;
            total += LoudnessWeight(amplitude, harmonic->frequency[l * pitchFrames + pitchPosition]);
        }
    }
    return static_cast<float>(total);
}

double LoudnessWeight(double amplitude, float frequency) {
    if (DLLoudnessTable == nullptr) return 0.0;
    const double decibels =
        std::clamp(std::trunc(AmplitudeToDecibels(static_cast<float>(amplitude)) + 0.5), -90.0, 0.0);
    const size_t row = static_cast<size_t>(-decibels);
    // The column is the whole number of the frequency, so 440.7 reads column 440.
    double column = std::trunc(static_cast<double>(frequency));
    if (!(column >= 20.0)) column = 20.0;  // also catches NaN
    if (column > 14999.0) column = 14999.0;
    return amplitude * DLLoudnessTable[row * kLoudnessColumns + static_cast<size_t>(column)];
}

float NoteDataLayerEnergySpan(const DLNoteData* body, int32_t fromFrame, int32_t toFrame, uint32_t stride,
                              uint32_t layer) {
    if (body == nullptr || stride == 0 || body->harmonicCount == 0) return 0.0f;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    // The bound is exclusive. With endFrame 100, a toFrame of 80 stays 80, while 100 or 250
    // becomes 99, making 98 the last frame that can be summed.
    const int64_t bound = toFrame < body->endFrame ? int64_t{toFrame} : int64_t{body->endFrame} - 1;
    double total = 0.0;
    // The 64-bit counter keeps a large stride from overflowing near the end of the int32_t range.
    // From 10 below 20 with stride 4, it visits 10, 14 and 18.
    for (int64_t frame = std::max(fromFrame, body->firstFrame); frame < bound; frame += stride) {
        const size_t position = static_cast<size_t>(frame - body->firstFrame);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            const DLHarmonicData* harmonic = body->harmonics[k];
            // kEveryLayer has no special meaning here; it lies above every layer count, so it
            // would give a sum of 0.
            if (harmonic == nullptr || harmonic->amplitude == nullptr || layer >= body->layerCounts[k]) continue;
            total += harmonic->amplitude[layer * frames + position];
        }
    }
    return static_cast<float>(total);
}
