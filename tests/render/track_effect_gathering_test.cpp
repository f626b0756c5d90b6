// Gathering the effects that act on a note from outside its own list: the track-level entries over
// the note's span that its layer passes, the Warp Time / Fit To Bars selection, then the entries of its
// group and of the groups enclosing it; and the questions note rendering asks of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/notes/note_group_tree.h"
#include "render/effects/effect_gathering.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "effect_list_fixture.h"
#include "render_body_fixture.h"

namespace {

// Checks which effect entries from outside a note's own list reach it, in what order, and how the
// questions asked before rendering are answered. The tests put entries on the track, on groups or
// on the body, then ask about note 1. In the gathering tests each entry has a distinct first
// value, so the gathered array can be compared as a plain list of numbers. Lists and groups hang
// on shared fixture records, so TearDown frees the groups before the base fixture goes down.
class TrackEffectGathering : public RenderBodyFixture {
protected:
    struct TrackRow {
        uint32_t type;
        float value;  // identifies the entry
        float start;
        float end;
        std::vector<uint16_t> layers;  // the layer filter; {} with everyLayer = every layer
        bool everyLayer;
    };

    void SetUp() override {
        RenderBodyFixture::SetUp();
        BodyOf(1)->layerBlock[0].layerId = 3;  // note 1 spans [1.0, 1.1): 10 frames of 0.01 s
    }

    void TearDown() override {
        NoteGroupsFreeDetached(DLTracks[track].groupHead);
        DLTracks[track].groupHead = nullptr;
        RenderBodyFixture::TearDown();
    }

    // Fills the track's list from rows given in order of start.
    void SetTrackList(const std::vector<TrackRow>& rows) {
        DLTrack& record = DLTracks[track];
        for (const TrackRow& row : rows) {
            float values[kEffectValueSlotLimit] = {row.value, 0.0f};
            const int32_t index = EffectListAppend(row.type, &record.effects, &record.effectCompanions,
                                                   &record.effectCount, &record.effectCapacity, values, true, -1.0f,
                                                   row.start, row.end);
            ASSERT_GE(index, 0) << "a track entry could not be added";
            if (row.everyLayer) continue;
            LayerIdList& filter = record.effectCompanions[index];
            // Room for one id more than needed means a filter with no layers still gets a real
            // allocation with a count of 0; a request for zero bytes might return null.
            filter.layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (row.layers.size() + 1)));
            filter.count = static_cast<uint16_t>(row.layers.size());
            for (size_t i = 0; i < row.layers.size(); ++i) filter.layerIds[i] = row.layers[i];
        }
    }

    // Adds a group holding Level entries of the given values.
    NoteGroupNode* AddGroup(uint32_t id, uint32_t parentId, float start, float end, std::vector<float> levels) {
        return AddLevelGroup(track, id, parentId, start, end, levels);
    }

    // The identifying values of the entries gathered for note 1.
    std::vector<float> Gather(bool warpsOnly, bool includeOthers, int32_t trackIndex = -1) {
        EffectEntry* entries = nullptr;
        const uint16_t count =
            DLGatherTrackEffects(BodyOf(1), &NoteAt(track, 1), trackIndex, &entries, warpsOnly, includeOthers);
        std::vector<float> values;
        for (uint16_t i = 0; i < count; ++i) values.push_back(entries[i].currentSlots[0].value);
        EXPECT_EQ(count == 0, entries == nullptr) << "the array should exist exactly when entries were gathered";
        std::free(entries);
        return values;
    }
};

TEST_F(TrackEffectGathering, SpanLayerFilterAndWarpSelection) {
    // An entry that merely touches the note is left out: the first ends at 1.0, where the note
    // starts, and the last starts at 1.1, where it ends. Of those that overlap, 3.0 is dropped
    // because its filter is empty and 5.0 because it lists only layer 7, while 4.0 passes since
    // {5, 3} contains the note's layer 3.
    SetTrackList({
        {6, 1.0f, 0.5f, 1.0f, {}, true},     // ends exactly at the note's start
        {6, 2.0f, 0.9f, 1.05f, {}, true},    // overlaps the start, every layer
        {6, 3.0f, 1.0f, 2.0f, {}, false},    // a filter that lists no layer
        {18, 0.5f, 1.0f, 1.1f, {}, true},    // Warp Time over the note
        {6, 4.0f, 1.02f, 1.03f, {5, 3}, false},  // the note's layer among others
        {6, 5.0f, 1.05f, 1.2f, {7}, false},  // another layer only
        {6, 6.0f, 1.1f, 1.3f, {}, true},     // starts exactly at the note's end
    });
    struct Row {
        const char* name;
        bool warpsOnly;
        bool includeOthers;
        std::vector<float> expected;
    };
    // The two switches are independent despite the name warpsOnly: one admits Warp Time entries,
    // the other admits the rest. With both set the list order is kept, so 0.5 stands between 2.0
    // and 4.0.
    const Row rows[] = {
        {"every entry but warps", false, true, {2.0f, 4.0f}},
        {"warps only", true, false, {0.5f}},
        {"warps and the others", true, true, {2.0f, 0.5f, 4.0f}},
        {"neither", false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Gather(row.warpsOnly, row.includeOthers), row.expected) << "the wrong entries act on the note";
    }
    EXPECT_TRUE(Gather(false, true, 7).empty()) << "a track index outside the table gathered entries";
}

TEST_F(TrackEffectGathering, GroupEntriesFollowTheTrackEntriesInnerGroupFirst) {
    SetTrackList({{6, 2.0f, 0.9f, 1.05f, {}, true}});
    AddGroup(20, 0, 0.0f, 4.0f, {9.0f});
    // Group 21 names 20 as its parent and the note is put in 21 only, so the entry of 20 can reach
    // the note through the parent link alone.
    AddGroup(21, 20, 1.0f, 3.0f, {7.0f, 8.0f});
    NoteAt(track, 1).groupId = 21;

    EffectEntry* entries = nullptr;
    const uint16_t count = DLGatherTrackEffects(BodyOf(1), &NoteAt(track, 1), -1, &entries, false, true);
    ASSERT_EQ(count, 4) << "the group chain's entries were not all gathered";
    const float expectedValue[] = {2.0f, 7.0f, 8.0f, 9.0f};
    // The track entry keeps its own range and is not cut to the note's span, while the entries of
    // group 21 take 1.0 to 3.0 and that of group 20 takes 0.0 to 4.0.
    const float expectedStart[] = {0.9f, 1.0f, 1.0f, 0.0f};
    const float expectedEnd[] = {1.05f, 3.0f, 3.0f, 4.0f};
    for (uint16_t i = 0; i < count; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(entries[i].currentSlots[0].value, expectedValue[i]) << "entries gathered out of order";
        EXPECT_FLOAT_EQ(entries[i].start, expectedStart[i]) << "a group entry did not take its group's range";
        EXPECT_FLOAT_EQ(entries[i].end, expectedEnd[i]) << "a group entry did not take its group's range";
    }
    std::free(entries);

    NoteAt(track, 1).groupId = 99;  // a group that no longer exists adds nothing
    EXPECT_EQ(Gather(false, true), std::vector<float>{2.0f}) << "a deleted group still added entries";
    NoteAt(track, 1).groupId = 0;
}

TEST_F(TrackEffectGathering, QuestionsBeforeRendering) {
    struct Row {
        const char* name;
        uint32_t type;
        float value;
        bool onTrack;      // a track-level entry over the note, else one of the body's own
        bool percussion;
        bool followsChords;
        bool referenceWithWarps;
        bool referenceWithoutWarps;
        bool repair;
        bool pitch;
    };
    // An active pitch shift needs the reference copy in both modes, Warp Time only when warps are
    // counted, and a formant shift not at all, though it counts as a pitch effect. The percussion
    // flag removes the need for the copy but leaves the pitch answer true. In the last row the
    // track's flag gives both answers, since a Level entry alone gives neither.
    const Row rows[] = {
        {"active Shift Pitch of its own", 15, 2.0f, false, false, false, true, true, false, true},
        {"neutral Shift Pitch", 15, 0.0f, false, false, false, false, false, false, false},
        {"Shift Formant", 9, 3.0f, false, false, false, false, false, false, true},
        {"Warp Time on the track", 18, 0.5f, true, false, false, true, false, false, false},
        {"Level on the track", 6, 3.0f, true, false, false, false, false, false, false},
        {"Fundamental Level", 53, 20.0f, false, false, false, false, false, true, false},
        {"repair on the track", 51, 20.0f, true, false, false, false, false, true, false},
        {"percussion note with Shift Pitch", 15, 2.0f, false, true, false, false, false, false, true},
        {"track that follows its chords", 6, 3.0f, false, false, true, true, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLNoteData* body = BodyOf(1);
        DLTrack& record = DLTracks[track];
        float values[kEffectValueSlotLimit] = {row.value, 0.0f};
        if (row.onTrack) {
            ASSERT_GE(EffectListAppend(row.type, &record.effects, &record.effectCompanions, &record.effectCount,
                                       &record.effectCapacity, values, true, -1.0f, 1.0f, 1.1f),
                      0);
        } else {
            // The body's own entry carries -1 for both times and no companion list, while a track
            // entry needs a range that overlaps the note.
            ASSERT_GE(EffectListAppend(row.type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                       values, true, -1.0f, -1.0f, -1.0f),
                      0);
        }
        const int16_t savedFlags = body->flags;
        if (row.percussion) body->flags |= kNoteDataPercussion;
        if (row.followsChords) record.flags |= kTrackFlagAutoScale;
        const DLNote* note = &NoteAt(track, 1);

        EXPECT_EQ(DLNoteNeedsReferenceCopy(body, note, true, -1), row.referenceWithWarps)
            << "the reference copy test (with warps) is wrong";
        EXPECT_EQ(DLNoteNeedsReferenceCopy(body, note, false, -1), row.referenceWithoutWarps)
            << "the reference copy test (without warps) is wrong";
        EXPECT_EQ(DLNoteHasRepairEffects(body, note, 1, -1), row.repair) << "the repair test is wrong";
        // Asked for the repair rows too: a frame step of 2 gives no even where a step of 1 finds
        // repairs.
        EXPECT_FALSE(DLNoteHasRepairEffects(body, note, 2, -1)) << "repairs were found for a frame step of 2";
        EXPECT_EQ(DLNoteHasPitchEffects(body, note, -1), row.pitch) << "the pitch effect test is wrong";
        // Index 9 must give no even in the rows where -1 gives yes, so a bad track outweighs the
        // body's own effects.
        EXPECT_FALSE(DLNoteNeedsReferenceCopy(body, note, true, 9)) << "a bad track asked for a reference copy";

        // The rows share one body and one track, so flags and lists are put back here; an entry
        // left behind would change the next row's answers. Both lists are freed although a row
        // fills just one, so EffectListFree also runs on an empty list.
        body->flags = savedFlags;
        record.flags = static_cast<uint8_t>(record.flags & ~kTrackFlagAutoScale);
        EffectListFree(&body->effects, nullptr, &body->effectCount, &body->effectCapacity);
        EffectListFree(&record.effects, &record.effectCompanions, &record.effectCount, &record.effectCapacity);
    }
}

}  // namespace
