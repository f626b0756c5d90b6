// A track's analysis parameters (see analysis_parameters.h). The rate rules work in single
// precision as the stored track fields do, so that a loaded track and a freshly analysed one agree.
#include "document/analysis/analysis_parameters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "document/document_changes.h"
#include "document/selection/edit_mode.h"
#include "document/harmonics/frequency_limits.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "document/analysis/source_audio.h"

namespace {

// 1/64 s: at 44100 Hz the frame step is then 512 samples, about 11.6 ms.
constexpr float kTargetFrameTime = 0.015625f;
// Lowest analysed frequency; the band grid's origin is the Nyquist frequency halved down towards it.
constexpr float kLowestFrequency = 21.0f;
// Highest analysed frequency at any rate, and the one assumed without a track.
constexpr float kHighestFrequencyLimit = 24000.0f;
constexpr float kHighestFrequencyDefault = 22050.0f;
// The rate a track without frames and without a rate is analysed at.
constexpr uint32_t kDefaultRate = 44100;
// Top of the pitch axis: the unpitched edit mode shows the whole audible range.
constexpr float kDisplayTopUnpitched = 20000.0f;
constexpr float kDisplayTop = 4434.0f;
// Reference frequency of the pitch numbers.
constexpr float kPitchReference = 440.0f;
// Largest frame size and band divisor.
constexpr uint32_t kMaxPowerOfTwo = 32768;
// Block spans: the short one for the modes that favour quick response, the long one otherwise.
constexpr float kShortSpanSeconds = 0.25f;
constexpr float kLongSpanSeconds = 0.5f;

// The record of a track argument, a negative index meaning the current track; null when the index
// names no counted slot.
DLTrack* AnalysisTrack(int32_t track) {
    const int32_t index = track < 0 ? DLCurrentTrack : track;
    if (index < 0 || static_cast<uint32_t>(index) >= DLNumTracks) return nullptr;
    return &DLTracks[index];
}

// The largest power of two not above value, from 2 and at most kMaxPowerOfTwo; 2 when value < 4.
uint32_t PowerOfTwoAtMost(uint32_t value) {
    if (value < 4) return 2;
    return std::min(std::bit_floor(value), kMaxPowerOfTwo);
}

// trunc of a non-negative single-precision value as u32, held at the u32 range (infinite or NaN
// values give the largest or 0).
uint32_t TruncToU32(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967040.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

// Band origin for a rate: the Nyquist frequency divided by the largest power of two that keeps it at or
// above DLLowestFrequency (21.533 Hz at 44100 Hz, 23.4375 Hz at 48000 Hz).
float BandOrigin(float nyquist) {
    const uint32_t divisions = TruncToU32(nyquist / DLLowestFrequency);
    return nyquist / static_cast<float>(PowerOfTwoAtMost(divisions));
}

}  // namespace

void DLSetTargetFrameTime(uint32_t /*ignored*/, float* out) {
    if (out != nullptr) *out = kTargetFrameTime;
}

uint32_t DLFrameSizeForRate(uint32_t rate) {
    const uint32_t v = TruncToU32(static_cast<float>(rate) * DLTargetFrameTime) + 1;
    return PowerOfTwoAtMost(v);
}

uint32_t DLBlockFramesForSpan(uint32_t rate, uint32_t frameSize, uint32_t* out, uint32_t mode) {
    const float span = (mode < 2 || mode == kAnalysisModeVoice) ? kShortSpanSeconds : kLongSpanSeconds;
    const float frameSeconds = static_cast<float>(frameSize) / static_cast<float>(rate);
    const uint32_t wanted = std::min(TruncToU32(span / frameSeconds + 0.5f), 0x80000000u);
    const uint32_t frames = std::bit_ceil(std::max(wanted, 1u));
    if (out != nullptr) *out = frames;
    return frames;
}

void DLAnalysedFrequencyRange(uint32_t rate, float* lowest, float* highest) {
    if (lowest != nullptr) *lowest = kLowestFrequency;
    if (highest != nullptr) {
        *highest = rate == 0 ? kHighestFrequencyDefault
                             : std::min(static_cast<float>(rate) * 0.5f, kHighestFrequencyLimit);
    }
}

void DLTrackSetFrequencyRange(int32_t track, uint32_t resetFlag) {
    // Only the current track sets the view's range; while no track is current, any track (or none) may.
    if (DLCurrentTrack >= 0 && track != DLCurrentTrack) return;
    const int32_t index = track < 0 ? DLCurrentTrack : track;
    const DLTrack* record = AnalysisTrack(index);

    DLAnalysedFrequencyRange(record != nullptr ? record->sourceFormat.sampleRate : 0, &DLLowestFrequency,
                             &DLHighestFrequency);

    const float displayTop = EditMode == kEditModeUnpitched ? kDisplayTopUnpitched : kDisplayTop;
    FullFreqRange[0] = kLowestFrequency;
    FullFreqRange[1] = displayTop;
    // The document model's name for the same pair: the limits its pitch edits clamp to.
    FrequencyLimitLow = FullFreqRange[0];
    FrequencyLimitHigh = FullFreqRange[1];
    if (resetFlag != 0) {
        ViewFreqRange[0] = kLowestFrequency;
        ViewFreqRange[1] = displayTop;
    } else if (ViewFreqRange[1] > displayTop) {
        // Keep the visible height where it fits: slide the range down by its excess, stopping at the floor.
        const float excess = ViewFreqRange[1] - displayTop;
        ViewFreqRange[0] = std::max(ViewFreqRange[0] - excess, DLLowestFrequency);
        ViewFreqRange[1] = displayTop;
    }

    if (record != nullptr && index == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::PitchColumnsStale});

    for (int i = 0; i < 2; ++i) {
        FullPitchRange[i] = FreqToPitch(FullFreqRange[i], kPitchReference);
        ViewPitchRange[i] = FreqToPitch(ViewFreqRange[i], kPitchReference);
    }
}

uint32_t DLTrackPrepareAnalysis(int32_t track, uint32_t resetFlag, uint32_t mode) {
    DLTrack* record = AnalysisTrack(track);
    if (record == nullptr) return static_cast<uint32_t>(track);

    if (DLTargetFrameTime == 0.0f) {
        DLSetTargetFrameTime(0, &DLTargetFrameTime);
        DLTrackSetFrequencyRange(track, resetFlag);
    }
    // A loaded or analysed track keeps the rate its frames were made at.
    if (record->frameCount == 0) {
        DLSetTargetFrameTime(0, &DLTargetFrameTime);
        if (CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0) {
            record->flags &= static_cast<uint8_t>(~kTrackFlagCutClear);
            AnnounceDocumentChange({DocumentChange::RecordingIntoEmptyTrack});
        }
        DLTrackSetFrequencyRange(track, resetFlag);
    }
    // Every division below is by the rate; a track with frames but no rate (a damaged file) is analysed
    // at the default rate too rather than dividing by zero.
    if (record->sourceFormat.sampleRate == 0) record->sourceFormat.sampleRate = kDefaultRate;

    const uint32_t rate = record->sourceFormat.sampleRate;
    const float rateF = static_cast<float>(rate);
    const float nyquist = rateF / 2.0f;

    record->startOffset = DLSourceStartOffset;
    const uint32_t frameSize = DLFrameSizeForRate(rate);
    record->frameSize = frameSize;
    record->timeStep = static_cast<double>(static_cast<float>(frameSize) / rateF);
    record->lowFrequency = DLLowestFrequency;
    record->highFrequency = std::min(DLHighestFrequency, nyquist);
    record->bandOrigin = BandOrigin(nyquist);
    record->frameSizeCopy = frameSize;

    // Running workers and live input read the block counts; they change only while the input is idle.
    if (InputLayerTrack < 0) DLBlockFrames = DLBlockFramesForSpan(rate, frameSize, &DLOverlapFrames, mode);

    record->bandStep = (nyquist / static_cast<float>(frameSize)) / static_cast<float>(DLBlockFrames);
    return frameSize;
}

uint32_t DLOverlapSamples() {
    const DLTrack* record = AnalysisTrack(-1);
    return record == nullptr ? 0 : record->frameSize * DLOverlapFrames;
}

uint32_t DLBlockSamples() {
    const DLTrack* record = AnalysisTrack(-1);
    return record == nullptr ? 0 : record->frameSize * DLBlockFrames;
}

uint32_t DLOverlapBytes() {
    return (DLOverlapSamples() * DLSourceFormat.bitsPerSample) >> 3;
}

uint32_t DLBlockBytes() {
    return (DLBlockSamples() * DLSourceFormat.bitsPerSample) >> 3;
}

float DLOverlapSeconds() {
    const DLTrack* record = AnalysisTrack(-1);
    if (record == nullptr || record->sourceFormat.sampleRate == 0) return 0.0f;
    return static_cast<float>(record->frameSize * DLOverlapFrames) /
           static_cast<float>(record->sourceFormat.sampleRate);
}
