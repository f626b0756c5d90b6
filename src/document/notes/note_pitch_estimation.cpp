// Note pitch estimation (see note_pitch_estimation.h).
#include "document/notes/note_pitch_estimation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/document_internal.h"
#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_pitch.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"

namespace {

// Reduces a note's frame-by-frame pitch to one number, weighted by loudness. The statistics
// function takes a private copy of the body and computes one weight per sampled frame, then runs
// the vibrato pass and the glide pass over the copy. Both passes rewrite pitches in place and
// record what they did in a shared per-frame mask. Vibrato goes first so that its swings are
// levelled before the glide pass looks for steep pitch movement. Two averaging passes follow, the
// second ignoring frames far from the first result.
struct FreeDeleter {
    void operator()(void* array) const { std::free(array); }
};

// DLNoteDataDestroy needs the body while it still exists, so it runs before delete frees the
// struct itself.
struct BodyDeleter {
    void operator()(DLNoteData* body) const {
        DLNoteDataDestroy(body);
        delete body;
    }
};

// A semitone's width relative to a frequency is about 1 / 17.317 of it.
constexpr double kSemitoneDivisor = 17.317154;

// One half cycle of a vibrato run and the value it is flattened to.
struct HalfCycle {
    // Frame numbers are absolute, as in the body, and both ends are inclusive. Neighbouring half
    // cycles share their turning frame, so the later record decides its value.
    int32_t startFrame;
    int32_t endFrame;
    float centre;
    // Set once the record has been written to the copy, so records carried over from a full list
    // are not applied twice.
    bool applied;
};

// Flattens the records of a run that has not been applied yet.
void ApplyHalfCycles(DLNoteData* copy, uint8_t* mask, uint32_t stride, std::vector<HalfCycle>& records) {
    const int32_t frames = NoteDataFrameCount(copy);
    for (HalfCycle& record : records) {
        if (record.applied) continue;
        for (int64_t u = record.startFrame; u <= record.endFrame; u += stride) {
            // The mask is indexed from the body's first frame, so the absolute frame is converted
            // and checked before either the copy or the mask is touched.
            const int64_t position = u - copy->firstFrame;
            if (position < 0 || position >= frames) continue;
            NoteFrameSetPitch(copy, static_cast<int32_t>(u), true, record.centre);
            mask[position] |= kPitchMaskVibrato;
        }
        record.applied = true;
    }
}

}  // namespace

float NoteDataPitchStatistics(const DLNoteData* body, uint32_t stride, int32_t firstFrame, int32_t endFrame,
                              bool useFormant, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0.0f;
    DLNoteData* copied = nullptr;
    if (NoteDataCopy(body, &copied, false, false, false, 0, nullptr, false, -1.0f, -1.0f, false) == 0) return 0.0f;
    const std::unique_ptr<DLNoteData, BodyDeleter> copy(copied);
    const uint32_t s = std::max(1u, stride);

    const int32_t first = copy->firstFrame;
    const int32_t end = copy->endFrame;
    // Requested bounds are clamped to the body, so a range reaching outside it reads only existing
    // frames.
    const int32_t a = firstFrame == -1 ? first : std::max(firstFrame, first);
    const int32_t b = endFrame == -1 ? end : std::min(endFrame, end);
    const int32_t frames = NoteDataFrameCount(copy.get());
    // Rounded up so that a partial last stride still has a weight: 10 frames at stride 4 give 3
    // samples, at offsets 0, 4 and 8.
    const size_t sampled = (static_cast<size_t>(frames) + s - 1) / s;
    // The mask has a byte for each frame while the weights have one entry per sampled frame, so
    // the two need different indexes. It must start zeroed because the passes only OR bits into
    // it.
    const std::unique_ptr<uint8_t, FreeDeleter> mask(AllocateZeroed<uint8_t>(static_cast<size_t>(frames)));
    const std::unique_ptr<float, FreeDeleter> weights(AllocateZeroed<float>(sampled));
    if (mask == nullptr || weights == nullptr) return 0.0f;

    // A frame weighs as much as it sounds: the sum of every layer of every harmonic, at least 1.
    for (size_t j = 0; j < sampled; ++j) {
        const int32_t frame = static_cast<int32_t>(first + static_cast<int64_t>(j) * s);
        weights.get()[j] = std::max(1.0f, NoteDataHarmonicEnergy(copy.get(), frame, kEveryLayer, 0, 0, nullptr));
    }
    NoteDataFlattenVibrato(copy.get(), weights.get(), mask.get(), s, track);
    NoteDataMarkGlides(copy.get(), weights.get(), mask.get(), s, track);

    // Leave out the first and last tenth of a second, or a quarter of the range for short notes.
    const int64_t tenth = FramesInSpanTruncated(0.1, record->timeStep);
    const int64_t quarter = (int64_t{b} - int64_t{a}) / 4;
    const int64_t trim = std::min(tenth, quarter);
    // The trim is measured from the body's own ends, not from the requested range. A range lying
    // well inside the note therefore loses nothing, while one touching the onset or release is
    // shortened.
    int64_t lo = std::max<int64_t>(a, first + trim);
    const int64_t hi = std::min<int64_t>(b, end - trim);
    // Rounds down onto the sampling grid so that (t - first) / s names the weight of exactly this
    // frame. At stride 4, an offset of 10 becomes 8.
    if (lo > first) lo = first + ((lo - first) / s) * s;
    const double fallback = DLFrequencyToPitch(440.0, 440.0);
    if (lo >= hi) return static_cast<float>(fallback);

    const auto valueAt = [&](int64_t t) {
        const int32_t frame = static_cast<int32_t>(t);
        return useFormant ? NoteDataFormantAtFrame(copy.get(), frame) : NotePitchAtFrame(copy.get(), frame);
    };
    // Only glide frames are excluded; flattened vibrato frames still count, with their centre
    // value.
    const auto usable = [&](int64_t t, float f) { return f > 0.0f && (mask.get()[t - first] & kPitchMaskGlide) == 0; };
    const auto weightAt = [&](int64_t t) { return static_cast<double>(weights.get()[(t - first) / s]); };

    // Averaging logarithms averages pitch rather than hertz: 220 and 880 Hz with equal weights
    // give 440, where a plain mean would give 550.
    double logSum = 0.0;
    double weightSum = 0.0;
    for (int64_t t = lo; t < hi; t += s) {
        const float f = valueAt(t);
        if (!usable(t, f)) continue;
        logSum += weightAt(t) * std::log(static_cast<double>(f));
        weightSum += weightAt(t);
    }
    const double geometricMean = weightSum != 0.0 ? std::exp(logSum / weightSum) : 440.0;
    const double centre = DLFrequencyToPitch(geometricMean, 440.0);

    // Second pass: only frames within a semitone of the geometric mean count.
    double pitchSum = 0.0;
    weightSum = 0.0;
    // With equal weights, nineteen frames at pitch 60 and one at 72 give a centre of 60.6. The
    // window of 59.6 to 61.6 then drops the stray frame and the result is 60.
    for (int64_t t = lo; t < hi; t += s) {
        const float f = valueAt(t);
        if (!usable(t, f)) continue;
        const double pitch = DLFrequencyToPitch(f, 440.0);
        if (pitch < centre - 1.0 || pitch > centre + 1.0) continue;
        pitchSum += weightAt(t) * pitch;
        weightSum += weightAt(t);
    }
    // The window can be empty: equal halves at 60 and 64 have their centre at 62 with no frame
    // within a semitone, and 62 is returned.
    return static_cast<float>(weightSum != 0.0 ? pitchSum / weightSum : centre);
}

float NoteDataMeanFrequency(const DLNoteData* body, uint32_t stride, int32_t firstFrame, int32_t endFrame,
                            bool useFormant, int32_t track) {
    const float pitch = NoteDataPitchStatistics(body, stride, firstFrame, endFrame, useFormant, track);
    // A failed estimate is no pitch at all, not the frequency of MIDI note 0.
    if (pitch == 0.0f) return 0.0f;
    return static_cast<float>(DLPitchToFrequency(pitch, 440.0));
}

// Walks forward through a run of frames near a running mean and cuts it into half cycles at each
// change of direction. Each fast and wide half cycle becomes a record. When the run ends, its
// records are applied if there are at least three; fewer are discarded as not being vibrato.
void NoteDataFlattenVibrato(DLNoteData* copy, const float* weights, uint8_t* mask, uint32_t stride, int32_t track) {
    if (copy == nullptr || weights == nullptr || mask == nullptr) return;
    const uint32_t s = std::max(1u, stride);
    const int32_t first = copy->firstFrame;
    const int32_t end = copy->endFrame;

    double sum = 0.0;      // S: weighted sum of the run's fundamentals
    double count = 0.0;    // N: whole-number weight total
    float previous = 0.0f; // p: 0 = no run
    int direction = 0;     // +1 rising, -1 falling, 0 none
    bool inHalfCycle = false;
    int32_t halfCycleStart = 0;
    float turnValue = 0.0f;
    std::vector<HalfCycle> records;

    for (int64_t t = first; t < end; t += s) {
        const int32_t frame = static_cast<int32_t>(t);
        const float f = NotePitchAtFrame(copy, frame);
        if (!(f > 0.0f)) continue;  // unvoiced frames change nothing
        const double w = weights[(t - first) / s];
        const auto accumulate = [&]() {
            sum += f * w;
            count = std::trunc(count + w);
        };
        if (previous == 0.0f) {
            direction = 0;
            inHalfCycle = false;
            records.clear();
            sum = f * w;
            count = std::trunc(w);
            previous = f;
            continue;
        }
        const double mean = count != 0.0 ? sum / count : f;
        // The band is about three semitones to either side. Around a mean of 440 Hz it reaches
        // from roughly 363.8 to 516.2 Hz, and a frame outside it ends the run.
        const double band = mean / 5.7723846;
        bool endRun = false;
        if (f < mean - band || f > mean + band) {
            accumulate();
            endRun = true;
        } else if (direction == 0) {
            // Equal neighbours leave the direction at 0, so a level start waits for the first real
            // movement.
            direction = f > previous ? 1 : (f < previous ? -1 : 0);
            accumulate();
        } else if ((direction > 0 && f >= previous) || (direction < 0 && f <= previous)) {
            accumulate();
        } else if (!inHalfCycle) {
            // The first turn only opens the first half cycle.
            turnValue = f;
            direction = -direction;
            // The turn shows only one frame after the extreme, so the half cycle is dated from the
            // frame before this one.
            halfCycleStart = frame - 1;
            inHalfCycle = true;
            accumulate();
        } else {
            const uint32_t halfCycleFrames = static_cast<uint32_t>(std::max(0, frame - 1 - halfCycleStart));
            const bool shortHalf = DLFramesToSeconds(halfCycleFrames, track) <= 0.2;
            // A swing must reach about half a semitone to count: at 440 Hz the threshold is about
            // 12.7 Hz.
            const bool largeSwing = std::fabs(previous - turnValue) >= turnValue / 34.634308;
            if (shortHalf && largeSwing) {
                if (records.size() < kMaxVibratoHalfCycles) {
                    // The mean still excludes the current frame, which belongs to the next half
                    // cycle. With a mean of 440 Hz and a swing of 14 Hz the stored centre is 436
                    // Hz.
                    records.push_back({halfCycleStart, frame - 1,
                                       static_cast<float>(mean - std::fabs(turnValue - previous) / 3.5), false});
                }
                endRun = records.size() >= kMaxVibratoHalfCycles;
                // The running mean restarts from this frame, so the next half cycle is judged and
                // centred on its own frames.
                sum = f * w;
                count = std::trunc(w);
            } else {
                // A half cycle that is too slow or too shallow ends the run; the records gathered
                // before it are still applied below if there are enough.
                endRun = true;
            }
            turnValue = f;
            direction = -direction;
            halfCycleStart = frame - 1;
        }
        previous = f;
        if (!endRun) continue;

        // Read before the list is changed, because a full list and a finished run are handled
        // differently afterwards.
        const bool full = records.size() >= kMaxVibratoHalfCycles;
        if (records.size() >= 3) ApplyHalfCycles(copy, mask, s, records);
        if (full) {
            // A full list keeps its last three (already flattened) records and the run goes on.
            records.erase(records.begin(), records.end() - 3);
        } else {
            records.clear();
            // Returns to the state without a run; the next voiced frame sets up all the other
            // state afresh.
            previous = 0.0f;
        }
    }
}

// Going backwards meets the settled pitch before the glide that leads into it, so the target mean
// is known when the glide's start is found. Frames first gather into a stable part, a steep step
// opens a glide, and a reversal, jump, drop in loudness or the body's start closes it. Whether the
// closed glide is flattened is decided in endGlide.
void NoteDataMarkGlides(DLNoteData* copy, const float* weights, uint8_t* mask, uint32_t stride, int32_t track) {
    if (copy == nullptr || weights == nullptr || mask == nullptr) return;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const uint32_t s = std::max(1u, stride);
    const int32_t first = copy->firstFrame;
    const int32_t frames = NoteDataFrameCount(copy);
    if (frames < 1) return;
    const double step = record->timeStep;
    const double stepRatio = step / 0.1;  // the step against a tenth of a second
    const double binWidth = DLTrackBinWidth(track);
    // A step of at least f / k between neighbours is a big step: k = 17.317154 / (step / 0.1 s).
    const auto bigStepSize = [&](double f) { return f * stepRatio / kSemitoneDivisor; };
    // Whichever is smaller of a semitone and four analysis bins, so at high frequencies the bin
    // width sets the limit.
    const auto tolerance = [&](double f) { return std::min(f / kSemitoneDivisor, 4.0 * binWidth); };
    const uint32_t tenthFrames = DLSecondsToFrame(track, 0.1);
    const uint32_t fifthFrames = DLSecondsToFrame(track, 0.2);

    bool glideActive = false;
    int32_t glideLatest = 0;
    int glideDirection = 0;
    int32_t bigSteps = 0;
    double stableWeight = 0.0;
    double stableLogSum = 0.0;
    int32_t stableLatest = 0;
    int32_t stableEarliest = 0;
    bool previousVoiced = false;
    double previousWeight = 0.0;

    const auto clearGlideAndStable = [&]() {
        glideActive = false;
        bigSteps = 0;
        stableWeight = 0.0;
        stableLogSum = 0.0;
    };
    // The parameter earliest is the glide's first frame in time and glideLatest its last, since
    // the walk runs backwards. Glide and stable part are both forgotten afterwards, whether or not
    // anything was flattened.
    const auto endGlide = [&](int32_t earliest, double f) {
        if (glideActive && stableWeight > 0.0) {
            // The glide must span at least two semitones, and more when it is long: at a ratio of
            // 0.05, 60 frames require 3 semitones.
            const double minimum = std::max(2.0, stepRatio * (glideLatest - earliest + 1));
            const double mean = std::exp(stableLogSum / stableWeight);
            const double difference = std::fabs(DLFrequencyToPitch(f, 440.0) - DLFrequencyToPitch(mean, 440.0));
            const int64_t stableLength = int64_t{stableLatest} - stableEarliest + 1;
            // The stable part must also outlast a tenth of a second, so a brief plateau is not
            // taken as the target of a glide.
            if (difference >= minimum && bigSteps >= 1 && earliest <= glideLatest &&
                stableLength > int64_t{tenthFrames}) {
                const bool longGlide = int64_t{glideLatest} - earliest > int64_t{fifthFrames};
                for (int32_t u = earliest; u <= glideLatest; ++u) {
                    const int64_t position = int64_t{u} - first;
                    if (position < 0 || position >= frames) continue;
                    NoteFrameSetPitch(copy, u, true, static_cast<float>(mean));
                    mask[position] |= kPitchMaskGlide;
                    if (longGlide) mask[position] |= kPitchMaskLongGlide;
                }
            }
        }
        clearGlideAndStable();
    };

    // Starts on the last sampled frame so that every step has a weight: 10 frames at stride 4
    // start at offset 8. The loop stops one stride after the first frame, which keeps frame - 1
    // inside the body.
    const int64_t lastAligned = first + (int64_t{frames - 1} / s) * s;
    for (int64_t t = lastAligned; t >= int64_t{first} + s; t -= s) {
        const int32_t frame = static_cast<int32_t>(t);
        const double f = NotePitchAtFrame(copy, frame);
        const double fp = NotePitchAtFrame(copy, frame - 1);
        if (!(f > 0.0) || !(fp > 0.0)) {
            // An unvoiced frame or neighbour neither ends a glide nor clears the stable part; only
            // the voiced flag changes.
            previousVoiced = f > 0.0;
            continue;
        }
        const double w = std::trunc(weights[(t - first) / s]);
        const double reach = 0.7 * tolerance(f);
        const double reachBefore = 0.7 * tolerance(fp);
        // The two pitches are a jump when their tolerance ranges do not even touch, which is too
        // abrupt for a glide.
        const bool jump = f + reach < fp - reachBefore || fp + reachBefore < f - reach;
        if (t <= int64_t{first} + 1 || jump) {
            if (glideActive) endGlide(frame, f);
        } else {
            // The direction is seen along the backward walk: +1 means that the earlier frame is
            // higher, so the pitch falls in time.
            const int direction = fp > f ? 1 : (fp < f ? -1 : 0);
            const bool bigStep = std::fabs(fp - f) >= bigStepSize(f);
            if (glideActive) {
                if (direction != glideDirection) {
                    endGlide(frame, f);
                } else if (w <= previousWeight / 2.0) {
                    // A weight of half or less marks this frame as outside the glide, which
                    // therefore begins one frame later.
                    endGlide(frame + 1, f);
                } else {
                        // Smaller steps in the same direction continue the glide without being
                        // counted.
                        if (bigStep) ++bigSteps;
                }
            } else if (previousVoiced && bigStep) {
                glideActive = true;
                glideLatest = frame;
                glideDirection = direction;
                bigSteps = 1;
            } else {
                // The frame joins the stable part, which restarts when the pitch leaves it.
                const double mean = stableWeight > 0.0 ? std::exp(stableLogSum / stableWeight) : 0.0;
                const double band = mean / 17.317153930664062;
                // Leaving the mean by more than a semitone starts a new stable part with this
                // frame as its latest.
                if (stableWeight <= 0.0 || f < mean - band || f > mean + band) {
                    stableWeight = 0.0;
                    stableLogSum = 0.0;
                    stableLatest = frame;
                }
                stableLogSum += w * std::log(f);
                stableWeight += w;
                stableEarliest = frame;
            }
        }
        previousVoiced = true;
        previousWeight = w;
    }
}
