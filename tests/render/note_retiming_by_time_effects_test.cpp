// Re-timing notes: the placement span follows the edited span through the track's Warp Time, Fit To
// Bars, Reverse, Shift Time and Quantize Time entries (a table of the cases, measured on one note), a
// Reverse longer than 300 s that moves nothing, and re-timing over a range, after which the notes are
// sorted by placement and a note set still names the same notes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/notes/note_set.h"
#include "effect_list_fixture.h"
#include "mixer_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/note_time_effects.h"

namespace {

// The tests put time-effect entries on track 0, re-time notes through them and read the resulting
// placement span. The edited start and end are the input and the placement start and end are the
// output. Single notes go through DLNoteApplyTimeEffects, while DLTrackApplyTimeEffectsInRange
// handles the track's own notes and also sorts them. Entries stay in the shared track's list until
// freed, so a test that tries several must empty the list between them.
class NoteRetiming : public MixerFixture {
protected:
    // The base setup runs first because the lines after it write to the track. Ten bars of 2 s in
    // 4/4 make a beat 0.5 s and end the track at 20 s, and the expected times below rest on both.
    void SetUp() override {
        MixerFixture::SetUp();
        DLTracks[0].timeSigNumerator = 4;
        DLTracks[0].timeSigDenominator = 4;
        std::vector<float> lines;
        for (int32_t i = 1; i <= 10; ++i) lines.push_back(2.0f * static_cast<float>(i));  // 2 s bars to 20 s
        SetBars(0.0f, lines);
    }

    // Appends a track-level entry acting on every layer.
    static void AddTrackEntry(uint32_t type, std::vector<float> values, float start, float end) {
        // The vector is taken by value so that it can be padded to the full slot count here;
        // callers list just the leading values, and the append call gets an array of
        // kEffectValueSlotLimit floats.
        values.resize(kEffectValueSlotLimit, EffectValueUnset);
        DLTrack& track = DLTracks[0];
        ASSERT_GE(EffectListAppend(type, &track.effects, &track.effectCompanions, &track.effectCount,
                                   &track.effectCapacity, values.data(), true, -1.0f, start, end),
                  0)
            << "the track-level entry could not be made";
    }
};

}  // namespace

// Warp Time scales the distance from the entry's start by 2^value: at 1.0, a note 2 s in moves to
// 4 s and its 0.5 s become 1 s. Reverse places the note at entry start + entry end - note end, so
// 0 + 10 - 2.5 = 7.5. An entry over [10, 30] is cut at the track's end of 20 s, giving 10 + 20 -
// 12.5 = 17.5.
TEST_F(NoteRetiming, TrackEntriesMoveAndStretchThePlacement) {
    constexpr float kAny = -1.0f;  // the placement end is the frame warps', not checked here
    struct Row {
        const char* name;
        uint32_t type;
        std::vector<float> values;
        float entryStart, entryEnd;
        float noteStart;
        float placementStart, placementEnd;
    };
    // Quantize value 4 gives a grid of 0.5 s: 2.2 is nearest to 2.0 and strength 50 covers half
    // the way, to 2.1. Fit To Bars stretches the entry to whole bars: [2, 3] becomes 4 s long, so
    // a note 0.5 s in lands at 2 + 0.5 x 4 = 4. For [18.5, 19] three bars of 2 s make 6 s, and the
    // note halfway through lands at 18.5 + 3 = 21.5.
    const std::vector<Row> kRows = {
        {"no effect: 50 frames of 10 ms", 0, {}, 0, 0, 2.0f, 2.0f, 2.5f},
        {"Warp Time 1.0 from 2 s before doubles: 2 s later", kEffectWarpTime, {1.0f}, 0.0f, 10.0f, 2.0f, 4.0f, 5.0f},
        {"Warp Time -1.0 from 2 s before halves: 1 s earlier", kEffectWarpTime, {-1.0f}, 0.0f, 10.0f, 2.0f, 1.0f,
         1.25f},
        {"Warp Time on a note at the entry start stretches it in place", kEffectWarpTime, {1.0f}, 2.0f, 10.0f, 2.0f,
         2.0f, 3.0f},
        {"Reverse 49 does nothing", kEffectReverse, {49.0f}, 0.0f, 10.0f, 2.0f, 2.0f, 2.5f},
        {"Reverse 50 mirrors within the entry", kEffectReverse, {50.0f}, 0.0f, 10.0f, 2.0f, 7.5f, 8.0f},
        {"Reverse mirrors within the track's end", kEffectReverse, {100.0f}, 10.0f, 30.0f, 12.0f, 17.5f, 18.0f},
        {"Shift Time 1 beat later", kEffectShiftTime, {1.0f}, 0.0f, 10.0f, 2.0f, 2.5f, 3.0f},
        {"Shift Time never goes below 0", kEffectShiftTime, {-1.0f}, 0.0f, 10.0f, 0.3f, 0.0f, 0.5f},
        {"Quantize Time quarter notes at strength 50 goes halfway", kEffectQuantizeTime, {4.0f, 50.0f}, 0.0f, 10.0f,
         2.2f, 2.1f, 2.6f},
        {"Quantize Time at strength 100 lands on the grid", kEffectQuantizeTime, {4.0f, 100.0f}, 0.0f, 10.0f, 2.3f,
         2.5f, 3.0f},
        {"Quantize Time below note value 1 does nothing", kEffectQuantizeTime, {0.4f, 100.0f}, 0.0f, 10.0f, 2.3f,
         2.3f, 2.8f},
        {"Fit To Bars 2 on a one-second entry spans two bars", kEffectFitToBars, {2.0f}, 2.0f, 3.0f, 2.5f, 4.0f, kAny},
        {"Fit To Bars past the last bar line repeats the last bar", kEffectFitToBars, {3.0f}, 18.5f, 19.0f, 18.75f,
         21.5f, kAny},
        {"Fit To Bars on an entry past the track's end does nothing", kEffectFitToBars, {2.0f}, 25.0f, 30.0f, 26.0f,
         26.0f, kAny},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Without this the entries of earlier rows would stay on the track and act on the note as
        // well.
        EffectListFree(&DLTracks[0].effects, &DLTracks[0].effectCompanions, &DLTracks[0].effectCount,
                       &DLTracks[0].effectCapacity);
        if (row.type != 0) AddTrackEntry(row.type, row.values, row.entryStart, row.entryEnd);
        DLNote note{};
        note.start = note.placementStart = row.noteStart;
        note.end = note.placementEnd = row.noteStart + 0.5f;
        // 50 frames of 10 ms match the 0.5 s span set above. The note holds just a raw pointer, so
        // this owner must live until the checks are done.
        BodyPtr body = SteadyPartial(50, 440.0f, 1000.0f, 0.0, 0.0);
        note.part.body = body.get();
        DLNoteApplyTimeEffects(&note, -1, nullptr, 0);
        EXPECT_NEAR(note.placementStart, row.placementStart, 1e-4f) << "the note is placed at the wrong time";
        if (row.placementEnd != kAny) {
            EXPECT_NEAR(note.placementEnd, row.placementEnd, 1e-4f) << "the placed note has the wrong length";
        }
        // The edited span is what re-timing starts from, so a call that changed it would make the
        // next call move the note again.
        EXPECT_FLOAT_EQ(note.start, row.noteStart) << "re-timing changed the note's own start";
        EXPECT_EQ(body->stepArray, nullptr) << "re-timing left the shared durations on the body";
    }
}

// The limit of 300 s is inclusive: 350 s is ignored, while exactly 300 s still mirrors the note to
// 0 + 300 - 2.5 = 297.5.
TEST_F(NoteRetiming, AReverseLongerThan300SecondsMovesNothing) {
    // Moves the track's end past both entries. With the end at 20 s the Reverse would be cut to
    // that length, as in the table above, and its own length would not be what is tested.
    ASSERT_EQ(DLSetBarLine(10, 0, 400.0f), 1u);
    AddTrackEntry(kEffectReverse, {100.0f}, 0.0f, 350.0f);
    DLNote note{};
    // The placement fields stay 0, so the expected 2.0 after the first call also shows that the
    // placement is written from the edited span when no effect moves the note.
    note.start = 2.0f;
    note.end = 2.5f;
    BodyPtr body = SteadyPartial(50, 440.0f, 1000.0f, 0.0, 0.0);
    note.part.body = body.get();
    DLNoteApplyTimeEffects(&note, -1, nullptr, 0);
    EXPECT_FLOAT_EQ(note.placementStart, 2.0f) << "a Reverse of 350 s moved the note";
    EffectListFree(&DLTracks[0].effects, &DLTracks[0].effectCompanions, &DLTracks[0].effectCount,
                   &DLTracks[0].effectCapacity);
    AddTrackEntry(kEffectReverse, {100.0f}, 0.0f, 300.0f);
    DLNoteApplyTimeEffects(&note, -1, nullptr, 0);
    EXPECT_FLOAT_EQ(note.placementStart, 297.5f) << "a Reverse of 300 s did not mirror the note";
}

TEST_F(NoteRetiming, RangeRetimingSortsAndNoteSetsFollowTheirNotes) {
    NoteSetsInit();
    const float starts[] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::vector<const DLNoteData*> bodies;
    // Sorting changes the notes' indexes but not their body pointers, so the pointers serve as
    // identities in the checks below.
    for (const float start : starts) bodies.push_back(AddSteadyNote(start, 50, 440.0f, 1000.0f).part.body);
    NoteSet* set = NoteSetAppendNew(0, 4, false);
    ASSERT_NE(set, nullptr);
    // The set gets the notes at indexes 0 and 2, the ones starting at 1 s and 3 s. Mirroring
    // reverses the order of the four, so the set must afterwards hold indexes 3 and 1 to name the
    // same notes.
    ASSERT_EQ(NoteSetAddNote(set, 0, 0, true, nullptr), 1u);
    ASSERT_EQ(NoteSetAddNote(set, 0, 2, true, nullptr), 1u);
    // Reverse over [0, 6] mirrors the notes: 1 -> 4.5, 2 -> 3.5, 3 -> 2.5, 4 -> 1.5.
    AddTrackEntry(kEffectReverse, {100.0f}, 0.0f, 6.0f);
    DLTrackApplyTimeEffectsInRange(0, 0.0f, 6.0f);

    const DLNoteList& list = DLTracks[0].noteLists[0];
    ASSERT_EQ(list.count, 4u);
    // Written as i + 1 < count because count is unsigned, and count - 1 would wrap round for an
    // empty list.
    for (uint32_t i = 0; i + 1 < list.count; ++i) {
        EXPECT_LE(list.notes[i].placementStart, list.notes[i + 1].placementStart) << "the notes were not sorted";
    }
    EXPECT_EQ(list.notes[0].part.body, bodies[3]) << "the last note is not first after mirroring";
    EXPECT_FLOAT_EQ(list.notes[0].placementStart, 1.5f);
    // Looks up the set's indexes in the sorted list and compares bodies, so the test doesn't
    // depend on the order in which the set keeps its indexes.
    std::vector<const DLNoteData*> named;
    for (uint32_t i = 0; i < set->count; ++i) named.push_back(list.notes[set->indexes[i]].part.body);
    EXPECT_NE(std::find(named.begin(), named.end(), bodies[0]), named.end()) << "the set lost its first note";
    EXPECT_NE(std::find(named.begin(), named.end(), bodies[2]), named.end()) << "the set lost its third note";
    NoteSetRemove(set->id);
}
