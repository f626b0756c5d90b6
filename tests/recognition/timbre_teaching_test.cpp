// Teaching the timbre store from note bodies: the window lengths a time step leads to, a note the store
// already knows, a second teach of one note, full tables with their messages, the undo buffer (its
// limit, what an undo takes back, the beep when empty), and the bracket of a recognition re-run. Hand-built bodies; temporary stores over the
// test's own tables where a capacity or an undo buffer of its own is needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/fepping/analysis_modes.h"
#include "document/progress_overlay.h"
#include "platform/status_hooks.h"
#include "recognition/instrument_training.h"
#include "recognition/timbre_store.h"
#include "recognition/training_hooks.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "timbre_store_fixture.h"

namespace {

// Two harmonic profiles far apart, as two instruments, of the same energy.
const std::vector<uint16_t> kBright = {5000, 6000, 7000, 8000};
const std::vector<uint16_t> kDull = {8000, 7000, 6000, 5000};

std::vector<bool> BracketCalls;
void RecordBracket(bool starting) { BracketCalls.push_back(starting); }

int BeepsHeard = 0;
void CountBeep(int32_t) { ++BeepsHeard; }
const char16_t* SongName() { return u"Song"; }

// A store over the test's own tables with the given capacities and an undo slot of its own.
struct TemporaryStore {
    std::vector<TimbreGroup*> groups;
    std::vector<TimbreDescription*> descriptions;
    std::unique_ptr<TrainingUndoBuffer> undo;
    TimbreStore view{};

    TemporaryStore(uint32_t groupCapacity, uint32_t descriptionCapacity)
        : groups(groupCapacity, nullptr), descriptions(descriptionCapacity, nullptr) {
        view = TimbreStore{groups.data(), 0, groupCapacity, descriptions.data(), 0, descriptionCapacity, &undo};
    }
    ~TemporaryStore() {
        for (TimbreGroup* group : groups) {
            TimbreGroupFreeNote(group);
            std::free(group);
        }
        for (TimbreDescription* description : descriptions) std::free(description);
    }
};

class TimbreTeaching : public TimbreStoreFixture {
protected:
    void SetUp() override {
        TimbreStoreFixture::SetUp();
        BeepsHeard = 0;
        previousBeep = SetSystemBeepHook(CountBeep);
        TrainingHooks hooks = InstalledHook(SetTrainingHooks);
        hooks.documentName = SongName;
        previousHooks = SetTrainingHooks(hooks);
        // The global store's undo buffer lives as long as the process: empty it (to the first beep).
        TrainingUndoPush(nullptr);
        for (uint32_t i = 0; i <= kTrainingUndoCapacity && BeepsHeard == 0; ++i) TrainingUndo(nullptr);
        BeepsHeard = 0;
        ClearShownMessages();
    }
    void TearDown() override {
        SetSystemBeepHook(previousBeep);
        SetTrainingHooks(previousHooks);
        ClearShownMessages();
        TimbreStoreFixture::TearDown();
    }

    // A current track of the time step for the teach to read.
    static void UseTimeStep(double step) {
        FixtureTrack table;
        table.timeStep = step;
        DLCurrentTrack = AddTrack(table, true);
        ASSERT_GE(DLCurrentTrack, 0);
    }

    // A body of the profile on the layer, 220 Hz (MIDI note 57).
    static BodyPtr LayeredBody(const std::vector<uint16_t>& profile, uint16_t layer, int32_t frames = 12,
                               float step = 0.01f) {
        BodyPtr body = ProfileBody(profile, 220.0f, frames, step);
        body->layerBlock[0].layerId = layer;
        return body;
    }

    SystemBeepHook previousBeep = nullptr;
    TrainingHooks previousHooks{};
};

}  // namespace

TEST_F(TimbreTeaching, WindowsFollowTheTimeStepAndShrinkOnlyWhenNoneFits) {
    // At 10 ms the windows are 5 frames, then 2; at 5 ms 10 frames, then 5. A body whose timbre turns
    // after its first half gets a description for each half when the long window fits twice.
    struct Row {
        const char* name;
        float step;
        int32_t frames;
        bool turns;  // the second half has the other profile
        uint32_t descriptions;
    };
    const Row kRows[] = {
        {"10 ms, two windows of 5", 0.01f, 10, true, 2},
        {"10 ms, 4 frames: windows of 2", 0.01f, 4, true, 2},
        {"10 ms, one frame: no window fits", 0.01f, 1, false, 0},
        {"5 ms, two windows of 10", 0.005f, 20, true, 2},
        {"5 ms, 9 frames: one window of 5", 0.005f, 9, false, 1},
        {"5 ms, 4 frames: below the shortest window", 0.005f, 4, false, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(UseTimeStep(row.step));
        TemporaryStore store(8, 64);
        BodyPtr body = LayeredBody(kBright, 3, row.frames, row.step);
        if (row.turns) {
            for (uint32_t k = 0; k < kDull.size(); ++k) {
                for (int32_t t = row.frames / 2; t < row.frames; ++t) body->harmonics[k]->amplitude[t] = kDull[k];
            }
        }
        const bool taught = TimbreTeach(1.5f, body.get(), 5, &store.view);
        EXPECT_EQ(taught, row.descriptions > 0) << "the teach's answer does not match what it stored";
        EXPECT_EQ(store.view.descriptionCount, row.descriptions) << "the windows described are wrong";
        EXPECT_EQ(store.view.groupCount, row.descriptions > 0 ? 1u : 0u) << "a teach adds one group at most";
        EXPECT_EQ(body->layerBlock[0].layerId, 3) << "the taught body lost its layer";
        if (store.view.groupCount == 0) continue;
        const TimbreGroup& group = *store.groups[0];
        EXPECT_EQ(group.typeId, 3u) << "the group must carry the body's layer as its type";
        EXPECT_EQ(group.level, 5) << "the group's level is wrong";
        EXPECT_EQ(group.note, 57) << "the group's note is not the body's pitch";
        EXPECT_FLOAT_EQ(group.startTime, 1.5f) << "the group's start time is wrong";
        EXPECT_EQ(std::u16string(group.name), u"Song") << "the group must name the current document";
        EXPECT_NE(group.sourceNote, nullptr) << "a taught group keeps a copy of its note";
        for (uint32_t d = 0; d < store.view.descriptionCount; ++d) {
            EXPECT_EQ(store.descriptions[d]->groupIndex, 0) << "description " << d << " belongs to no group";
        }
    }
}

TEST_F(TimbreTeaching, ANoteTheStoreKnowsAddsNothingButIsRecordedForUndo) {
    ASSERT_NO_FATAL_FAILURE(UseTimeStep(0.01));
    BodyPtr body = LayeredBody(kBright, 3);
    ASSERT_TRUE(TimbreTeach(1.0f, body.get(), 5, nullptr)) << "the first teach stored nothing";
    const uint32_t groups = TimbreGroupTableCount;
    const uint32_t descriptions = TimbreDescriptionCount;
    EXPECT_EQ(groups, 1u);
    EXPECT_FALSE(TimbreTeach(2.0f, body.get(), 5, nullptr)) << "a note matched at 0.93 or more must add nothing";
    EXPECT_EQ(TimbreGroupTableCount, groups) << "a known note made a group";
    EXPECT_EQ(TimbreDescriptionCount, descriptions) << "a known note added descriptions";

    TrainingUndo(nullptr);  // the second teach: nothing to take back
    EXPECT_EQ(TimbreGroupTableCount, groups) << "undoing a teach that added nothing removed examples";
    EXPECT_EQ(TimbreDescriptionCount, descriptions);
    TrainingUndo(nullptr);
    EXPECT_EQ(TimbreGroupTableCount, 0u) << "undoing the first teach left its group";
    EXPECT_EQ(TimbreDescriptionCount, 0u) << "undoing the first teach left its descriptions";
    EXPECT_EQ(BeepsHeard, 0) << "an undo with entries beeped";
    TrainingUndo(nullptr);
    EXPECT_EQ(BeepsHeard, 1) << "an undo with nothing recorded must beep";
}

TEST_F(TimbreTeaching, ASecondTeachOfOneNoteChangesOnlyItsTypeAndLevel) {
    ASSERT_NO_FATAL_FAILURE(UseTimeStep(0.01));
    TemporaryStore store(8, 64);
    BodyPtr body = LayeredBody(kBright, 3);
    ASSERT_TRUE(TimbreTeach(1.0f, body.get(), 5, &store.view));
    const uint32_t descriptions = store.view.descriptionCount;
    body->layerBlock[0].layerId = 13;
    EXPECT_TRUE(TimbreTeach(1.0f, body.get(), 2, &store.view)) << "the re-teach changed nothing";
    ASSERT_EQ(store.view.groupCount, 1u) << "a re-teach of the same note made a second group";
    EXPECT_EQ(store.view.descriptionCount, descriptions) << "a re-teach of the same note added descriptions";
    EXPECT_EQ(store.groups[0]->typeId, 13u) << "the re-teach did not change the type";
    EXPECT_EQ(store.groups[0]->level, 2) << "the re-teach did not change the level";
}

TEST_F(TimbreTeaching, FullTablesEndTheTeachWithTheirMessage) {
    struct Row {
        const char* name;
        uint32_t groupCapacity;
        uint32_t descriptionCapacity;
        const char16_t* message;
        uint32_t groupsAfter;
    };
    const Row kRows[] = {
        {"group table full", 1, 8, u"Out of space to store new timbre group descriptions", 1},
        {"description table full", 4, 1, u"Out of space to store new timbre descriptions", 2},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(UseTimeStep(0.01));
        ClearShownMessages();
        TemporaryStore store(row.groupCapacity, row.descriptionCapacity);
        BodyPtr other = LayeredBody(kDull, 7);
        ASSERT_TRUE(TimbreTeach(0.0f, other.get(), 5, &store.view)) << "the store could not be filled";
        BodyPtr body = LayeredBody(kBright, 3);
        TimbreTeach(1.0f, body.get(), 5, &store.view);
        EXPECT_EQ(ShownMessages(), std::vector<std::u16string>{row.message}) << "the full table was not reported";
        EXPECT_EQ(store.view.groupCount, row.groupsAfter) << "what was added before the full table must stay";
        EXPECT_EQ(store.view.descriptionCount, 1u) << "a description was stored past the table's end";
    }
}

TEST_F(TimbreTeaching, TheUndoBufferHolds2048TeachesAndUndoesTheLastOnly) {
    ASSERT_NO_FATAL_FAILURE(UseTimeStep(0.01));
    TemporaryStore store(8, 64);
    BodyPtr first = LayeredBody(kDull, 7);
    TrainingUndoPush(&store.view);
    ASSERT_TRUE(TimbreTeach(0.0f, first.get(), 5, &store.view));
    const uint32_t groupsAfterFirst = store.view.groupCount;
    const uint32_t descriptionsAfterFirst = store.view.descriptionCount;
    BodyPtr second = LayeredBody(kBright, 3);
    TrainingUndoPush(&store.view);
    ASSERT_TRUE(TimbreTeach(1.0f, second.get(), 5, &store.view));
    EXPECT_EQ(store.view.groupCount, 2u);

    TrainingUndo(&store.view);
    EXPECT_EQ(store.view.groupCount, groupsAfterFirst) << "the undo did not take back the last teach";
    EXPECT_EQ(store.view.descriptionCount, descriptionsAfterFirst) << "the undo took back the wrong descriptions";
    EXPECT_EQ(store.groups[1], nullptr) << "the undone group was not freed";

    // Fill the buffer with the one-group counts, teach the second note again, and push once more: the
    // full buffer refuses that push, so an undo goes back to one group, not to two.
    ClearShownMessages();
    for (uint32_t i = 1; i < kTrainingUndoCapacity; ++i) TrainingUndoPush(&store.view);
    EXPECT_TRUE(ShownMessages().empty()) << "2,048 entries must fit";
    ASSERT_TRUE(TimbreTeach(1.0f, second.get(), 5, &store.view));
    ASSERT_EQ(store.view.groupCount, 2u);
    TrainingUndoPush(&store.view);
    EXPECT_EQ(ShownMessages(),
              std::vector<std::u16string>{u"Instrument training undo buffer full. Please save and restart Korvo."})
        << "the 2,049th push was not refused with its message";
    TrainingUndo(&store.view);
    EXPECT_EQ(store.view.groupCount, groupsAfterFirst) << "the refused push was recorded after all";
    EXPECT_EQ(BeepsHeard, 0) << "an undo with entries beeped";
}

TEST_F(TimbreTeaching, ARerunOfRecognitionIsBracketedByItsOverlayAndVoiceSetting) {
    ASSERT_NO_FATAL_FAILURE(UseTimeStep(0.01));
    const uint16_t savedPolyphony = polyphony;
    polyphony = 8;
    DLRerunInstrumentRecognition(false);  // the shell's bracket, installed at start-up
    EXPECT_EQ(polyphony, 1024) << "recognition must re-run with the voice setting at 1024";
    EXPECT_EQ(ProgressPercent, -1) << "the progress overlay was left up";
    polyphony = savedPolyphony;

    BracketCalls.clear();
    const RecognitionRerunHook previous = SetRecognitionRerunHook(RecordBracket);
    DLRerunInstrumentRecognition(false);
    SetRecognitionRerunHook(previous);
    EXPECT_EQ(BracketCalls, (std::vector<bool>{true, false})) << "the re-run was not bracketed once, start then end";
}
