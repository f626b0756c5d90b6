// Each worker analyses by the run record in its own block state: two workers holding different runs
// (voice mode and wide mode) get their own mode's answer from every mode-dependent routine, whatever
// the process-wide mode views say (here a low-mode run and a general run of five voices).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "analysis_run_fixture.h"
#include "document/harmonics/frequency_pitch.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/candidate_choice.h"
#include "engine/analysis/fundamental_search.h"
#include "engine/analysis/harmonic_model_weights.h"
#include "engine/analysis/partial_match_score.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/run_settings.h"
#include "engine/segmentation/segment_frame_ranges.h"

namespace {

// The run record DLSetAnalysisMode makes for a mode code.
DLRunSettings RunFor(uint16_t code) {
    DLSetAnalysisMode(code, false);
    return DLCurrentRun;
}

// A candidate at 440 Hz with a short history, and a note an octave above it of strength 4800 (48
// harmonics of level 100): no lower note, so the threshold is the mode's share of all notes' strength.
float ThresholdWithAHigherNote(const DLBlockState& worker) {
    DLFundamentalCandidate candidate{};
    candidate.frequency = 440.0f;
    candidate.slots[0].pitch = FreqToPitch(440.0f, 440.0f);
    candidate.historyLength = 1;
    DLHarmonicGroup note{};
    note.frequency = 880.0f;
    note.harmonics[0].pitch = FreqToPitch(880.0f, 440.0f);
    for (uint32_t k = 0; k < kRecordHarmonics; ++k) note.harmonics[k].level = 100.0f;
    return DLCandidateThreshold(worker.run, &candidate, &note, 1);
}

float UpperSegmentLimit(const DLBlockState& worker) {
    float low = 0.0f;
    float high = 0.0f;
    DLSegmentFrequencyLimits(worker.run, &low, &high);
    return high;
}

}  // namespace

TEST(WorkerRunRecord, EachWorkerFollowsItsOwnRunWhateverTheViewsSay) {
    AnalysisRun run(44100);  // a current track with a 512-sample step (11.6 ms frames)
    auto voiceWorker = std::make_unique<DLBlockState>();
    auto wideWorker = std::make_unique<DLBlockState>();
    voiceWorker->run = RunFor(kModeVoiceFew);
    wideWorker->run = RunFor(kModeWideFew);

    struct Row {
        const char* name;
        std::function<float(const DLBlockState&)> measure;
        float voice;  // the answer in voice mode
        float wide;   // the answer in wide mode
    };
    const Row rows[] = {
        {"minimum track length at 2000 Hz, frames (0.1 s in voice mode, else 50 ms)",
         [](const DLBlockState& w) { return static_cast<float>(DLMinTrackFrames(w.run, 1, -1, 2000.0f)); }, 9.0f,
         4.0f},
        {"peak threshold weight at 300 Hz (not lowered in voice or wide mode)",
         [](const DLBlockState& w) { return DLFrequencyWeight(w.run, 300.0f); }, 1.0f, 1.0f},
        {"partial match at 160 Hz (above the split outside low mode)",
         [](const DLBlockState& w) { return DLPartialMatchScore(w.run, 1.5f, 1.0f, 160.0f, 170.0f); }, 0.5f, 0.5f},
        {"harmonic match at 160 Hz (above the split outside low mode)",
         [](const DLBlockState& w) { return DLHarmonicMatchScore(w.run, 2.0f, 1.0f, 160.0f, 191.0f, 10.0f); }, 0.9f,
         0.9f},
        {"semitone tolerance at 100 Hz (8.5 Hz floor outside low mode)",
         [](const DLBlockState& w) { return DLSemitoneTolerance(w.run, 1, 100.0f); }, 8.5f, 8.5f},
        {"candidate threshold beside a higher note (5.5 % in voice mode, else 6 %)", ThresholdWithAHigherNote, 264.0f,
         288.0f},
        {"upper limit of the segmentation's band queries (voice mode only)", UpperSegmentLimit, 24000.0f, 0.0f},
    };
    for (const uint16_t views : {kModeLowPair, uint16_t{5}}) {
        SCOPED_TRACE(testing::Message() << "the views hold mode " << views);
        DLSetAnalysisMode(views, false);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_NEAR(row.measure(*voiceWorker), row.voice, 1e-4f) << "the voice-mode worker did not follow its run";
            EXPECT_NEAR(row.measure(*wideWorker), row.wide, 1e-4f) << "the wide-mode worker did not follow its run";
        }
    }
    DLResetRunSettings();
}
