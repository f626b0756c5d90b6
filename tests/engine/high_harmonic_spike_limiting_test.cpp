// Spikes of high harmonics are limited: a harmonic above 8 at 1250 Hz or more may not rise above the
// highest 3-point mean of its amplitude shortly before or after, so a lone spike is cut while a step
// (a new attack) and low harmonics are kept. Also the harmonic frequency and pitch range of a track.
#include <gtest/gtest.h>

#include <vector>

#include "document/notes/note_body_measurements.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/high_harmonic_spikes.h"
#include "engine/analysis/track_pitch_ranges.h"
#include "listed_tracks_fixture.h"

namespace {

constexpr uint32_t kPoints = 20;
constexpr uint32_t kSpikeAt = 10;

// A current 44.1 kHz track with 512-sample frames (0.07 s = 6 frames, 0.025 s = 2), put back after.
class CurrentTrackStep {
public:
    CurrentTrackStep() : saved_(DLTracks[0]), savedNum_(DLNumTracks), savedCurrent_(DLCurrentTrack) {
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].frameSize = 512;
        DLTracks[0].sourceFormat.sampleRate = 44100;
        DLTracks[0].timeStep = 512.0 / 44100.0;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
    }
    ~CurrentTrackStep() {
        DLTracks[0] = saved_;
        DLNumTracks = savedNum_;
        DLCurrentTrack = savedCurrent_;
    }
    CurrentTrackStep(const CurrentTrackStep&) = delete;
    CurrentTrackStep& operator=(const CurrentTrackStep&) = delete;

private:
    DLTrack saved_;
    uint32_t savedNum_;
    int32_t savedCurrent_;
};

TEST(HighHarmonicSpikeLimiting, CutsLoneSpikesOfHighHarmonicsOnly) {
    CurrentTrackStep step;
    struct Row {
        const char* name;
        uint8_t harmonic;
        float fundamental;
        bool step;       // the level stays at 1000 from the spike on
        float expected;  // the amplitude at the spike afterwards
    };
    const Row rows[] = {
        {"harmonic 10 of 200 Hz: the spike is cut", 10, 200.0f, false, 100.0f},
        {"harmonic 13 of 100 Hz (longer spans): the spike is cut", 13, 100.0f, false, 100.0f},
        {"a step up is a new attack and kept", 10, 200.0f, true, 1000.0f},
        {"harmonic 8 is left alone", 8, 200.0f, false, 1000.0f},
        {"harmonic 10 below 1250 Hz is left alone", 10, 120.0f, false, 1000.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListedTracks block(kPoints);
        const uint32_t t =
            block.Add(1, row.harmonic, row.fundamental, row.fundamental * row.harmonic, 100.0f, 0, kPoints);
        for (uint32_t i = kSpikeAt; i < (row.step ? kPoints : kSpikeAt + 1); ++i) {
            block.Point(t, i).layers[0].amplitude[0] = 1000.0f;
            block.Point(t, i).layers[0].amplitude[1] = 1000.0f;
        }
        DLLimitHighHarmonicSpikes(block.state(), &block.Track(0), block.state()->trackCount);
        for (uint32_t c = 0; c < 2; ++c) {
            EXPECT_FLOAT_EQ(block.Point(t, kSpikeAt).layers[0].amplitude[c], row.expected)
                << "channel " << c << ": the spike was limited wrongly";
            EXPECT_FLOAT_EQ(block.Point(t, kSpikeAt - 3).layers[0].amplitude[c], 100.0f)
                << "channel " << c << ": a steady point before the spike changed";
        }
    }
}

TEST(TrackPitchRanges, HarmonicFrequencyAndRangeAroundAFrame) {
    CurrentTrackStep step;  // 0.15 s = 13 frames either side
    ListedTracks block(40);
    const uint32_t t = block.Add(1, 3, 200.0f, 600.0f, 500.0f, 0, 40);
    block.Track(t).inharmonicity = 0.001f;
    for (uint32_t i = 0; i < 40; ++i) block.Point(t, i).fundamental = 150.0f + 5.0f * i;
    EXPECT_FLOAT_EQ(DLTrackHarmonicFrequency(&block.Track(t)), 3.0f * 200.0f * (1.0f + 0.001f * 8.0f))
        << "the track's harmonic frequency ignores its inharmonicity or group fundamental";
    DLTrackRange range{};
    ASSERT_TRUE(DLTrackFundamentalPitchRange(20, &block.Track(t), &range)) << "no fundamental range was found";
    EXPECT_FLOAT_EQ(range.frequencyLow, 150.0f + 5.0f * 7) << "the range reaches too far back";
    EXPECT_FLOAT_EQ(range.frequencyHigh, 150.0f + 5.0f * 33) << "the range reaches too far ahead";
    EXPECT_FLOAT_EQ(range.pitchLow, static_cast<float>(DLFrequencyToPitch(range.frequencyLow, 440.0)))
        << "the low pitch does not match the low frequency";
    ASSERT_TRUE(DLTrackPitchRange(20, &block.Track(t), &range)) << "no harmonic range was found";
    EXPECT_FLOAT_EQ(range.frequencyLow, DLTrackPointHarmonicFrequency(&block.Track(t), 185.0f))
        << "the harmonic range is not the harmonic of the lowest fundamental";
}

}  // namespace
