// Trimming the bar lines scripts made beyond a track's notes: one line beyond the notes' end stays, the
// count never drops below the recorded count less one, and the FepList walk trims the documents whose
// recorded count is set.
#include <gtest/gtest.h>

#include <vector>

#include "document/selection/script_bar_trim.h"
#include "fep_owned_track_fixture.h"

namespace {

class ScriptBarTrim : public FepOwnedTrackFixture {
protected:
    // A track whose notes end at noteEnd (none when 0) with bar lines at 2, 4, 6, 8 and 10 s.
    int32_t AddBarredTrack(float noteEnd) {
        FixtureTrack table;
        if (noteEnd > 0.0f) table.notes = {FixtureNote{0.5f, 1.0f}, FixtureNote{1.0f, noteEnd}};
        const int32_t index = AddTrack(table);
        SetBarLines(index, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f});
        return index;
    }
};

}  // namespace

TEST_F(ScriptBarTrim, KeepsOneLineBeyondTheNotesAndTheRecordedFloor) {
    struct Row {
        const char* name;
        float noteEnd;
        int32_t recorded;
        std::vector<float> expected;
    };
    const Row rows[] = {
        {"notes end at 5 s, recorded 0", 5.0f, 0, {2.0f, 4.0f, 6.0f}},
        {"notes end at 5 s, recorded 3", 5.0f, 3, {2.0f, 4.0f, 6.0f}},
        {"recorded 5 keeps four lines", 5.0f, 5, {2.0f, 4.0f, 6.0f, 8.0f}},
        {"notes end on a line", 6.0f, 0, {2.0f, 4.0f, 6.0f, 8.0f}},
        {"no notes", 0.0f, 0, {2.0f}},
        {"notes past every line", 12.0f, 0, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddBarredTrack(row.noteEnd);
        DLTrimBarsToNotes(track, row.recorded);
        EXPECT_EQ(BarLines(track), row.expected) << "the script's bar lines were trimmed wrongly";
    }
}

TEST_F(ScriptBarTrim, TrimsEachDocumentByItsOwnRecordedCount) {
    const int32_t fepTrack = AddBarredTrack(5.0f);
    const int32_t cutTrack = AddBarredTrack(5.0f);
    const int32_t untouchedTrack = AddBarredTrack(5.0f);
    ASSERT_TRUE(MakeFepList(fepTrack, {cutTrack, untouchedTrack}));
    FepListEntry& entry = FepListEntries[0];
    entry.scriptMark = 0;
    entry.cuts[0].recordedBarCount = 0;  // the second cut keeps -1: no script made bars there

    DLTrimScriptBars(entry.cuts[0].fepId);
    EXPECT_EQ(BarLines(cutTrack).size(), 3u) << "the FepCut named by its id was not trimmed";
    EXPECT_EQ(BarLines(fepTrack).size(), 5u) << "trimming a FepCut reached its Fep";

    DLTrimScriptBars(0xFFFFFFFF);
    EXPECT_EQ(BarLines(fepTrack).size(), 3u) << "the all mode skipped the Fep";
    EXPECT_EQ(BarLines(untouchedTrack).size(), 5u) << "a document without a recorded count was trimmed";
}

TEST_F(ScriptBarTrim, AFepIdDoesNotReachItsFepCuts) {
    const int32_t fepTrack = AddBarredTrack(5.0f);
    const int32_t cutTrack = AddBarredTrack(5.0f);
    ASSERT_TRUE(MakeFepList(fepTrack, {cutTrack}));
    FepListEntries[0].scriptMark = 0;
    FepListEntries[0].cuts[0].recordedBarCount = 0;
    DLTrimScriptBars(FepListEntries[0].fepId);
    EXPECT_EQ(BarLines(fepTrack).size(), 3u) << "the Fep named by its id was not trimmed";
    EXPECT_EQ(BarLines(cutTrack).size(), 5u) << "the Fep's id trimmed its FepCut too";
}
