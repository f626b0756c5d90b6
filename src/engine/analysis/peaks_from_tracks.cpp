// Peak lists from harmonic tracks (see peaks_from_tracks.h).
#include "engine/analysis/peaks_from_tracks.h"

#include <cmath>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/partial_match_score.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/peak_cleanup.h"

namespace {

// Fills one frame's list from the tracks; returns the count.
uint32_t CollectPeaks(const DLBlockState* state, int64_t frame, DLSpectralPeak* row) {
    uint32_t count = 0;
    // The cap works in table order, before the sort by level: once kMaxFramePeaks partials are
    // taken, tracks further down the table are left out however loud they are.
    for (uint32_t t = 0; t < state->trackCount && count < kMaxFramePeaks; ++t) {
        const DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.kind != 1 || track.points == nullptr) continue;
        if (track.harmonicNumber >= kTrackPeakHarmonicLimit) continue;
        // Point i of a track belongs to frame startFrame + i: a track with startFrame 100 and 5
        // points covers frames 100 to 104, and frame 99 gives index -1 and is skipped.
        const int64_t index = frame - track.startFrame;
        if (index < 0 || index >= track.pointCount) continue;
        const DLPartialPoint* point = &track.points[index];
        const float frequency = point->layers[0].frequency[0];
        const float level = DLLayerAmplitude(point, 0);
        // The comparisons are written negated so that a NaN frequency or level is rejected too.
        if (point->activeLayers == 0 || !(frequency > 0.0f) || !(level > kTrackPeakFloor)) continue;
        DLSpectralPeak& peak = row[count++];
        peak = DLSpectralPeak{};
        peak.frequency = frequency;
        peak.pitch = DLFrequencyToPitchF(frequency);
        peak.score = 1.0f;
        peak.level = level;
        peak.pan = DLLayerPan(point, 0);
    }
    return count;
}

}  // namespace

void DLPeaksFromTracks(DLBlockState* state) {
    if (state->peaks == nullptr || state->peakCounts == nullptr || state->tracks == nullptr) return;
    for (uint32_t r = 0; r < state->tableFrames; ++r) {
        DLSpectralPeak* row = state->peaks + static_cast<size_t>(r) * kMaxFramePeaks;
        uint32_t n = CollectPeaks(state, static_cast<int64_t>(state->firstFrame) + r, row);
        DLOrderPeaksByLevel(row, n);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t j = i + 1;
            while (j < n) {
                // Row i keeps its frequency through every merge, so its reach does not drift. With
                // 440 Hz strongest, then 445 and 450, the 445 is merged but the 450, 10 Hz away,
                // stays a peak.
                if (!(std::fabs(row[i].frequency - row[j].frequency) < kTrackPeakMergeHz)) {
                    ++j;
                    continue;
                }
                const float score = DLPartialMatchScore(state->run, row[i].pitch, row[j].pitch, row[i].frequency, row[j].frequency);
                // Levels are compressed, so they are expanded before being added; the score scales
                // the other level while it is still compressed.
                row[i].level =
                    DLCompressAmplitude(DLExpandAmplitude(row[i].level) + DLExpandAmplitude(score * row[j].level));
                // Closing the gap keeps the level order of the rest and puts the next candidate at
                // j, which is why j does not advance after a merge.
                for (uint32_t k = j; k + 1 < n; ++k) row[k] = row[k + 1];
                --n;
            }
        }
        state->peakCounts[r] = static_cast<uint16_t>(n);
    }
}
