// A fep's notes come from the settings of its own run: a sung line (legato steps and short pitch
// blips between them) is fepped once undisturbed and once while another mode (one voice, which keeps
// much shorter partials and pitch changes) is published to the mode views as its first block is
// analysed. The note passes after the analysis read the run's record, so both feps must give the same
// notes, bit for bit. And while a fep runs, setting the unpitched buffer up (the editor's transfer
// into it) is refused: it would rewrite the window table, frequency range and channel slots the fep's
// workers read. A run analyses the frequency range its own record holds: a range an earlier 16 kHz run
// left in the process-wide views must not reach a later fep of a high tone. Every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "document/notes/note_data.h"
#include "document/tracks/unpitched_buffer.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "platform/task.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

constexpr uint32_t kLineRate = 44100;
constexpr double kLineSeconds = 3.0;

// The line's pitch at time t: steps without a new attack, each with a blip of 30 to 40 ms (longer than
// the one-voice mode's shortest piece, shorter than the general mode's).
double LinePitch(double t) {
    struct Step {
        double from;
        double hz;
    };
    static const Step kSteps[] = {{0.0, 220.0},  {0.80, 262.0}, {0.84, 220.0}, {1.40, 247.0},
                                  {2.00, 294.0}, {2.03, 247.0}, {2.40, 196.0}};
    double hz = kSteps[0].hz;
    for (const Step& s : kSteps) {
        if (t >= s.from) hz = s.hz;
    }
    return hz;
}

// The line's samples, phase continuous across the steps: six harmonics, sung from 0.2 to 2.8 s.
const std::vector<int16_t>& LineSamples() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> out(static_cast<size_t>(kLineSeconds * kLineRate), 0);
        double phase = 0.0;
        for (size_t n = 0; n < out.size(); ++n) {
            const double t = static_cast<double>(n) / kLineRate;
            phase += 2.0 * M_PI * LinePitch(t) / kLineRate;
            if (t < 0.2 || t >= 2.8) continue;
            const double envelope = std::min({1.0, (t - 0.2) / 0.01, (2.8 - t) / 0.02});
            double x = 0.0;
            for (int h = 1; h <= 6; ++h) x += envelope * 6000.0 / h * std::sin(h * phase);
            out[n] = static_cast<int16_t>(std::lround(std::clamp(x, -32768.0, 32767.0)));
        }
        return out;
    }();
    return samples;
}

int32_t LineSample(uint32_t frame, uint32_t) { return LineSamples()[frame]; }

struct RecordedNote {
    float start;
    float end;
    uint16_t layer;
    bool percussion;
    float frequency;
    bool operator==(const RecordedNote& o) const {
        return std::tie(start, end, layer, percussion, frequency) ==
               std::tie(o.start, o.end, o.layer, o.percussion, o.frequency);
    }
};

std::vector<RecordedNote> RecordedNotesOf(int32_t track) {
    std::vector<RecordedNote> found;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.part.body == nullptr) continue;
        found.push_back({note.start, note.end, note.part.body->layerBlock[0].layerId,
                         NoteDataIsPercussion(note.part.body), note.part.frequency});
    }
    std::sort(found.begin(), found.end(), [](const RecordedNote& a, const RecordedNote& b) {
        return std::tie(a.start, a.frequency, a.end, a.layer, a.percussion) <
               std::tie(b.start, b.frequency, b.end, b.layer, b.percussion);
    });
    return found;
}

// The standard analysis of each block; the first block analysed then publishes the one-voice mode.
// Every block counts whether its worker analysed it with other voices than the run's eight.
std::atomic<bool> oneVoicePublished{false};
std::atomic<int> blocksAnalysed{0};
std::atomic<int> blocksOffTheRecord{0};
void AnalyseThenPublishOneVoice(DLBlockState* state) {
    kStandardBlockWork.analyse(state);
    ++blocksAnalysed;
    if (state->run.voices != 8) ++blocksOffTheRecord;
    if (!oneVoicePublished.exchange(true)) DLSetAnalysisMode(1, false);
}

class RunRecordNotes : public FepRunFixture {
protected:
    std::vector<RecordedNote> Fep(const std::u16string& path, bool publishWhileRunning) {
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        EXPECT_GE(fresh, 0) << "no track to fep into";
        if (fresh < 0) return {};
        FepAnalysisMode = 0xFF03;
        oneVoicePublished.store(false);
        blocksAnalysed.store(0);
        blocksOffTheRecord.store(0);
        DLBlockWork = kStandardBlockWork;
        if (publishWhileRunning) DLBlockWork.analyse = AnalyseThenPublishOneVoice;
        EXPECT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the line was not fepped";
        EXPECT_TRUE(WaitUntil(120.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        DrainMainQueue();
        DLBlockWork = kStandardBlockWork;
        return RecordedNotesOf(fresh);
    }
};

}  // namespace

TEST_F(RunRecordNotes, AModePublishedWhileAFepRunsLeavesItsNotesAsTheyWere) {
    TestWaveFormat layout;
    layout.rate = kLineRate;
    layout.frames = static_cast<uint32_t>(kLineSeconds * kLineRate);
    const std::u16string path = WriteTestWave("run_record_line.wav", layout, LineSample);

    const std::vector<RecordedNote> undisturbed = Fep(path, false);
    ASSERT_GE(undisturbed.size(), 3u) << "the line gave too few notes to compare";
    const std::vector<RecordedNote> disturbed = Fep(path, true);
    ASSERT_TRUE(oneVoicePublished.load()) << "nothing was published while the fep ran";
    EXPECT_EQ(polyphony, 1) << "the views do not hold the mode published during the fep";
    EXPECT_GT(blocksAnalysed.load(), 1) << "no block was analysed after the mode was published";
    EXPECT_EQ(blocksOffTheRecord.load(), 0) << "a worker analysed a block with the published mode's voices";

    ASSERT_EQ(disturbed.size(), undisturbed.size()) << "the published mode changed the number of notes";
    for (size_t i = 0; i < undisturbed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i << " of the undisturbed fep, at " << undisturbed[i].start
                                        << " s, " << undisturbed[i].frequency << " Hz");
        EXPECT_TRUE(disturbed[i] == undisturbed[i]) << "the published mode changed the note";
    }
}

namespace {

// The first block analysed waits (bounded) until the test has tried the unpitched set-up.
std::atomic<bool> lineBlockHeld{false};
std::atomic<bool> lineBlockReleased{false};
void HoldFirstLineBlock(DLBlockState* state) {
    if (!lineBlockHeld.exchange(true)) {
        for (int i = 0; i < 1000 && !lineBlockReleased.load(); ++i) SleepMs(10);
    }
    kStandardBlockWork.analyse(state);
}

}  // namespace

TEST_F(RunRecordNotes, TheUnpitchedSetUpChangesNothingAFepsWorkersReadWhileItRuns) {
    TestWaveFormat layout;
    layout.rate = kLineRate;
    layout.frames = static_cast<uint32_t>(kLineSeconds * kLineRate);
    const std::u16string path = WriteTestWave("run_record_line.wav", layout, LineSample);
    const std::vector<RecordedNote> undisturbed = Fep(path, false);
    ASSERT_GE(undisturbed.size(), 3u) << "the line gave too few notes to compare";

    const int32_t fresh = AddTrack(FixtureTrack{}, true);
    ASSERT_GE(fresh, 0);
    FepAnalysisMode = 0xFF03;
    lineBlockHeld.store(false);
    lineBlockReleased.store(false);
    DLBlockWork.analyse = HoldFirstLineBlock;
    ASSERT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the line was not fepped";
    const bool held = WaitUntil(30.0, [] { return lineBlockHeld.load(); });
    // What the fep's workers read: the run's window table, frequency range and channel slots.
    const float* window = DLAnalysisWindowTable;
    const float lowest = DLLowestFrequency;
    const uint32_t slots = AnalysisChannelSlots;
    // The editor's transfer into the unpitched buffer sets the buffer up on the current track.
    const int32_t setUp = UnpitchedBufferSetup(false, 0.5, 1.0);
    const bool windowKept = DLAnalysisWindowTable == window;
    const float lowestAfter = DLLowestFrequency;
    const uint32_t slotsAfter = AnalysisChannelSlots;
    lineBlockReleased.store(true);
    ASSERT_TRUE(WaitUntil(120.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
    DrainMainQueue();
    DLBlockWork = kStandardBlockWork;

    ASSERT_TRUE(held) << "no block of the fep was analysed";
    EXPECT_EQ(setUp, 0) << "the unpitched buffer was set up while a fep ran";
    EXPECT_TRUE(windowKept) << "the set-up replaced the window table the fep's workers read";
    EXPECT_EQ(lowestAfter, lowest) << "the set-up changed the frequency range the fep's workers read";
    EXPECT_EQ(slotsAfter, slots) << "the set-up changed the channel slots the fep's workers read";
    const std::vector<RecordedNote> notes = RecordedNotesOf(fresh);
    EXPECT_EQ(notes.size(), undisturbed.size()) << "the refused set-up changed the fep's notes";
    EXPECT_TRUE(notes == undisturbed) << "the refused set-up changed the fep's notes";
}

namespace {

constexpr uint32_t kLowRate = 16000;
constexpr double kToneSeconds = 1.5;
constexpr double kHighToneHz = 3136.0;

// A held G7 from 0.2 to 1.3 s: four harmonics, two of them above 8 kHz.
int32_t HighToneSample(uint32_t frame, uint32_t) {
    const double t = static_cast<double>(frame) / kLineRate;
    if (t < 0.2 || t >= 1.3) return 0;
    const double envelope = std::min({1.0, (t - 0.2) / 0.01, (1.3 - t) / 0.02});
    double x = 0.0;
    for (int h = 1; h <= 4; ++h) x += envelope * 6000.0 / h * std::sin(2.0 * M_PI * h * kHighToneHz * t);
    return static_cast<int32_t>(std::lround(x));
}

// A held A3 at 16 kHz, whose run analyses up to 8 kHz.
int32_t LowRateSample(uint32_t frame, uint32_t) {
    const double t = static_cast<double>(frame) / kLowRate;
    if (t < 0.2 || t >= 1.3) return 0;
    const double envelope = std::min({1.0, (t - 0.2) / 0.01, (1.3 - t) / 0.02});
    return static_cast<int32_t>(std::lround(envelope * 8000.0 * std::sin(2.0 * M_PI * 220.0 * t)));
}

}  // namespace

TEST_F(RunRecordNotes, ARangeAnEarlierRunLeftInTheViewsDoesNotReachALaterFep) {
    TestWaveFormat high;
    high.rate = kLineRate;
    high.frames = static_cast<uint32_t>(kToneSeconds * kLineRate);
    const std::u16string highPath = WriteTestWave("run_record_high_tone.wav", high, HighToneSample);
    TestWaveFormat low;
    low.rate = kLowRate;
    low.frames = static_cast<uint32_t>(kToneSeconds * kLowRate);
    const std::u16string lowPath = WriteTestWave("run_record_low_rate.wav", low, LowRateSample);
    const float savedLowest = DLLowestFrequency;
    const float savedHighest = DLHighestFrequency;

    const std::vector<RecordedNote> first = Fep(highPath, false);
    EXPECT_FLOAT_EQ(DLWorkerRun.highestFrequency, 22050.0f) << "a 44100 Hz run analyses up to 22050 Hz";
    const auto isHighTone = [](const RecordedNote& n) { return std::fabs(n.frequency - kHighToneHz) < 30.0f; };
    ASSERT_TRUE(std::any_of(first.begin(), first.end(), isHighTone)) << "the high tone was not found at all";

    // The 16 kHz fep analyses up to 8 kHz, and its track, made current, gives the views that range.
    ASSERT_FALSE(Fep(lowPath, false).empty()) << "the 16 kHz recording gave no notes";
    EXPECT_FLOAT_EQ(DLWorkerRun.highestFrequency, 8000.0f) << "a 16000 Hz run analyses up to 8000 Hz";
    DLTrackSetFrequencyRange(DLCurrentTrack, 0);
    ASSERT_FLOAT_EQ(DLHighestFrequency, 8000.0f) << "the views did not take the 16 kHz track's range";

    const std::vector<RecordedNote> again = Fep(highPath, false);
    DLLowestFrequency = savedLowest;
    DLHighestFrequency = savedHighest;
    EXPECT_FLOAT_EQ(DLWorkerRun.highestFrequency, 22050.0f) << "the later run took the range left in the views";
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), isHighTone)) << "the later fep lost the high tone";
    ASSERT_EQ(again.size(), first.size()) << "the range left in the views changed the number of notes";
    EXPECT_TRUE(again == first) << "the range left in the views changed the notes";
}
