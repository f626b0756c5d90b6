// Peak lists rebuilt from harmonic tracks: every frame lists the layer-0 partials of the harmonic
// tracks that sound there (level above 10, harmonic below 24, active layers, a frequency), strongest
// first, and a partial within 6.5 Hz of a stronger one is merged into it.
#include <gtest/gtest.h>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"
#include "engine/analysis/partial_match_score.h"
#include "engine/analysis/peaks_from_tracks.h"
#include "listed_tracks_fixture.h"

namespace {

TEST(PeaksFromTracks, MergesPartialsCloserThan6Point5Hz) {
    struct Row {
        const char* name;
        float second;  // Hz of the weaker partial beside one at 440 Hz
        uint32_t peaks;
    };
    const Row rows[] = {{"5 Hz apart: merged", 445.0f, 1}, {"7 Hz apart: kept", 447.0f, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListedTracks block(3);
        block.Add(1, 2, 220.0f, 440.0f, 2000.0f, 0, 3);
        block.Add(2, 1, row.second, row.second, 1000.0f, 0, 3);
        DLPeaksFromTracks(block.state());
        for (uint32_t f = 0; f < 3; ++f) {
            ASSERT_EQ(block.PeakCount(f), row.peaks) << "frame " << f << " holds the wrong number of peaks";
            const DLSpectralPeak& first = block.Peaks(f)[0];
            EXPECT_FLOAT_EQ(first.frequency, 440.0f) << "the stronger partial does not lead the list";
            EXPECT_FLOAT_EQ(first.pitch, static_cast<float>(DLFrequencyToPitch(440.0, 440.0))) << "the pitch is off";
            EXPECT_FLOAT_EQ(first.score, 1.0f) << "a peak from a track has the wrong bin frequency";
            const float secondPitch = static_cast<float>(DLFrequencyToPitch(row.second, 440.0));
            const float score = DLPartialMatchScore(block.state()->run, first.pitch, secondPitch, 440.0f, row.second);
            const float merged = DLCompressAmplitude(DLExpandAmplitude(2000.0f) + DLExpandAmplitude(score * 1000.0f));
            EXPECT_FLOAT_EQ(first.level, row.peaks == 1 ? merged : 2000.0f) << "the stronger peak's level is off";
            if (row.peaks == 2) {
                EXPECT_FLOAT_EQ(block.Peaks(f)[1].frequency, row.second) << "the weaker peak moved";
            }
        }
    }
}

TEST(PeaksFromTracks, TakesOnlySoundingLowHarmonicsOfHarmonicTracks) {
    ListedTracks block(4);
    block.Add(1, 1, 200.0f, 200.0f, 900.0f, 0, 4);      // listed from frame 0
    block.Add(2, 24, 20.0f, 480.0f, 800.0f, 0, 4);      // harmonic 24: left out
    block.Add(3, 1, 600.0f, 600.0f, 10.0f, 0, 4);       // level 10: left out
    block.Add(4, 1, 800.0f, 800.0f, 700.0f, 0, 4, 16);  // not harmonic: left out
    const uint32_t quiet = block.Add(5, 1, 1000.0f, 1000.0f, 600.0f, 0, 4);
    block.Point(quiet, 1).activeLayers = 0;            // no active layer at frame 1
    block.Add(6, 1, 1200.0f, 1200.0f, 1500.0f, 2, 2);  // from frame 2
    block.state()->peakCounts[3] = 99;                 // the old list is replaced
    DLPeaksFromTracks(block.state());
    const struct {
        uint32_t frame;
        std::vector<float> frequencies;  // strongest first
    } rows[] = {
        {0, {200.0f, 1000.0f}}, {1, {200.0f}}, {2, {1200.0f, 200.0f, 1000.0f}}, {3, {1200.0f, 200.0f, 1000.0f}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame);
        ASSERT_EQ(block.PeakCount(row.frame), row.frequencies.size()) << "the frame lists the wrong partials";
        for (size_t i = 0; i < row.frequencies.size(); ++i) {
            EXPECT_FLOAT_EQ(block.Peaks(row.frame)[i].frequency, row.frequencies[i])
                << "peak " << i << " is out of place";
        }
    }
}

}  // namespace
