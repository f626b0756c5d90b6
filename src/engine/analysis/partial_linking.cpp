// The refinement of a block's harmonic tracks (see partial_linking.h): smoothing, shared
// inharmonicity, onsets, the re-estimation (layer_reestimation.h), clipping and background removal.
#include "engine/analysis/partial_linking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/harmonics/inharmonicity_threshold.h"
#include "document/notes/note_record.h"
#include "engine/analysis/amplitude_sums.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/layer_reestimation.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/track_support.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

// Compared strictly: over a lowest level of 100, a level of 163 is an onset and 162 is not.
constexpr float kOnsetRise = 1.624505f;
// The hold after an onset in which no other is marked, and the span a rise is measured over, seconds.
constexpr double kOnsetHoldSeconds = 0.2;
constexpr double kOnsetRiseSeconds = 0.05;

bool HarmonicTrack(const DLPartialTrack& track) {
    return (track.flags & kTrackClosed) == 0 && track.kind == 1 && track.points != nullptr;
}

}  // namespace

// Averages each harmonic track over its own points, reading copies and writing afterwards. Final
// points feed the averages of their neighbours but keep their own values.
void DLSmoothTracks(DLBlockState* state, bool amplitudes) {
    const int32_t wideWindow = static_cast<int32_t>(DLFramesForSeconds(0.035));
    const int32_t narrowWindow = static_cast<int32_t>(DLFramesForSeconds(0.025));
    const int32_t span = static_cast<int32_t>(DLFramesForSeconds(0.35));
    // The triangle weights of the two windows by distance from the middle, worked out once.
    auto triangle = [](int32_t w) {
        std::vector<double> weights(static_cast<size_t>(std::max(0, w) + 1));
        // The weight would reach 0 one step outside the window: for w = 3 the weights are 1, 0.75,
        // 0.5 and 0.25.
        for (int32_t d = 0; d <= w; ++d) weights[static_cast<size_t>(d)] = 1.0 - d / static_cast<double>(w + 1);
        return weights;
    };
    const std::vector<double> wideWeights = triangle(wideWindow);
    const std::vector<double> narrowWeights = triangle(narrowWindow);
    // A track's fundamentals and layer 0 levels as they were before any is smoothed (the sums read the
    // old values only; the new ones are written after).
    std::vector<float> before;
    std::vector<float> beforeLevels;
    std::vector<float> fundamentals;
    std::vector<float> levels;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if (!HarmonicTrack(track)) continue;
        const int32_t count = track.pointCount;
        fundamentals.assign(count, 0.0f);
        levels.assign(count, 0.0f);
        before.resize(static_cast<size_t>(count));
        beforeLevels.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            before[i] = track.points[i].fundamental;
            if (amplitudes) beforeLevels[i] = DLLayerAmplitude(&track.points[i], 0);
        }
        for (int32_t i = 0; i < count; ++i) {
            const bool narrow = before[i] >= 100.0f;
            const int32_t w = narrow ? narrowWindow : wideWindow;
            const std::vector<double>& triangleWeights = narrow ? narrowWeights : wideWeights;
            double sum = 0.0;
            double weights = 0.0;
            // At the ends of the track the window is cut short; dividing by the weights actually
            // added keeps the mean from sinking there.
            for (int32_t k = std::max(0, i - w); k <= std::min(count - 1, i + w); ++k) {
                const double weight = triangleWeights[static_cast<size_t>(std::abs(k - i))];
                sum += weight * before[k];
                weights += weight;
            }
            fundamentals[i] = weights > 0.0 ? static_cast<float>(sum / weights) : before[i];
            // The levels are written only with amplitudes.
            if (!amplitudes) continue;
            double level = 0.0;
            int32_t n = 0;
            // This window lies one frame early: with a span of 10, point 50 takes the plain mean
            // of points 39 to 59.
            for (int32_t k = std::max(0, i - span - 1); k <= std::min(count - 1, i + span - 1); ++k) {
                level += beforeLevels[k];
                ++n;
            }
            levels[i] = n > 0 ? static_cast<float>(level / n) : 0.0f;
        }
        for (int32_t i = 0; i < count; ++i) {
            DLPartialPoint& p = track.points[i];
            if ((p.flags & kPointFinal) != 0) continue;
            p.fundamental = fundamentals[i];
            if (amplitudes) p.layers[0].amplitude[0] = p.layers[0].amplitude[1] = levels[i];
        }
    }
}

// On entry inharmonicitySum is a weighted sum and inharmonicity its weight; on return both hold
// the group's shared value. They must be filled afresh before another call, since a nonzero value
// divided by itself would give 1. Tracks that start before the block's first frame take no part.
void DLShareGroupInharmonicity(DLBlockState* state, bool recompute) {
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    auto shares = [first](const DLPartialTrack& track) {
        return HarmonicTrack(track) && track.startFrame >= first && track.inharmonicitySum >= 0.0f;
    };
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if (!shares(track)) continue;
        double sums = 0.0;
        double weights = 0.0;
        // Starting at t misses nothing: an earlier sharing track of the group would already have
        // settled this one.
        for (uint32_t u = t; u < state->trackCount; ++u) {
            const DLPartialTrack& other = state->tracks[u];
            if (!shares(other) || other.groupId != track.groupId) continue;
            sums += other.inharmonicitySum;
            weights += other.inharmonicity;
        }
        // Sums of 0.006 and 0.002 with weights 3 and 1 give 0.008 / 4 = 0.002. With a total weight
        // of 0 the sum itself is used. A result below the threshold for the group's fundamental
        // becomes 0.
        const float r = static_cast<float>(weights != 0.0 ? sums / weights : sums);
        const float b = r >= DLInharmonicityThreshold(track.groupFundamental) ? r : 0.0f;
        const int32_t groupId = track.groupId;
        for (uint32_t u = t; u < state->trackCount; ++u) {
            DLPartialTrack& other = state->tracks[u];
            if (!shares(other) || other.groupId != groupId) continue;
            other.inharmonicity = b;
            // The negative value marks the track as done, since shares then refuses it; the pass
            // below overwrites the mark.
            other.inharmonicitySum = -1.0f;
        }
    }
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if (!HarmonicTrack(track) || track.startFrame < first) continue;
        track.inharmonicitySum = track.inharmonicity;
        if (!recompute) continue;
        for (uint32_t i = 0; i < track.pointCount; ++i) {
            DLPartialPoint& p = track.points[i];
            if ((p.flags & kPointFinal) != 0) continue;
            // Follows the smoothed fundamental and the shared inharmonicity, so both must be
            // settled before this runs.
            const float f = DLHarmonicFrequency(track.kind, static_cast<float>(track.harmonicNumber), track.inharmonicity,
                                                p.fundamental);
            p.layers[0].frequency[0] = p.layers[0].frequency[1] = f;
        }
    }
}

// The walk in DLMarkOnsets goes hold + 1 points past an onset and measures a rise over the span
// before that point. With 20 frames of hold and 5 of rise this is 26.
uint32_t DLOnsetLookBackFrames() {
    return DLFramesForSeconds(kOnsetHoldSeconds) + 1 + DLFramesForSeconds(kOnsetRiseSeconds);
}

void DLMarkOnsets(DLBlockState* state) {
    const int32_t a = static_cast<int32_t>(DLFramesForSeconds(kOnsetRiseSeconds));
    const int32_t hold = static_cast<int32_t>(DLFramesForSeconds(kOnsetHoldSeconds));
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if (!HarmonicTrack(track)) continue;
        const int32_t count = track.pointCount;
        for (int32_t i = 0; i < count; ++i) track.points[i].flags &= static_cast<uint8_t>(~kPointOnset);
        if (count == 0) continue;
        // The first point of a track is an onset whatever its level, so the search begins only
        // after its hold.
        track.points[0].flags |= kPointOnset;
        int32_t i = hold + 1;
        while (i < count) {
            const float level = DLLayerAmplitude(&track.points[i], 0);
            float lowest = level;
            for (int32_t k = std::max(0, i - a); k <= i; ++k) lowest = std::min(lowest, DLLayerAmplitude(&track.points[k], 0));
            if (!(level > kOnsetRise * lowest)) {
                ++i;
                continue;
            }
            while (i + 1 < count && DLLayerAmplitude(&track.points[i + 1], 0) > DLLayerAmplitude(&track.points[i], 0)) ++i;
            // The climb above has carried i to the top of the rise, so the mark falls on the local
            // peak and not where the rise was first noticed.
            track.points[i].flags |= kPointOnset;
            // With a hold of 20 frames, an onset at point 30 makes 51 the next point tested.
            i += hold + 1;
        }
    }
}

void DLClipTracks(DLBlockState* state) {
    // The look-ahead's last frame stays the next block's to measure: nothing after it is fitted or taken
    // out of the signal here, and a steady tone's point there came out with a second layer 15 dB under its
    // harmonic, which the next block then kept (the note broke there).
    const int32_t end = state->endFrame + static_cast<int32_t>(DLLookaheadFrames) - 1;
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if (!HarmonicTrack(track)) continue;
        // With end at 107, a track starting at frame 90 keeps 17 points, frames 90 to 106. One
        // that starts at end or later keeps none, but its record stays in use.
        const int32_t keep = std::max(0, end - track.startFrame);
        if (track.pointCount > keep) track.pointCount = static_cast<uint16_t>(keep);
        for (int32_t i = std::max(0, first - track.startFrame); i < track.pointCount; ++i) {
            // The writes of DLSmoothTracks, DLShareGroupInharmonicity and DLLinkPartials to
            // frequencies and levels skip final points, so a later pass over the track leaves
            // these values alone there.
            track.points[i].flags |= kPointFinal;
            track.points[i].pan = 0;
        }
    }
}

void DLRemoveBackgroundLevels(DLBlockState* state) {
    const bool stereo = state->run.channelGroups >= 3;
    const bool voice = state->run.modeVoice != 0;
    const uint32_t mask = voice ? 255 : 253;
    const uint32_t flags = voice ? 64 : 0;
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if (!HarmonicTrack(track)) continue;
        // The mean frequency counts each point by its level and takes in the points before the
        // block's first frame: levels of 100 at 400 and 300 at 600 give 550. A track with no level
        // has a mean of 0 and still goes on to the subtraction.
        double weighted = 0.0;
        double weights = 0.0;
        for (uint32_t i = 0; i < track.pointCount; ++i) {
            const float a = DLLayerAmplitude(&track.points[i], 0);
            weighted += a * track.points[i].layers[0].frequency[0];
            weights += a;
        }
        const double mean = weights > 0.0 ? weighted / weights : 0.0;
        if (!voice && mean > 500.0) continue;
        for (int32_t i = std::max(0, first - track.startFrame); i < track.pointCount; ++i) {
            DLPartialPoint& p = track.points[i];
            const int32_t frame = track.startFrame + i;
            // Only layers in use are touched, so a point with activeLayers at 0 keeps its levels.
            for (uint32_t u = 0; u < 3 && u < p.activeLayers; ++u) {
                DLPartialLayer& layer = p.layers[u];
                for (uint32_t c = 0; c < (stereo ? 2u : 1u); ++c) {
                    const uint32_t side = stereo ? c + 1 : 0;
                    const float b = DLBandEnergyNear(state, frame, side, mask, flags, layer.frequency[c]);
                    if (b == 0.0f) continue;
                    layer.amplitude[c] = std::max(0.0f, DLSubtractAmplitude(layer.amplitude[c], b));
                }
                // Runs even when no background was found, so both channels of a non-stereo layer
                // end up equal.
                if (!stereo) layer.amplitude[1] = layer.amplitude[0];
            }
        }
    }
}

// Smoothing comes first because the inharmonicity step derives layer 0 frequencies from the
// smoothed fundamentals; strengths, second layers and onsets are then taken from those results.
// Clipping follows the re-estimation, and background removal comes last, on the points that are
// left.
void DLLinkPartials(DLBlockState* state) {
    DLSmoothTracks(state, true);
    DLShareGroupInharmonicity(state, true);
    // Without frame lists the tracks keep their smoothing and shared inharmonicity, and none of
    // the later steps run.
    if (!DLBuildFrameLists(state, false)) return;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.kind != 1 || track.points == nullptr) continue;
        for (uint32_t i = 0; i < track.pointCount; ++i) {
            DLPartialPoint& point = track.points[i];
            // Set for final points too, as are the cleared marks below; the reset of the second
            // layer is for the other points only.
            point.strength = DLPointStrengthFloor(track.harmonicNumber, DLLayerAmplitude(&point, 0));
            point.flags &= static_cast<uint8_t>(~(kPointReestimated | kPointConsumed));
            point.layer1Flags &= static_cast<uint8_t>(~1u);
            if ((point.flags & kPointFinal) != 0) continue;
            DLPartialLayer& second = point.layers[1];
            second.phase[0] = second.phase[1] = 0.0f;
            second.amplitude[0] = second.amplitude[1] = 0.0f;
            second.frequency[0] = second.frequency[1] = point.layers[0].frequency[0];
            point.activeLayers = 0;
        }
    }
    DLMarkOnsets(state);
    DLReestimateLayers(state);
    DLClipTracks(state);
    DLRemoveBackgroundLevels(state);
}
