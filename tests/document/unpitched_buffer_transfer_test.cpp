// The unpitched buffer: its frame range and buffers, a sine note rendered into it (taken out of a
// pitched note, kept in a percussion note), notes outside the buffer left alone, the set-up rendering
// the range's percussion notes and stopping on Escape, the span of percussion notes of a range, and a
// class note measured again from the buffer band by band, the selection moved in one undo step, and
// the reverse direction measuring the buffer's sound back into a note and out of the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "document/harmonics/sine_table.h"
#include "document/tracks/unpitched_buffer.h"
#include "document/tracks/unpitched_buffer_hooks.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/buffer_measurements.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/sinusoid_synthesis.h"
#include "document/selection/edit_lock.h"
#include "platform/fixture_key_state.h"
#include "platform/mutex.h"
#include "document/tracks/pan_gains.h"
#include "note_set_fixture.h"
#include "support/scoped_hook.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrameSize = 441;  // 0.01 s frames
constexpr float kSineHz = 500.0f;     // five whole periods a frame: every frame starts at phase 0

void AddSinusoidService(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, float amp, float f,
                        float phase) {
    DLAddSinusoid(buf, pos, bufLen, len, rate, 0, amp, f, phase);
}

// The engine's set-up as the fixtures see it: the fixtures set the engine's window themselves, so the
// set-up only records whether it ran under the edit lock (the engine's set-up takes the section lock,
// which ranks below the edit lock).
struct PrepareRecord {
    int calls = 0;
    int underEditLock = 0;
};
PrepareRecord gPrepared;
bool RecordPrepare() {
    ++gPrepared.calls;
    if (MutexHeldByThisThread(&EditMutex)) ++gPrepared.underEditLock;
    return true;
}

// A current track of 0.01 s frames at 44100 Hz whose notes carry a 500 Hz sine on harmonic 0, with the
// engine's synthesis installed as the buffer's service.
class UnpitchedBufferTest : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        SineTableInit();
        UnpitchedBufferHooks hooks = InstalledHook(SetUnpitchedBufferHooks);
        hooks.addSinusoid = AddSinusoidService;
        hooks.prepareAnalysis = RecordPrepare;
        previous_ = SetUnpitchedBufferHooks(hooks);
        gPrepared = PrepareRecord{};
    }
    void TearDown() override {
        UnpitchedBufferSetup(false, 0.0, 0.0);  // frees the buffers
        SetUnpitchedBufferHooks(previous_);
        AnalysisChannelSlots = 1;
        NoteSetFixture::TearDown();
    }

    void AddTrackWith(const std::vector<FixtureNote>& notes) {
        FixtureTrack table;
        table.notes = notes;
        const int32_t index = AddTrack(table, true);
        ASSERT_GE(index, 0) << "the fixture track could not be added";
        DLTracks[index].frameSize = kFrameSize;
        DLTracks[index].sourceFormat.sampleRate = kRate;
        for (uint32_t i = 0; i < notes.size(); ++i) FillSine(&NoteAt(index, i), 16000);
    }

    // Harmonic 0, layer 0: amplitude a at every frame, 500 Hz, phase 0 in both channels, centred.
    static void FillSine(DLNote* note, uint16_t a) {
        DLNoteData* body = note->part.body;
        const int32_t frames = NoteDataFrameCount(body);
        DLHarmonicData* h = body->harmonics[0];
        for (int32_t t = 0; t < frames; ++t) {
            h->amplitude[t] = a;
            h->phase[t] = 0;
            h->pan[t] = 0;
        }
        for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) h->frequency[t] = kSineHz;
    }

    // The largest sample of a slot's buffer over track frame `frame`.
    static float PeakAtFrame(uint32_t slot, int32_t frame) {
        const float* samples = UnpitchedBuffers[slot].samples;
        float peak = 0.0f;
        const uint32_t from = static_cast<uint32_t>(frame - UnpitchedBufferFirst) * kFrameSize;
        for (uint32_t n = from; n < from + kFrameSize; ++n) peak = std::max(peak, std::fabs(samples[n]));
        return peak;
    }

    static float AmplitudeSum(const DLNote& note) {
        float sum = 0.0f;
        const DLNoteData* body = note.part.body;
        if (body->harmonicCount == 0) return 0.0f;
        for (int32_t t = 0; t < NoteDataFrameCount(body); ++t) sum += body->harmonics[0]->amplitude[t];
        return sum;
    }

private:
    UnpitchedBufferHooks previous_ = {};
};

}  // namespace

TEST_F(UnpitchedBufferTest, SetupCoversTheRangeWithAFrameEachSideAndRendersItsPercussionNotes) {
    // A percussion note inside the range, one after it, and a pitched note inside it.
    AddTrackWith({{.start = 0.1f, .end = 0.2f, .frames = 10, .percussion = true},
                  {.start = 0.15f, .end = 0.25f, .frames = 10},
                  {.start = 0.5f, .end = 0.6f, .frames = 10, .percussion = true}});
    ASSERT_EQ(UnpitchedBufferSetup(false, 0.1, 0.3), 1) << "the set-up failed";
    EXPECT_EQ(UnpitchedRangeFirst, 10) << "range start frame wrong";
    EXPECT_EQ(UnpitchedRangeEnd, 30) << "range end frame wrong";
    EXPECT_EQ(UnpitchedBufferFirst, 9) << "the buffer does not start a frame before the range";
    EXPECT_EQ(UnpitchedBufferEnd, 31) << "the buffer does not end a frame after the range";
    EXPECT_EQ(UnpitchedBufferLength(), 22 * kFrameSize) << "buffer length wrong";
    EXPECT_EQ(AnalysisChannelSlots, 3u) << "the buffer does not work in stereo";
    EXPECT_EQ(UnpitchedBuffers[0].samples, nullptr) << "slot 0 holds a buffer in stereo";

    // The percussion note's sine is in both channels over its frames; the pitched note is not rendered.
    for (uint32_t slot = 1; slot <= 2; ++slot) {
        EXPECT_NEAR(PeakAtFrame(slot, 15), 16000.0f, 200.0f) << "the percussion note was not rendered";
        EXPECT_LT(PeakAtFrame(slot, 25), 1.0f) << "sound where only the pitched note lies";
    }
    EXPECT_GT(AmplitudeSum(NoteAt(0, 0)), 0.0f) << "rendering emptied the percussion note";
    EXPECT_GT(AmplitudeSum(NoteAt(0, 1)), 0.0f) << "the set-up touched the pitched note";
}

TEST_F(UnpitchedBufferTest, APitchedNoteMovesIntoTheBufferAndOneOutsideIsLeftAlone) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20}, {.start = 0.5f, .end = 0.7f, .frames = 20}});
    ASSERT_EQ(UnpitchedBufferSetup(false, 0.1, 0.3), 1) << "the set-up failed";
    const float outsideBefore = AmplitudeSum(NoteAt(0, 1));

    EXPECT_EQ(UnpitchedTransferNote(0, 255), 1);
    for (uint32_t slot = 1; slot <= 2; ++slot) {
        EXPECT_NEAR(PeakAtFrame(slot, 20), 16000.0f, 200.0f) << "the moved sine is not in the buffer";
    }
    EXPECT_EQ(AmplitudeSum(NoteAt(0, 0)), 0.0f) << "the moved note kept its sound";
    EXPECT_EQ(NoteAt(0, 0).part.body->harmonicCount, 0u) << "the moved note kept its emptied harmonics";

    EXPECT_EQ(UnpitchedTransferNote(1, 255), 1);
    EXPECT_EQ(AmplitudeSum(NoteAt(0, 1)), outsideBefore) << "a note outside the buffer was changed";
}

TEST_F(UnpitchedBufferTest, EscapeDuringTheSetupCancelsIt) {
    AddTrackWith({{.start = 0.1f, .end = 0.2f, .frames = 10, .percussion = true}});
    FixtureKeyState keys;
    keys.Hold({53});
    EXPECT_EQ(UnpitchedBufferSetup(false, 0.1, 0.3), 0) << "Escape did not cancel the set-up";
    keys.Hold({});
    EXPECT_EQ(UnpitchedBufferSetup(false, 0.1, 0.3), 1) << "the set-up failed without Escape";
}

TEST_F(UnpitchedBufferTest, PercussionRangeSpansTheVisiblePercussionNotesOverlappingTheFrames) {
    AddTrackWith({{.start = 0.0f, .end = 0.1f, .frames = 10, .percussion = true},
                  {.start = 0.1f, .end = 0.2f, .frames = 10},
                  {.start = 0.15f, .end = 0.25f, .frames = 10, .percussion = true},
                  {.start = 0.2f, .end = 0.3f, .frames = 10, .percussion = true, .flags = kNoteHidden},
                  {.start = 0.25f, .end = 0.35f, .frames = 10, .percussion = true},
                  {.start = 0.4f, .end = 0.5f, .frames = 10, .percussion = true}});
    struct Row {
        int32_t first;
        int32_t end;
        uint32_t firstIndex;
        uint32_t lastIndex;
    };
    // A note ending at the range start or starting at its end does not overlap it.
    const Row rows[] = {{10, 30, 2, 4}, {10, 20, 2, 2}, {35, 40, 6, 0}, {0, 50, 0, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "frames " << row.first << ".." << row.end);
        uint32_t first = 99;
        uint32_t last = 99;
        UnpitchedPercussionRange(row.first, row.end, &first, &last);
        EXPECT_EQ(first, row.firstIndex) << "first percussion note of the range wrong";
        EXPECT_EQ(last, row.lastIndex) << "last percussion note of the range wrong";
    }
}

namespace {

// Two percussion classes: id 200 of two bands at 500 and 1000 Hz, and id 201 without bands.
bool OneClass(uint32_t index, uint32_t* id, uint32_t* bands) {
    if (index > 1) return false;
    *id = 200 + index;
    *bands = index == 0 ? 2 : 0;
    return true;
}
float BandAt(uint32_t id, uint32_t k) { return id == 200 && k >= 1 && k <= 2 ? 500.0f * k : 0.0f; }
void MeasureBandService(float* const channels[3], uint32_t length, uint32_t frame, uint32_t firstFrame, float f,
                        float amplitudes[3], float phases[3]) {
    DLBufferAnalysisContext context{};
    for (uint32_t slot = 0; slot < 3; ++slot) context.channels[slot] = channels[slot];
    context.length = length;
    DLBufferMeasure out[kMaxChannelGroups];
    PercussionBandAnalysis(&context, frame, firstFrame, out, f);
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = out[slot].amplitude;
        phases[slot] = out[slot].phase;
    }
}

// The buffer test with the class table above, the engine's band measurement and a 2048-sample window.
class UnpitchedUpdateTest : public UnpitchedBufferTest {
protected:
    void SetUp() override {
        UnpitchedBufferTest::SetUp();
        UnpitchedBufferHooks hooks = InstalledHook(SetUnpitchedBufferHooks);
        hooks.addSinusoid = AddSinusoidService;
        hooks.percussionClass = OneClass;
        hooks.percussionBandFrequency = BandAt;
        hooks.measureBand = MeasureBandService;
        SetUnpitchedBufferHooks(hooks);
        formerWindow_ = DLAnalysisWindowLength;
        DLAnalysisWindowLength = 2048;
    }
    void TearDown() override {
        DLAnalysisWindowLength = formerWindow_;
        UnpitchedBufferTest::TearDown();
    }

private:
    uint32_t formerWindow_ = 0;
};

}  // namespace

TEST_F(UnpitchedUpdateTest, AClassNoteIsRemeasuredFromTheBufferFrameByFrame) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .percussion = true, .fundamental = 500.0f}});
    ASSERT_EQ(UnpitchedBufferSetup(false, 0.1, 0.3), 1) << "the set-up failed";
    DLNoteData* body = NoteAt(0, 0).part.body;
    std::fill(body->harmonics[0]->amplitude, body->harmonics[0]->amplitude + 20, uint16_t{0});

    {
        FixtureKeyState keys;
        keys.Hold({53});
        EXPECT_EQ(UnpitchedUpdate(), 1);
        EXPECT_EQ(AmplitudeSum(NoteAt(0, 0)), 0.0f) << "Escape did not stop the update before its first frame";
    }
    FixtureKeyState keys;
    EXPECT_EQ(UnpitchedUpdate(), 1) << "the update refused a set-up range";
    for (int32_t t = 5; t < 15; ++t) {
        SCOPED_TRACE(testing::Message() << "frame " << t);
        EXPECT_NEAR(body->harmonics[0]->amplitude[t], 16000.0f, 400.0f) << "the class's first band lost its level";
        EXPECT_LT(body->harmonics[1]->amplitude[t], 1600.0f) << "an empty band took the sine's level";
        EXPECT_NEAR(body->harmonics[0]->pan[t], 0, 50) << "a centred sine is not centred";
    }
    EXPECT_EQ(body->harmonics[0]->frequency[0], 500.0f) << "band 1's frequency not written";
    EXPECT_EQ(body->harmonics[1]->frequency[0], 1000.0f) << "band 2's frequency not written";
    EXPECT_EQ(body->pitch[0], 500.0f) << "the class note's pitch changed";
}

TEST_F(UnpitchedUpdateTest, AnUnsetRangeIsRefused) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .percussion = true, .fundamental = 500.0f}});
    UnpitchedBufferSetup(false, 0.2, 0.2);
    EXPECT_EQ(UnpitchedUpdate(), 0) << "an empty range was measured";
}

namespace {

// The undo step the transfer asked for: its change set and note span.
struct StoredStep {
    int steps = 0;
    bool ownSet = false;
    uint32_t first = 0;
    uint32_t last = 0;
};
StoredStep gStored;
void RecordUndoStep(UndoChangeSet* changes, uint32_t first, uint32_t last) {
    ++gStored.steps;
    gStored.ownSet = changes == nullptr;
    gStored.first = first;
    gStored.last = last;
}

}  // namespace

TEST_F(UnpitchedUpdateTest, SelectedPitchedNotesMoveIntoTheClassNoteInOneUndoStep) {
    // A class note and a pitched note over the same frames, each a 500 Hz sine of 16000 in phase, both
    // selected (the class note is not moved, only measured again).
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .percussion = true, .fundamental = 500.0f},
                  {.start = 0.1f, .end = 0.3f, .frames = 20}});
    UnpitchedBufferHooks hooks = SetUnpitchedBufferHooks({});
    hooks.storeUndoStep = RecordUndoStep;
    SetUnpitchedBufferHooks(hooks);
    gStored = StoredStep{};
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->indexes[1] = 1;
    NoteSelectionSet->count = 2;

    UnpitchedTransferSelection(255, nullptr);
    EXPECT_GT(gPrepared.calls, 0) << "the transfer did not set the analysis engine up";
    EXPECT_EQ(gPrepared.underEditLock, 0) << "the engine was set up under the edit lock";
    EXPECT_EQ(gStored.steps, 1) << "the transfer did not store exactly one undo step";
    EXPECT_TRUE(gStored.ownSet) << "no change set was made from the selection";
    EXPECT_EQ(gStored.first, 0u) << "the range's percussion notes are not in the undo step";
    EXPECT_EQ(gStored.last, 0u) << "the range's percussion notes are not in the undo step";

    EXPECT_EQ(AmplitudeSum(NoteAt(0, 1)), 0.0f) << "the pitched note kept its sound";
    const DLNoteData* body = NoteAt(0, 0).part.body;
    for (int32_t t = 5; t < 15; ++t) {
        // Both sines add up in the buffer: 32000 within 3%.
        EXPECT_NEAR(body->harmonics[0]->amplitude[t], 32000.0f, 960.0f)
            << "frame " << t << ": the class note does not carry both notes' level";
    }
}

namespace {

// The engine refuses to be set up (a fep's analysis runs).
bool RefusePrepare() {
    ++gPrepared.calls;
    return false;
}

}  // namespace

TEST_F(UnpitchedUpdateTest, ARefusedSetUpLeavesTheNotesTheBufferAndTheChannelSlotsAlone) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .percussion = true, .fundamental = 500.0f},
                  {.start = 0.1f, .end = 0.3f, .frames = 20}});
    UnpitchedBufferHooks hooks = SetUnpitchedBufferHooks({});
    hooks.storeUndoStep = RecordUndoStep;
    hooks.prepareAnalysis = RefusePrepare;
    SetUnpitchedBufferHooks(hooks);
    gStored = StoredStep{};
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->indexes[1] = 1;
    NoteSelectionSet->count = 2;
    const float pitchedSound = AmplitudeSum(NoteAt(0, 1));
    const float classSound = AmplitudeSum(NoteAt(0, 0));
    const uint32_t bufferLength = UnpitchedBufferLength();  // what an earlier set-up left

    EXPECT_FALSE(UnpitchedTransferSelection(255, nullptr)) << "a refused transfer was reported as done";
    EXPECT_EQ(gPrepared.calls, 1) << "the engine was not asked to set up";
    EXPECT_EQ(gStored.steps, 0) << "a refused transfer stored an undo step";
    EXPECT_EQ(AnalysisChannelSlots, 1u) << "a refused set-up changed the channel slots a running fep reads";
    EXPECT_EQ(UnpitchedBufferLength(), bufferLength) << "a refused set-up made the buffers anew";
    EXPECT_EQ(AmplitudeSum(NoteAt(0, 1)), pitchedSound) << "a refused transfer took the pitched note's sound";
    EXPECT_EQ(AmplitudeSum(NoteAt(0, 0)), classSound) << "a refused transfer measured the class note again";

    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse set-up" : "set-up");
        EXPECT_EQ(UnpitchedBufferSetup(reverse, 0.1, 0.3), 0) << "a refused set-up was reported as done";
        EXPECT_EQ(UnpitchedBufferLength(), bufferLength) << "a refused set-up made the buffers anew";
    }
    EXPECT_EQ(AnalysisChannelSlots, 1u) << "a refused set-up changed the channel slots";
}

TEST_F(UnpitchedUpdateTest, AFrameWithoutAClassNoteGetsOneUpToTheNextNoteOfTheClass) {
    // The pitched sine runs over the whole range; the class note starts halfway.
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20},
                  {.start = 0.2f, .end = 0.3f, .frames = 10, .percussion = true, .fundamental = 500.0f}});
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->count = 1;
    UnpitchedTransferSelection(255, nullptr);

    const DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    ASSERT_EQ(list.count, 3u) << "not exactly one class note was made (none for the class without bands)";
    const DLNote& made = list.notes[1];
    ASSERT_NE(made.part.body, nullptr) << "the new class note has no body";
    EXPECT_TRUE(NoteDataIsPercussion(made.part.body)) << "the new note is not percussion";
    EXPECT_NEAR(made.placementStart, 0.1f, 0.001f) << "the new note does not start at the first empty frame";
    EXPECT_NEAR(made.placementEnd, 0.2f, 0.001f) << "the new note does not end at the next note of the class";
    EXPECT_EQ(made.part.body->harmonicCount, kMaxHarmonics) << "the new note lacks its 48 bands";
    EXPECT_EQ(made.part.body->pitch[0], 500.0f) << "the new note is not the class's note";
    EXPECT_NEAR(made.part.body->harmonics[0]->amplitude[5], 16000.0f, 480.0f) << "the new note lacks the sine";
    EXPECT_EQ(list.notes[2].placementStart, 0.2f) << "the existing class note moved";
    EXPECT_NEAR(list.notes[2].part.body->harmonics[0]->amplitude[5], 32000.0f, 960.0f)
        << "the existing class note does not carry its own and the moved sine";
    EXPECT_EQ(NoteSelectionSet->indexes[0], 0u) << "the selection lost its note";
}

TEST_F(UnpitchedUpdateTest, OneNoteMovesIntoANewClassNoteOverItsOwnFrames) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20}});
    EXPECT_EQ(UnpitchedTransferOneNote(0, 255), 1) << "the one-note transfer failed";
    EXPECT_GT(gPrepared.calls, 0) << "the transfer did not set the analysis engine up";
    EXPECT_EQ(gPrepared.underEditLock, 0) << "the engine was set up under the edit lock";
    const DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    ASSERT_EQ(list.count, 2u) << "not exactly one class note was made";
    EXPECT_EQ(AmplitudeSum(NoteAt(0, 0)), 0.0f) << "the pitched note kept its sound";
    const DLNote& made = list.notes[1];
    EXPECT_NEAR(made.placementStart, 0.1f, 0.001f) << "the class note does not start with the moved note";
    EXPECT_NEAR(made.placementEnd, 0.3f, 0.001f) << "the class note does not end with the moved note";
    EXPECT_NEAR(made.part.body->harmonics[0]->amplitude[10], 16000.0f, 480.0f) << "the class note lacks the sine";
}

namespace {

float MeasurePartialService(float* const channels[3], uint32_t length, uint32_t frame, const float* track,
                            uint32_t trackFirst, uint32_t trackFrames, uint8_t side, float amplitudes[3],
                            float phases[3]) {
    DLBufferAnalysisContext context{};
    for (uint32_t slot = 0; slot < 3; ++slot) context.channels[slot] = channels[slot];
    context.length = length;
    DLBufferMeasure out[kMaxChannelGroups];
    const float refined = BufferPartialAnalysis(&context, frame, track, trackFirst, trackFrames, side, out);
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = out[slot].amplitude;
        phases[slot] = out[slot].phase;
    }
    return refined;
}
uint32_t WindowLengthService(float f) { return DLMeasureWindowLength(0, f); }

// The buffer test with the engine's partial measurement and window lengths installed.
class UnpitchedReverseTest : public UnpitchedBufferTest {
protected:
    void SetUp() override {
        UnpitchedBufferTest::SetUp();
        UnpitchedBufferHooks hooks = InstalledHook(SetUnpitchedBufferHooks);
        hooks.addSinusoid = AddSinusoidService;
        hooks.measurePartial = MeasurePartialService;
        hooks.analysisWindowLength = WindowLengthService;
        SetUnpitchedBufferHooks(hooks);
    }

    // The sum of every layer of harmonic k at body position t.
    static float LayerSum(const DLNoteData* body, uint32_t k, int32_t t) {
        float sum = 0.0f;
        const int32_t frames = NoteDataFrameCount(body);
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += body->harmonics[k]->amplitude[l * frames + t];
        return sum;
    }
};

}  // namespace

TEST_F(UnpitchedReverseTest, TheBuffersSineIsMeasuredBackIntoTheNoteAndTakenOutOfTheBuffer) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .fundamental = kSineHz}});
    ASSERT_EQ(UnpitchedBufferSetup(true, 0.1, 0.3), 1) << "the reverse set-up failed";
    // The lowest frequency's window (0.15 s, 15 frames) widens the buffer: 7 frames before, 14 after.
    EXPECT_EQ(UnpitchedBufferFirst, 3) << "the reverse buffer does not reach back half a window";
    EXPECT_EQ(UnpitchedBufferEnd, 44) << "the reverse buffer does not reach on a window";
    UnpitchedTransferNote(0, 255);
    ASSERT_NEAR(PeakAtFrame(1, 20), 16000.0f, 200.0f) << "the sine did not go into the buffer";

    EXPECT_EQ(UnpitchedTransferNote(0, -1), 1);
    const DLNoteData* body = NoteAt(0, 0).part.body;
    ASSERT_EQ(body->harmonicCount, kMaxHarmonics) << "the reverse transfer did not give the note 48 harmonics";
    // Each frame is measured over a window that reaches into frames already taken out, so part of the
    // sine stays behind; what the note took and what stayed add up to the sine.
    for (int32_t t = 6; t < 14; ++t) {
        SCOPED_TRACE(testing::Message() << "body frame " << t);
        const float taken = LayerSum(body, 0, t);
        EXPECT_GT(taken, 16000.0f * 0.6f) << "most of the sine did not come back to harmonic 1";
        EXPECT_LT(LayerSum(body, 1, t), 800.0f) << "an empty harmonic took the sine's level";
        const uint32_t last = body->layerCounts[0] - 1u;
        EXPECT_NEAR(body->harmonics[0]->frequency[last * 20 + t], kSineHz, 2.0f) << "the measured frequency is off";
        for (uint32_t slot = 1; slot <= 2; ++slot) {
            EXPECT_NEAR(taken + PeakAtFrame(slot, 10 + t), 16000.0f, 480.0f)
                << "what was taken out of the buffer is not what the note took (level or phase wrong)";
        }
    }
}

TEST_F(UnpitchedReverseTest, AFrameOutsideTheNoteOrANoteWithoutBodyIsNotMeasured) {
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .fundamental = kSineHz}});
    ASSERT_EQ(UnpitchedBufferSetup(true, 0.1, 0.3), 1) << "the reverse set-up failed";
    const uint8_t oneEach[kMaxHarmonics] = {1};
    struct Row {
        int32_t frame;
        int32_t result;
    };
    // The note starts at track frame 10; frame 9 rounds (towards zero) into its first body frame.
    const Row rows[] = {{8, 0}, {9, 1}, {10, 1}, {29, 1}, {30, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(UnpitchedMeasureNoteFrame(0, row.frame, oneEach), row.result) << "track frame " << row.frame;
    }
    EXPECT_EQ(UnpitchedMeasureNoteFrame(5, 15, oneEach), 0) << "a missing note was measured";
}
