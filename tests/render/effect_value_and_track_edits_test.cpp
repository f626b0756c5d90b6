// Effect edits: the constant and point edits of one entry as one table (offsets add up, absolute values,
// neutral removal, the step a point edit makes, a point within one frame replaced with fill, a
// one-point envelope left alone), the percussion rule, track-level entries split for a subset of their
// layers (and a full list that keeps everything as it was), the edit range, and live changes recorded
// onto the track with the 1025th layer and key left without a record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio_io/input_layers/live_effect_recording.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_set.h"
#include "effect_list_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_list_merge.h"
#include "render/effects/effect_value_edits.h"
#include "render/effects/track_effect_edits.h"
#include "render_track_fixture.h"

namespace {

// Pads the three-value arrays given to the edit calls, so that a slot the test does not mean to
// change carries the unset mark instead of a number.
constexpr float U = EffectValueUnset;

// Gives each test a track 0 with layers 3, 5 and 7 and bars that end at 8 seconds. The selection
// range, the recording target and the live record count are globals, so the fixture restores or
// resets them to keep one test from steering the next.
class EffectEdits : public RenderTrackFixture {
protected:
    void SetUp() override {
        RenderTrackFixture::SetUp();
        NoteSetsInit();
        SetLayers({RenderLayerRow{3}, RenderLayerRow{5}, RenderLayerRow{7}});
        SetBars(0.0f, {2.0f, 4.0f, 6.0f, 8.0f});
        // Saved before a test can call SelectRange, which overwrites the range in the shared
        // selection set. TearDown writes both values back.
        savedRange[0] = NoteSelectionSet->start;
        savedRange[1] = NoteSelectionSet->end;
        LiveEffectRecordCount = 0;
    }
    void TearDown() override {
        NoteSelectionSet->start = savedRange[0];
        NoteSelectionSet->end = savedRange[1];
        LiveEffectRecordCount = 0;
        // -1 means that no track is being recorded into. Without this reset, the live recording
        // test would leave track 0 as the target for later tests.
        InputLayerTrack = -1;
        // The base fixture goes last, the reverse of SetUp, so this class's own state is put back
        // while the base state still stands.
        RenderTrackFixture::TearDown();
    }
    static void SelectRange(float start, float end) {
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }
    // Copies the layer list that belongs to the track entry at the same index. An empty result
    // does not mean no layers: an entry with an empty list applies to every layer.
    static std::vector<uint16_t> LayersOf(uint16_t index) {
        const LayerIdList& companion = DLTracks[0].effectCompanions[index];
        return std::vector<uint16_t>(companion.layerIds, companion.layerIds + companion.count);
    }
    // Builds a heap block with the full list room, however few ids are given, and sets just the
    // first ones, so the caller must pass the count separately. The ids must fit in that room, as
    // the loop does not check. The tests hand the block to DLTrackEffectSet and keep no pointer to
    // it.
    static uint16_t* Ids(std::vector<uint16_t> ids) {
        auto* out = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kLayerIdListRoom));
        for (size_t i = 0; i < ids.size(); ++i) out[i] = ids[i];
        return out;
    }
    float savedRange[2] = {-1.0f, -1.0f};
};

// A time and value pair for the expected tables. Times count from the entry's start and values are
// offsets from its constant, not absolute levels.
struct Point {
    float time;
    float value;
    bool operator==(const Point&) const = default;
};

// Reads slot 0 alone, the slot that the Level edits change. An entry without an envelope gives an
// empty list, which is how the table's constant-only rows expect to find it.
std::vector<Point> PointsOf(const EffectEntry& entry) {
    std::vector<Point> out;
    const EffectEnvelope* envelope = entry.currentSlots[0].envelope;
    if (envelope == nullptr) return out;
    for (uint32_t i = 0; i < envelope->count; ++i) out.push_back({envelope->points[i].time, envelope->points[i].value});
    return out;
}

}  // namespace

TEST_F(EffectEdits, EditsOfOneEntry) {
    // A time of -1 edits the constant, and a time of 0 or more edits a point. With fill, since is
    // the time of the previous change, and points after it take the new value as well; -1 means
    // there was none.
    struct Edit { float value; bool absolute; bool fill; bool removeWhenNeutral; float time; float since; };
    struct Row {
        const char* name;
        float constant;                    // the Level entry's constant before the edits
        float start;                       // its start
        std::vector<Point> envelope;       // its envelope before the edits
        std::vector<Edit> edits;
        // When false, the two expectations after it are not read, because the loop moves on once
        // the entry is gone.
        bool kept;                         // the entry is still on the list
        float expectedConstant;
        std::vector<Point> expectedPoints;
    };
    // In the point row with constant 2 and start 0.25, an absolute 5 at 1.0 lands at 1.0 - 0.25 =
    // 0.75 with offset 5 - 2 = 3. Two points at 0.75, of 0 and 3, make the step. At 0.2505 the
    // change is just 0.0005 seconds in, so it counts as the start and needs no step. In the last
    // row, the change at 0.8 with since 0.45 lifts the points at 0.5 and 0.6 to 4 and inserts one
    // at 0.8, while the far point keeps 2.
    const std::vector<Row> kRows = {
        {"two +3 dB offsets add up", 0.0f, 0.0f, {}, {{3, false, false, true, -1, -1}, {3, false, false, true, -1, -1}},
         true, 6.0f, {}},
        {"an absolute value replaces", 6.0f, 0.0f, {}, {{3, true, false, true, -1, -1}}, true, 3.0f, {}},
        {"back to neutral is removed", 3.0f, 0.0f, {}, {{-3, false, false, true, -1, -1}}, false, 0.0f, {}},
        {"back to neutral is kept without removal", 3.0f, 0.0f, {}, {{-3, false, false, false, -1, -1}}, true, 0.0f, {}},
        {"a point edit steps from the constant", 2.0f, 0.25f, {}, {{5, true, false, true, 1.0f, -1}}, true, 2.0f,
         {{0, 0}, {0.75f, 0}, {0.75f, 3}, {kEffectFarTime, 3}}},
        {"a point edit at the start holds from there", 2.0f, 0.25f, {}, {{5, true, false, true, 0.2505f, -1}}, true,
         2.0f, {{0, 3}, {kEffectFarTime, 3}}},
        {"a one-point envelope is left alone", 2.0f, 0.0f, {{0.5f, 1}}, {{5, true, false, true, 1.0f, -1}}, true,
         2.0f, {{0.5f, 1}}},
        {"a change within a frame of a point recorded since the last replaces it, filling since then", 0.0f, 0.0f,
         {{0, 0}, {0.5f, 0}, {0.5f, 2}, {kEffectFarTime, 2}}, {{4, true, true, true, 0.505f, 0.49f}}, true, 0.0f,
         {{0, 0}, {0.5f, 4}, {0.5f, 4}, {kEffectFarTime, 2}}},
        {"a later change inserts and fills since the last", 0.0f, 0.0f,
         {{0, 0}, {0.5f, 2}, {0.6f, 2}, {kEffectFarTime, 2}}, {{4, true, true, true, 0.8f, 0.45f}}, true, 0.0f,
         {{0, 0}, {0.5f, 4}, {0.6f, 4}, {0.8f, 4}, {kEffectFarTime, 2}}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A fresh list for each row, so the entry is at index 0 and no earlier row's edits carry
        // over.
        OwnedEffectList list;
        ASSERT_EQ(list.Append(kEffectLevel, {row.constant}, row.start, row.start + 2.0f), 0);
        if (!row.envelope.empty()) {
            std::vector<EffectPoint> points;
            for (const Point& p : row.envelope) points.push_back({p.time, p.value});
            SetEnvelope(list.entries[0], 0, points);
        }
        // Edits run in order on the same entry, so two offsets of 3 give 0 + 3 + 3 = 6. An edit
        // that removes the entry has to be the last of its row, since index 0 would then name
        // nothing.
        for (const Edit& edit : row.edits) {
            const float values[3] = {edit.value, U, U};
            // The list and its count go in by address because a neutral result can remove the
            // entry. The call also returns true when it leaves a one-point envelope unchanged, so
            // true does not prove that something was altered.
            ASSERT_TRUE(EffectEntryEditValues(&list.entries, nullptr, &list.count, 0, edit.removeWhenNeutral, values,
                                              edit.absolute, edit.fill, true, edit.time, edit.since));
        }
        ASSERT_EQ(list.count, row.kept ? 1u : 0u) << "the entry was wrongly kept or removed";
        if (!row.kept) continue;
        EXPECT_FLOAT_EQ(list.entries[0].currentSlots[0].value, row.expectedConstant) << "wrong constant";
        // The entry keeps a base and a current set of slots. An edit has to write both, or the two
        // would disagree about the constant.
        EXPECT_FLOAT_EQ(list.entries[0].baseSlots[0].value, row.expectedConstant) << "the base constant differs";
        const std::vector<Point> points = PointsOf(list.entries[0]);
        // Must stop the row on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(points.size(), row.expectedPoints.size()) << "wrong number of envelope points";
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].time, row.expectedPoints[i].time, 1e-4f) << "point " << i;
            EXPECT_NEAR(points[i].value, row.expectedPoints[i].value, 1e-4f) << "point " << i;
        }
    }
}

// Edits a note through its body's own effect list, first on a pitched body and then on a
// percussion one. Repeated edits of one type must gather in one entry, and percussion must turn
// away pitch effects while still taking others.
TEST_F(EffectEdits, NoteSettersAndThePercussionRule) {
    BodyPtr pitched = SteadyPartial(50, 440.0f, 1000.0f, 0.0, 0.0);
    DLNote note{};
    note.start = 1.0f;
    note.end = 1.5f;
    // The note borrows the body. The BodyPtr remains the owner and has to outlive the edits.
    note.part.body = pitched.get();
    const float plus3[3] = {3.0f, U, U};
    ASSERT_TRUE(DLNoteEffectsEdit(&note, kEffectLevel, true, true, false, plus3, 0.0f, -1.0f));
    // The same offset again must find the entry made by the first call, giving 3 + 3 = 6 in one
    // entry rather than two entries of 3.
    ASSERT_TRUE(DLNoteEffectsEdit(&note, kEffectLevel, true, true, false, plus3, 0.0f, -1.0f));
    ASSERT_EQ(pitched->effectCount, 1u) << "the second edit made a second entry";
    EXPECT_FLOAT_EQ(pitched->effects[0].currentSlots[0].value, 6.0f);
    EXPECT_EQ(pitched->effects[0].start, 1.0f) << "a new note entry does not take the note's span";
    EXPECT_EQ(pitched->effects[0].end, 1.5f);

    BodyPtr drum = SteadyPartial(50, 440.0f, 1000.0f, 0.0, 0.0, 0.01f, true);
    note.part.body = drum.get();
    const float vibrato[3] = {0.5f, 3.0f, U};
    float values[2] = {0.5f, 3.0f};
    // Puts a Vibrato on the drum directly, past the percussion rule, so that the next call has
    // something to clear. Without it, the zero count below would hold even if the refusal removed
    // nothing.
    ASSERT_GE(EffectListAppend(kEffectVibrato, &drum->effects, nullptr, &drum->effectCount, &drum->effectCapacity,
                               values, false, -1.0f, -1.0f, -1.0f),
              0);
    EXPECT_FALSE(DLNoteEffectsEdit(&note, kEffectVibrato, true, true, true, vibrato, 0.0f, -1.0f))
        << "a percussion note took a pitch effect";
    EXPECT_EQ(drum->effectCount, 0u) << "the percussion note kept its pitch effect";
    // Same note and same body as the refused call, so the refusal hangs on the type of effect and
    // not on the note being percussion as such.
    EXPECT_TRUE(DLNoteEffectsEdit(&note, kEffectLevel, true, true, false, plus3, 0.0f, -1.0f))
        << "a percussion note refused a Level";
}

// When an edit aims at some of an entry's layers, the entry is split: a copy takes the chosen
// layers and the old entry keeps the rest. Otherwise the edit would also change layers that were
// not chosen.
TEST_F(EffectEdits, TrackEntriesSplitForASubsetOfTheirLayers) {
    // The range has to be set before the entry is made, as the entry takes its span from it. The
    // copy is later checked for the same 1 to 3 seconds.
    SelectRange(1.0f, 3.0f);
    const float level[3] = {4.0f, U, U};
    std::vector<uint16_t> three = {3};
    struct Row { const char* name; std::vector<uint16_t> existing; std::vector<uint16_t> oldKeeps; };
    // In the second row the empty list stands for all layers. Taking out 3 cannot be done by
    // deleting an id, so the list has to be written out from the track's layers: 3, 5, 7 without 3
    // leaves 5, 7.
    const Row kRows[] = {{"{3, 5} gives up 3", {3, 5}, {5}}, {"every layer gives up 3", {}, {5, 7}}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Empties the track's list between rows, so the entry made next is at index 0 again and
        // the count of 2 after the split holds for both rows.
        EffectListFree(&DLTracks[0].effects, &DLTracks[0].effectCompanions, &DLTracks[0].effectCount,
                       &DLTracks[0].effectCapacity);
        ASSERT_EQ(DLTrackEffectSet(kEffectLevel, true, true, false, 0, Ids(row.existing),
                                   static_cast<uint16_t>(row.existing.size()), false, -1.0f, level, -1.0f),
                  0)
            << "the first entry was not made";
        // The last argument picks the pass: 0 accepts just an entry whose layers match exactly,
        // and 1 may split one. Nothing matches {3} yet, so the exact pass must find nothing and
        // leave the entry whole for the next call.
        EXPECT_EQ(DLTrackEffectsEdit(kEffectLevel, -1, three.data(), 1, false, 0), kNoTrackEffect)
            << "the exact pass accepted an entry of other layers";
        const uint16_t split = DLTrackEffectsEdit(kEffectLevel, -1, three.data(), 1, false, 1);
        ASSERT_NE(split, kNoTrackEffect) << "the entry was not split";
        ASSERT_EQ(DLTracks[0].effectCount, 2u);
        EXPECT_EQ(LayersOf(split), three) << "the copy is not for layer 3 alone";
        // With two entries the indices are 0 and 1, so 1 - split names the other one whichever
        // place the copy took.
        EXPECT_EQ(LayersOf(static_cast<uint16_t>(1 - split)), row.oldKeeps) << "the old entry kept the wrong layers";
        const EffectEntry& copy = DLTracks[0].effects[split];
        EXPECT_FLOAT_EQ(copy.currentSlots[0].value, 4.0f) << "the copy lost the value";
        EXPECT_EQ(copy.start, 1.0f);
        EXPECT_EQ(copy.end, 3.0f);
        // Shared slots would let an edit of the copy change the old entry too, which is just what
        // the split is meant to prevent.
        EXPECT_NE(copy.currentSlots, DLTracks[0].effects[1 - split].currentSlots) << "the copy shares its slots";
        // After a split the exact pass succeeds, so a further edit of layer 3 reuses the copy and
        // does not split again.
        EXPECT_EQ(DLTrackEffectsEdit(kEffectLevel, -1, three.data(), 1, false, 0), split)
            << "the copy is not found exactly afterwards";
    }
}

// A split needs room for one more entry. With none left, the refusal has to come before layer 3 is
// taken out of the old entry, or that layer would lose its effect with no copy to hold it.
TEST_F(EffectEdits, AFullListRefusesASplitAndStaysAsItWas) {
    SelectRange(1.0f, 3.0f);
    const float level[3] = {4.0f, U, U};
    // Goes in first, so it is at index 0, where the last check looks for its layers.
    ASSERT_EQ(DLTrackEffectSet(kEffectLevel, true, true, false, 0, Ids({3, 5}), 2, false, -1.0f, level, -1.0f), 0);
    // Fill the list with entries over other spans.
    DLTrack& track = DLTracks[0];
    while (track.effectCount < kEffectListLimit) {
        float values[2] = {1.0f, U};
        // The span of 5 to 6 seconds lies outside the selected 1 to 3, so these entries fill the
        // list without being candidates for the edit. Asserting on each append also ends the loop
        // if the list stops growing early.
        ASSERT_GE(EffectListAppend(kEffectLevel, &track.effects, &track.effectCompanions, &track.effectCount,
                                   &track.effectCapacity, values, true, -1.0f, 5.0f, 6.0f),
                  0);
    }
    std::vector<uint16_t> three = {3};
    EXPECT_EQ(DLTrackEffectsEdit(kEffectLevel, -1, three.data(), 1, false, 1), kNoTrackEffect)
        << "a split into a full list was reported as done";
    EXPECT_EQ(track.effectCount, kEffectListLimit) << "the full list changed";
    // The unchanged count alone would not show a half-done split, so the layer list is checked as
    // well.
    EXPECT_EQ(LayersOf(0), (std::vector<uint16_t>{3, 5})) << "the refused split took layers from the entry";
}

TEST_F(EffectEdits, EditRangeIsTheSelectionOrTheWholeTrack) {
    struct Row { const char* name; float start, end; float expectedStart, expectedEnd; };
    // A range needs an end after its start to count. Both 2 to 2 and -1 to -1 fall back to 0 up to
    // the far time, so an edit with nothing selected covers the whole track.
    const Row kRows[] = {{"a selected range", 1.0f, 3.0f, 1.0f, 3.0f},
                         {"an empty range", 2.0f, 2.0f, 0.0f, kEffectFarTime},
                         {"no range", -1.0f, -1.0f, 0.0f, kEffectFarTime}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SelectRange(row.start, row.end);
        float start = 0.0f;
        float end = 0.0f;
        DLEffectEditRange(&start, &end, nullptr);
        EXPECT_EQ(start, row.expectedStart);
        EXPECT_EQ(end, row.expectedEnd);
    }
}

// Follows a live control change from refusal to a stored envelope. The first accepted change makes
// an entry for its layer, later ones become points in it, and a record per layer and key keeps the
// time of the last change.
TEST_F(EffectEdits, LiveChangesBecomePointsOfTheLayersTrackEntry) {
    const float two[3] = {2.0f, U, U};
    const float five[3] = {5.0f, U, U};
    EXPECT_FALSE(DLRecordLiveEffect(-1, kEffectLevel, true, two, 3, -1, true, false, 1.0f))
        << "a change was recorded while nothing is recorded into";
    InputLayerTrack = 0;  // live input records into track 0, from 0 s, without a loop
    // Device 4 has no record here, while the other calls pass -1 and do not depend on one. Like
    // the other refusals, it must leave no entry behind, which the count of 1 further down
    // confirms.
    EXPECT_FALSE(DLRecordLiveEffect(4, kEffectLevel, true, two, 3, -1, true, false, 1.0f))
        << "a device without a device record was read";
    EXPECT_FALSE(DLRecordLiveEffect(-1, kEffectLevel, true, two, 42, -1, true, false, 1.0f))
        << "a layer the track does not have took a change";
    ASSERT_TRUE(DLRecordLiveEffect(-1, kEffectLevel, true, two, 3, -1, true, false, 1.0f));
    // Falls inside the entry made at 1.0, so it has to add a step there: 2 from 1.0 to 1.5, then
    // 5.
    ASSERT_TRUE(DLRecordLiveEffect(-1, kEffectLevel, true, five, 3, -1, true, false, 1.5f));
    ASSERT_EQ(DLTracks[0].effectCount, 1u) << "the second change made a second entry";
    const EffectEntry& entry = DLTracks[0].effects[0];
    EXPECT_EQ(LayersOf(0), (std::vector<uint16_t>{3}));
    EXPECT_EQ(entry.start, 1.0f) << "the entry does not start at the first change";
    EXPECT_EQ(entry.end, 8.0f) << "the entry does not run to the track's end";
    float value = 0.0f;
    // 1.2 lies between the changes at 1.0 and 1.5, and 1.8 lies after both. A ramp instead of a
    // step would give a value between 2 and 5 at 1.2.
    EffectEnvelopeEvaluate(&entry, &value, 0, false, 1.2f, 1.0f);
    EXPECT_NEAR(value, 2.0f, 1e-4f) << "the first change does not hold until the second";
    EffectEnvelopeEvaluate(&entry, &value, 0, false, 1.8f, 1.0f);
    EXPECT_NEAR(value, 5.0f, 1e-4f) << "the second change does not hold after it";
    // Two changes leave one record because both have the same layer and key. The second moves its
    // time from 1.0 to 1.5.
    ASSERT_EQ(LiveEffectRecordCount, 1u);
    EXPECT_EQ(LiveEffectRecords[0].time, 1.5f) << "the layer's last change time was not kept";
    // Row 0 is layer 3, the first one that SetUp lists, so the mark must be on the layer that was
    // played.
    EXPECT_NE(DLTrackTablesOf(&DLTracks[0])->layers[0].flags & kLayerLiveEffectsRecorded, 0u);
    EXPECT_TRUE(LiveEffectsChanged);

    // A full table still records the change but keeps no record of it.
    for (uint32_t i = LiveEffectRecordCount; i < kLiveEffectRecordLimit; ++i) {
        // Keeps the real record at index 0 and fills the rest with layer 9999 and differing keys,
        // so none of them can pass for layer 5 in the next call.
        LiveEffectRecords[i] = LiveEffectRecord{9999, i, 0.0f};
    }
    LiveEffectRecordCount = kLiveEffectRecordLimit;
    // Layer 5 has no record yet and there is no room for one. The effect matters more than the
    // record, so the call still succeeds and adds a second track entry beside layer 3's.
    ASSERT_TRUE(DLRecordLiveEffect(-1, kEffectLevel, true, two, 5, -1, true, false, 1.0f));
    EXPECT_EQ(LiveEffectRecordCount, kLiveEffectRecordLimit) << "the 1025th layer and key got a record";
    EXPECT_EQ(DLTracks[0].effectCount, 2u) << "the 1025th layer and key did not get its effect";
}
