// The per-block analysis a worker runs: on the default path (`polyphony` 0) a block publishes its
// empty peak frames, note window and open tracks at once and finds no pitched peaks; on the pitched
// path it finds its peaks and hands the shared frames to its successor, which borrows the last one;
// a block frees its predecessor's hand-over record once stored; a successor's peak stage waits for
// the predecessor's segment history only in a mode that reads it there, and finds the same peaks
// either way; and a block waiting for a predecessor that a stop abandoned gives up when the stop
// comes instead of waiting for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/analysis/block_analysis.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/harmonic_groups.h"
#include "engine/fepping/fepping_state.h"
#include "synthetic_block_fixture.h"

namespace {

// A second worker state for the block after the fixture's block, in the same (capture) road.
class NextBlock {
public:
    explicit NextBlock(const DLBlockState* previous) : state_(std::make_unique<DLBlockState>()) {
        made_ = DLWorkerContextInit(state_.get());
        EXPECT_TRUE(made_) << "a second worker state could not be set up";
        state_->block = previous->block + 1;
        state_->firstBlock = previous->firstBlock;
        state_->section = previous->section;
        state_->fundamentalMin = previous->fundamentalMin;
        state_->fundamentalMax = previous->fundamentalMax;
        state_->choiceFrequencyMax = previous->choiceFrequencyMax;
    }
    ~NextBlock() {
        if (made_) DLWorkerContextFree(state_.get());
    }
    NextBlock(const NextBlock&) = delete;
    NextBlock& operator=(const NextBlock&) = delete;
    DLBlockState* state() { return state_.get(); }

private:
    std::unique_ptr<DLBlockState> state_;
    bool made_ = false;
};

uint32_t PeaksIn(const DLBlockState* state) {
    uint32_t n = 0;
    for (uint32_t row = 0; row < state->tableFrames; ++row) n += state->peakCounts[row];
    return n;
}

TEST(BlockAnalysis, TheDefaultPathPublishesEmptyStagesAtOnceAndFindsNoPeaks) {
    SyntheticBlock block(0, 1);
    ASSERT_EQ(polyphony, 0) << "the run did not take the default path";
    block.Fill({{0, 6000.0f, 220.0}, {0, 3000.0f, 440.0}});
    DLAnalyseBlockFrames(block.state());
    EXPECT_EQ(DLHandoverStage(block.state()), 6u) << "the block did not publish up to its open tracks";
    EXPECT_EQ(PeaksIn(block.state()), 0u) << "the default path found pitched peaks";

    NextBlock next(block.state());
    DLAnalyseBlockFrames(next.state());
    EXPECT_EQ(next.state()->previousPeakCount, 0u) << "an empty peak frame handed over holds peaks";
    EXPECT_EQ(DLHandoverRecordCount(), 2u) << "each block should hold its own record";
    DLBlockStateRelease(next.state());
    EXPECT_EQ(DLHandoverRecordCount(), 1u) << "storing a block did not free its predecessor's record";
    EXPECT_EQ(DLHandoverStage(next.state()), 6u) << "freeing the predecessor touched the block's own record";
    DLBlockStateRelease(nullptr);
    EXPECT_EQ(DLHandoverRecordCount(), 0u) << "the stop left hand-over records behind";
}

TEST(BlockAnalysis, ThePitchedPathFindsPeaksAndLendsTheSharedFramesToTheNextBlock) {
    SyntheticBlock block(4, 1);
    block.Fill({{0, 6000.0f, 220.0}, {0, 3000.0f, 440.0}, {0, 2000.0f, 660.0}});
    DLAnalyseBlockFrames(block.state());
    EXPECT_EQ(DLHandoverStage(block.state()), 6u) << "the pitched path left its successor waiting";
    const int32_t last = block.state()->endFrame - 1;
    const std::vector<DLSpectralPeak> lastPeaks = block.Peaks(last);
    ASSERT_FALSE(lastPeaks.empty()) << "the block's last frame holds no peaks";
    EXPECT_NEAR(lastPeaks[0].frequency, 220.0f, 1.0f) << "the loudest peak is not the 220 Hz fundamental";

    NextBlock next(block.state());
    const double shift = 2.0 * M_PI * 220.0 * DLBlockFrames * block.run().frameSize() / 44100.0;
    float* input = next.state()->bandSignals[0].slots[0];
    for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
        input[n] = static_cast<float>(6000.0 * std::sin(2.0 * M_PI * 220.0 * n / 44100.0 + 0.3 + shift));
    }
    DLAnalyseBlockFrames(next.state());
    // The last frame is handed on as picked and bridged, before the previous block's final clean-up.
    ASSERT_GE(next.state()->previousPeakCount, lastPeaks.size())
        << "the next block did not borrow the previous block's last frame";
    bool fundamental = false;
    for (uint32_t i = 0; i < next.state()->previousPeakCount; ++i) {
        fundamental = fundamental || next.state()->previousPeaks[i].frequency == lastPeaks[0].frequency;
    }
    EXPECT_TRUE(fundamental) << "the borrowed frame is not the previous block's last one";
    uint32_t count = 0;
    const DLSpectralPeak* first = DLFramePeaks(next.state(), static_cast<int32_t>(next.state()->firstFrame), &count);
    ASSERT_GT(count, 0u) << "the next block's first frame holds no peaks";
    EXPECT_NEAR(first[0].frequency, 220.0f, 1.0f) << "the next block's first frame lost the fundamental";
    DLBlockStateRelease(nullptr);
}

// A block's peaks, frame by frame: frequency and level of each.
std::vector<std::vector<std::pair<float, float>>> PeakLists(DLBlockState* state) {
    std::vector<std::vector<std::pair<float, float>>> lists(state->tableFrames);
    for (uint32_t row = 0; row < state->tableFrames; ++row) {
        const DLSpectralPeak* peaks = state->peaks + static_cast<size_t>(row) * kMaxFramePeaks;
        for (uint32_t i = 0; i < state->peakCounts[row]; ++i) lists[row].emplace_back(peaks[i].frequency, peaks[i].level);
    }
    return lists;
}

// Readies a block and its successor to run again: tables reset, hand-over bound and created.
void StartPair(DLBlockState* block, DLBlockState* next) {
    DLBlockTablesReset(block);
    DLBlockTablesReset(next);
    DLBindBlockHandover(block);
    DLBindBlockHandover(next);
    DLHandoverCreate(block);
    DLHandoverCreate(next);
}

TEST(BlockAnalysis, ASuccessorsPeaksWaitForTheSegmentHistoryOnlyWhereTheyReadIt) {
    // A mode without a frequency range reads nothing of the predecessor's segment history in its peak
    // stage, so its successor's spectra and peaks run once the seam peaks are published; a voice mode
    // reads the history there (band energies) and waits for it.
    struct Row {
        const char* name;
        uint16_t mode;
        bool waits;
    };
    const Row kRows[] = {{"four voices", 4, false}, {"instrument", 65283, false}, {"voice pair", kModeVoicePair, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SyntheticBlock block(row.mode, 1);
        block.Fill({{0, 6000.0f, 220.0}, {0, 3000.0f, 440.0}, {0, 2000.0f, 660.0}});
        NextBlock next(block.state());
        const double shift = 2.0 * M_PI * 220.0 * DLBlockFrames * block.run().frameSize() / 44100.0;
        float* input = next.state()->bandSignals[0].slots[0];
        for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
            input[n] = static_cast<float>(6000.0 * std::sin(2.0 * M_PI * 220.0 * n / 44100.0 + 0.3 + shift));
        }
        DLSplitIntoBands(next.state());

        // The predecessor runs its peak stage, then (when published first) its segmentation's history;
        // the successor's peak stage runs on its own thread.
        auto successorPeaks = [&](bool historyFirst, bool* waited) {
            StartPair(block.state(), next.state());
            DLFindBlockPeaks(block.state());
            const int32_t first = static_cast<int32_t>(block.state()->firstFrame);
            if (historyFirst) DLHandoverPutSegmentHistory(block.state(), first, nullptr, 0);
            auto peaks = std::async(std::launch::async, [&next] { DLFindBlockPeaks(next.state()); });
            // Only a wait that is expected is timed short; a stage that should not wait has long.
            const auto patience = std::chrono::milliseconds(!historyFirst && row.waits ? 200 : 10000);
            *waited = peaks.wait_for(patience) != std::future_status::ready;
            if (!historyFirst) DLHandoverPutSegmentHistory(block.state(), first, nullptr, 0);
            if (peaks.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ADD_FAILURE() << "the successor's peak stage never ended";
                FeppingStopRequested.store(1);
                peaks.wait();
                FeppingStopRequested.store(0);
            }
            auto lists = PeakLists(next.state());
            DLHandoverFree(nullptr);
            return lists;
        };
        bool waited = false;
        const auto afterHistory = successorPeaks(true, &waited);
        EXPECT_FALSE(waited) << "the successor waited with everything it reads published";
        const auto beforeHistory = successorPeaks(false, &waited);
        EXPECT_EQ(waited, row.waits) << (row.waits ? "the successor did not wait for the history it reads"
                                                   : "the successor waited for a history it does not read");
        EXPECT_EQ(beforeHistory, afterHistory) << "the successor's peaks depend on when the history came";
        size_t found = 0;
        for (const auto& frame : afterHistory) found += frame.size();
        EXPECT_GT(found, 0u) << "the successor found no peaks: nothing was compared";
    }
}

// A block's open note tracks after grouping: start, length, harmonic, kind and each point's first
// frequency and amplitude (the note ids come from a run-wide counter and are left out).
std::vector<std::vector<float>> GroupedTracks(const DLBlockState* state) {
    std::vector<std::vector<float>> tracks;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0) continue;
        std::vector<float> row{static_cast<float>(track.startFrame), static_cast<float>(track.pointCount),
                               static_cast<float>(track.harmonicNumber), static_cast<float>(track.kind)};
        for (uint32_t i = 0; i < track.pointCount; ++i) {
            row.push_back(track.points[i].layers[0].frequency[0]);
            row.push_back(track.points[i].layers[0].amplitude[0]);
        }
        tracks.push_back(std::move(row));
    }
    return tracks;
}

TEST(BlockAnalysis, ASuccessorSelectsAheadOfThePredecessorsOpenTracksAndGroupsTheSame) {
    // With the predecessor's note window out but its open tracks not yet, the successor selects every
    // frame's fundamentals and hands its own note window on before attaching; its groups and tracks are
    // the ones it builds when the tracks were there from the start.
    struct Row {
        const char* name;
        uint16_t mode;
    };
    const Row kRows[] = {{"four voices", 4}, {"instrument", 65283}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SyntheticBlock block(row.mode, 1);
        block.Fill({{0, 6000.0f, 220.0}, {0, 3000.0f, 440.0}, {0, 2000.0f, 660.0}, {0, 2500.0f, 311.0}});
        NextBlock next(block.state());
        const double shift = 2.0 * M_PI * DLBlockFrames * block.run().frameSize() / 44100.0;
        float* input = next.state()->bandSignals[0].slots[0];
        for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
            const double t = 2.0 * M_PI * n / 44100.0;
            input[n] = static_cast<float>(6000.0 * std::sin(220.0 * t + 0.3 + 220.0 * shift) +
                                          3000.0 * std::sin(440.0 * t + 0.3 + 440.0 * shift) +
                                          2500.0 * std::sin(311.0 * t + 0.3 + 311.0 * shift));
        }
        DLSplitIntoBands(next.state());

        struct Grouped {
            std::vector<uint16_t> counts;
            std::vector<std::vector<float>> tracks;
        };
        auto successorGroups = [&](bool tracksFirst, bool* windowBeforeTracks) {
            StartPair(block.state(), next.state());
            DLFindBlockPeaks(block.state());
            DLBuildHarmonicGroups(block.state(), true);
            if (tracksFirst) {
                DLBindBlockHandover(block.state());
                DLHandoverPutOpenTracks(block.state());
            }
            DLFindBlockPeaks(next.state());
            auto groups = std::async(std::launch::async, [&next] { DLBuildHarmonicGroups(next.state(), true); });
            *windowBeforeTracks = false;
            if (!tracksFirst) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (DLHandoverStage(next.state()) < 4 && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                *windowBeforeTracks = DLHandoverStage(next.state()) >= 4;
                DLBindBlockHandover(block.state());
                DLHandoverPutOpenTracks(block.state());
            }
            if (groups.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ADD_FAILURE() << "the successor's groups never ended";
                FeppingStopRequested.store(1);
                groups.wait();
                FeppingStopRequested.store(0);
            }
            Grouped out;
            out.counts.assign(next.state()->groupCounts, next.state()->groupCounts + next.state()->tableFrames);
            out.tracks = GroupedTracks(next.state());
            DLHandoverFree(nullptr);
            return out;
        };
        bool early = false;
        const Grouped withTracks = successorGroups(true, &early);
        const Grouped ahead = successorGroups(false, &early);
        EXPECT_TRUE(early) << "the successor did not hand on its note window before the open tracks came";
        EXPECT_EQ(ahead.counts, withTracks.counts) << "the frames' groups depend on when the open tracks came";
        EXPECT_EQ(ahead.tracks, withTracks.tracks) << "the tracks depend on when the open tracks came";
        size_t groups = 0;
        for (const uint16_t c : withTracks.counts) groups += c;
        EXPECT_GT(groups, 0u) << "the successor found no groups: nothing was compared";
        EXPECT_FALSE(withTracks.tracks.empty()) << "the successor built no tracks: nothing was compared";
    }
}

TEST(BlockAnalysis, AWaitForAnAbandonedPredecessorEndsWithTheStop) {
    FeppingStopRequested.store(0);
    DLBlockState waiting{};
    waiting.firstFrame = 32;
    waiting.endFrame = 64;
    std::vector<DLSpectralPeak> peaks(8 * kMaxFramePeaks);
    std::vector<uint16_t> counts(8, 0);
    DLHandoverWorkerFields fields{};
    fields.blockIndex = 5;
    fields.sectionFirstBlock = 0;
    fields.sectionKey = 77;
    fields.peaks = peaks.data();
    fields.peakCounts = counts.data();
    DLHandoverBindWorker(&waiting, fields);

    auto taken = std::async(std::launch::async, [&waiting] {
        DLSpectralPeak* borrowed = nullptr;
        uint32_t count = 0;
        return DLHandoverGetPeakFrames(&waiting, &borrowed, &count);
    });
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the block stopped waiting for its predecessor without a stop";
    FeppingStopRequested.store(1);
    const bool ended = taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    FeppingStopRequested.store(0);
    if (!ended) {
        // Release the waiting thread so the test ends: the predecessor appears after all.
        DLBlockState previous{};
        previous.firstFrame = 32;
        DLHandoverWorkerFields before = fields;
        before.blockIndex = 4;
        DLHandoverBindWorker(&previous, before);
        DLHandoverCreate(&previous);
        DLHandoverPutPeakFrames(&previous, 32, 32);
        taken.wait();
        DLHandoverUnbindWorker(&previous);
    }
    EXPECT_TRUE(ended) << "a block kept waiting for a predecessor that a stop abandoned";
    EXPECT_EQ(taken.get(), 32) << "a given-up wait did not answer as a block without predecessor";
    DLHandoverUnbindWorker(&waiting);
    DLHandoverFree(nullptr);
}

}  // namespace
