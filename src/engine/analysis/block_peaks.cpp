// Spectral peak extraction of a block (see block_peaks.h). The spectrum of each frame comes from the
// peak map of the spectral frames (one row of bins per channel, reused frame after frame: a frame is
// measured, settled and picked before the next); its plans are made on a thread's first use and kept
// for its later blocks.
#include "engine/analysis/block_peaks.h"

#include <algorithm>
#include <climits>

#include "document/notes/note_record.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/hum_removal.h"
#include "engine/analysis/partial_refinement.h"
#include "engine/analysis/peak_cleanup.h"
#include "engine/analysis/peak_gap_bridging.h"
#include "engine/analysis/peak_map.h"
#include "engine/analysis/peak_picking.h"
#include "engine/analysis/spectrum_bins.h"
#include "engine/segmentation/segment_frame_ranges.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

// Peaks above this frequency are left as picked by the refinement of voice and wide mode.
constexpr float kRefineBelowHz = 2000.0f;

bool IsStereo(const DLBlockState* state) { return state->run.channelGroups >= 3 && state->channelGroupCount >= 3; }

// Step 1: the previous block's segmentation records, the cross-block pass over them, and its result
// for the next block.
void HandOnSegments(DLBlockState* state) {
    DLSegRegion* handed = nullptr;
    uint32_t handedCount = 0;
    const int32_t covered = DLHandoverGetSegmentHistory(state, &handed, &handedCount);
    const uint32_t from = static_cast<uint32_t>(std::max(covered, static_cast<int32_t>(state->firstFrame)));
    DLSegRegion* carried = nullptr;
    uint32_t carriedCount = 0;
    const uint32_t value = DLSegmentRange(state, from, 1, handed, handedCount, &carried, &carriedCount);
    DLHandoverKeepSegmentHistory(state, static_cast<int32_t>(value), carried, carriedCount);
}

// The two transform plans of a thread's frame spectra, kept from block to block (a plan is made again
// only when the transform length changes) and released when the thread ends.
struct FramePlans {
    DLFftPlan* plans[2] = {nullptr, nullptr};
    FramePlans() = default;
    FramePlans(const FramePlans&) = delete;
    FramePlans& operator=(const FramePlans&) = delete;
    ~FramePlans() {
        DLFreeFftPlan(plans[0]);
        DLFreeFftPlan(plans[1]);
    }
};

thread_local FramePlans threadFramePlans;

void PrepareBins(DLBlockState* state, int32_t f) {
    if (IsStereo(state)) {
        DLSpectrumBin* left = DLFrameBinRow(state, 1, f);
        DLSpectrumBin* right = DLFrameBinRow(state, 2, f);
        DLSpectrumBin* mixed = DLFrameBinRow(state, 0, f);
        if (left == nullptr || right == nullptr || mixed == nullptr) return;
        DLSettleBins(left);
        DLSettleBins(right);
        DLMergeStereoBins(mixed, left, right);
    } else if (DLSpectrumBin* row = DLFrameBinRow(state, 0, f)) {
        DLSettleBins(row);
    }
}

// Steps 4 - 6 frame by frame over [start, end): the frame's spectra (left and right merged for a stereo
// source) into the channels' bin rows, the bins settled, and from pickFrom on the previous frame's
// peaks carried in and the frame's peaks picked. A frame's rows are read only in its own turn, so each
// channel's one row serves every frame; the spectra and the picking share no state.
void MeasureAndPickFrames(DLBlockState* state, int32_t start, int32_t end, int32_t pickFrom) {
    DLFftPlan** plans = threadFramePlans.plans;
    const bool stereo = IsStereo(state);
    for (int32_t f = start; f < end; ++f) {
        if (stereo) {
            DLMeasureBlockFrame(state, 1, f, end, plans);
            DLMeasureBlockFrame(state, 2, f, end, plans);
        } else {
            DLMeasureBlockFrame(state, 0, f, end, plans);
        }
        PrepareBins(state, f);
        if (f < pickFrom) continue;
        DLCarryPeaksIntoBins(state, f);
        DLPickFramePeaks(state, f);
    }
}

// Step 6: the first frame that the current playback has not passed, in the frames of a block of the
// run.
int32_t PlaybackStartFrame(const DLRunSettings& run, const DLTrack& track) {
    if (!(track.timeStep > 0.0)) return INT32_MIN;
    const double t = DLPlaybackStartTime(true);
    const int64_t frame = static_cast<int64_t>(t / track.timeStep) - static_cast<int64_t>(track.analysisPosition) -
                          static_cast<int64_t>(run.overlapFrames);
    return static_cast<int32_t>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
}

void RefineLowPeaks(DLBlockState* state, int32_t first, int32_t end) {
    for (int32_t f = first; f < end; ++f) {
        DLSpectralPeak* peaks = DLFramePeakRow(state, f);
        if (peaks == nullptr) continue;
        const uint32_t count = state->peakCounts[f - static_cast<int32_t>(state->firstFrame)];
        for (uint32_t i = 0; i < count; ++i) {
            if (!(peaks[i].frequency > 0.0f && peaks[i].frequency < kRefineBelowHz)) continue;
            DLRefinePeakTrack(state, static_cast<uint32_t>(f), &peaks[i], state->peaks, state->peakCounts);
        }
    }
}

}  // namespace

void DLFindBlockPeaks(DLBlockState* state) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0 || state->peaks == nullptr) return;
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    const int32_t end = state->endFrame + static_cast<int32_t>(DLLookaheadFrames);

    // Without a frequency range the hand-on measures nothing, and what it copies into the ring is read
    // by nothing before the segmentation takes the same history itself: only a range waits for the
    // predecessor's segment history here, so otherwise the spectra overlap the predecessor's later stages.
    float low = 0.0f;
    float high = 0.0f;
    DLSegmentFrequencyLimits(state->run, &low, &high);
    if (high > 0.0f) HandOnSegments(state);

    DLSpectralPeak* previous = nullptr;
    uint32_t previousCount = 0;
    const int32_t shared = DLHandoverGetPeakFrames(state, &previous, &previousCount);
    state->previousPeaks = previous;
    state->previousPeakCount = previousCount;
    // Frames before the analysis start keep no peaks.
    const int32_t analysed = DLBlockAnalysisStart(state);
    const int32_t measureFrom = std::max(analysed, shared - 1);
    const int32_t start = std::max(measureFrom, PlaybackStartFrame(state->run, *track));
    MeasureAndPickFrames(state, measureFrom, end, start);
    DLBridgePeakGaps(state, start, end);
    DLHandoverPutPeakFrames(state, state->endFrame - 1, end);

    if (state->run.modeVoice != 0 || state->run.modeWide != 0) RefineLowPeaks(state, analysed, end);

    uint32_t frames = 0;
    for (int32_t f = analysed; f < end; ++f) {
        DLSpectralPeak* peaks = DLFramePeakRow(state, f);
        if (peaks == nullptr) continue;
        uint16_t& count = state->peakCounts[f - first];
        DLOrderAndDeduplicatePeaks(peaks, &count);
        state->humLevels[frames++] = DLFrameHumLevel(peaks, count);
    }
    DLRemoveHum(state, analysed, end, DLSteadyHumLevel(state->humLevels, frames));
}
