// The attributes of a Fep as scripts read and set them: the cached selection, bars and level objects,
// the bar times, the names and files, show_fepcuts, the time signature (the default one while the Fep
// has none) and level with their refusals, a whole-time selection seen as every note,
// and the loop progress and playback time of a Fep that is not in a loop or playing.
#include <cmath>
#include <string>
#include <vector>

#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "render/mix_gains.h"
#include "script_fixture.h"
#include "storage/fep_list.h"

namespace {

struct AttributeRow {
    std::string expression;
    std::string result;  // repr of the value, or "<type>: <text>" of the error
};

class FepAttributes : public ScriptApiFixture {
protected:
    // Evaluates each row's expression inside a script call and compares with its result.
    void CheckRows(const std::vector<AttributeRow>& rows) {
        for (const AttributeRow& row : rows) {
            const auto raised = RaisedInScriptCall("value = " + row.expression);
            const std::string outcome = raised.first.empty() ? Repr("value") : raised.first + ": " + raised.second;
            EXPECT_EQ(outcome, row.result) << row.expression;
        }
    }
    FepListEntry& Entry() {
        for (uint32_t i = 0; i < FepListCount; ++i) {
            if (FepListEntries[i].fepId == fepId_) return FepListEntries[i];
        }
        ADD_FAILURE() << "the fixture's Fep is not in the FepList";
        return FepListEntries[0];
    }
    int16_t Level() const { return DLTracks[track_].mixValues[kTrackMixMaster]; }
};

TEST_F(FepAttributes, SelectionBarsAndNotes) {
    // Eight notes start every 0.5 s; five bars end at 1, 2, 3, 4 and 5 s.
    CheckRows({
        {"fep.selected_notes is fep.selected_notes", "True"},
        {"fep.selected_time_range is fep.selected_time_range", "False"},
        {"type(fep.loop_time_range).__name__", "'TimeRange'"},
        {"fep.bars is fep.bars", "True"},
        {"(fep.bars.first, fep.bars.last)", "(1, 5)"},
        {"len(fep.notes)", "8"},
        {"(fep.start, fep.end, fep.number_of_bars)", "(0.0, 5.0, 5)"},
        {"len(fep.fepcuts)", "0"},
        {"fep.progress", "RuntimeError: Progress of Fep through a loop not available"},
        {"fep.playback_time", "None"},
    });
    EXPECT_NE(DLTracks[track_].selectionSetId, 0u) << "reading the selected notes must make the track's selection set";
    EXPECT_NE(DLTracks[track_].rangeSetId, 0u) << "reading the loop range must make the track's range set";
}

TEST_F(FepAttributes, SelectedBarRangeFollowsTheSelectedTime) {
    NoteSetsInit();
    NoteSet* selection = NoteSetFind(0);
    ASSERT_NE(selection, nullptr);
    selection->start = -1.0f;
    selection->end = -1.0f;
    EXPECT_EQ(Repr("fep.selected_bar_range"), "None") << "without a selected time there is no bar range";
    selection->start = 1.5f;
    selection->end = 3.5f;
    EXPECT_EQ(Repr("(lambda r: (r.first, r.last))(fep.selected_bar_range)"), "(2, 4)")
        << "1.5 s to 3.5 s touches the second to the fourth bar";
}

TEST_F(FepAttributes, BarsOfAFepWithoutBarsAreMadeOnceBarsExist) {
    DLTracks[track_].barCount = 0;
    EXPECT_EQ(Repr("fep.bars, fep.start == fep.end, fep.number_of_bars"), "(None, True, 0)")
        << "a Fep without bars has no bar range and ends where it starts";
    DLTracks[track_].barCount = 2;
    EXPECT_EQ(Repr("fep.bars is fep.bars, fep.bars.last"), "(True, 2)")
        << "once bars exist the bar range is made and kept";
}

TEST_F(FepAttributes, NameAndShowFepcuts) {
    const std::string longName(200, 'n');
    CheckRows({
        {"setattr(fep, 'name', 'Bass line') or fep.name", "'Bass line'"},
        {"setattr(fep, 'name', '" + longName + "') or len(fep.name)", "127"},
        {"setattr(fep, 'name', '')", "RuntimeError: Fep name cannot be empty"},
        {"setattr(fep, 'name', 5)", "TypeError: A Fep's name must be a string"},
        {"delattr(fep, 'name')", "AttributeError: A Fep's name cannot be deleted"},
        {"fep.file_name.endswith('.fep')", "True"},
        {"fep.video_file_name", "None"},
        {"fep.show_fepcuts", "False"},
        {"setattr(fep, 'show_fepcuts', 1) or fep.show_fepcuts", "True"},
        {"setattr(fep, 'show_fepcuts', [])", "None"},
        {"setattr(fep, 'show_fepcuts', type('NoTruth', (), {'__bool__': lambda self: 1 / 0})())",
         "TypeError: 'show_fepcuts' must be set to True or False"},
        {"delattr(fep, 'show_fepcuts')", "AttributeError: A Fep's show_fepcuts status cannot be deleted"},
    });
    EXPECT_EQ(Entry().flags & kFepShowCuts, 0) << "show_fepcuts set to an empty list must clear the flag";
    EXPECT_EQ(std::u16string(Entry().name), std::u16string(127, u'n')) << "a long name must be cut to 127 characters";
    EXPECT_EQ(Entry().flags & kFepChanged, 0) << "renaming through a script must not mark the Fep changed";
}

TEST_F(FepAttributes, TimeSignature) {
    CheckRows({
        {"setattr(fep, 'time_signature', quendal.TimeSignature(6, 8))", "None"},
        {"(fep.time_signature.beats, fep.time_signature.beat_unit)", "(6, 8)"},
        {"setattr(fep, 'time_signature', quendal.TimeSignature(12, 8))",
         "TypeError: 'beats' must be 2, 3, 4, 6 or 9"},
        {"setattr(fep, 'time_signature', quendal.TimeSignature(3, 16))", "TypeError: 'beat_unit' must be 2, 4 or 8"},
        {"setattr(fep, 'time_signature', (3, 4))",
         "TypeError: A Fep's time_signature must be set to a TimeSignature object"},
        {"setattr(fep, 'time_signature', (lambda t: (setattr(t, 'beats', 'x'), t)[1])(quendal.TimeSignature(3, 4)))",
         "TypeError: 'str' object cannot be interpreted as an integer"},
        {"delattr(fep, 'time_signature')", "AttributeError: A Fep's time_signature cannot be deleted"},
    });
    EXPECT_EQ(DLTracks[track_].timeSigNumerator, 6u) << "a refused time signature must leave the last one";
    EXPECT_EQ(DLTracks[track_].timeSigDenominator, 8u);
    EXPECT_EQ(DLTracks[track_].barCount, 5u) << "the bar lines stay as they were";
}

TEST_F(FepAttributes, AFepWithoutItsOwnMetreTellsTheOneItsViewShows) {
    // A fepped Fep has no time signature of its own until one is chosen; it works in the default one.
    DLTracks[track_].timeSigNumerator = 0;
    DLTracks[track_].timeSigDenominator = 0;
    const uint8_t top = DefaultTimeSigTop;
    const uint8_t bottom = DefaultTimeSigBottom;
    for (const auto& [numerator, denominator] : {std::pair<uint8_t, uint8_t>{4, 4}, {3, 4}}) {
        DefaultTimeSigTop = numerator;
        DefaultTimeSigBottom = denominator;
        CheckRows({{"(fep.time_signature.beats, fep.time_signature.beat_unit)",
                    "(" + std::to_string(numerator) + ", " + std::to_string(denominator) + ")"}});
    }
    DefaultTimeSigTop = top;
    DefaultTimeSigBottom = bottom;
}

// Command+A selects the whole time: no note is listed and the extent runs to 999999 s. A script sees
// what that stands for: every note, and the time up to the Fep's end.
TEST_F(FepAttributes, AWholeTimeSelectionGivesScriptsEveryNoteAndTheFepsTime) {
    NoteSetsInit();
    ASSERT_EQ(DLCurrentTrack, track_);
    NoteSelectWholeRange();
    ASSERT_EQ(NoteSelectionSet->count, 0u);
    CheckRows({
        {"len(fep.selected_notes)", "8"},
        {"(fep.selected_time_range.start, fep.selected_time_range.end)", "(0.0, 5.0)"},
        {"len(fep.note_group(fep.selected_time_range.start, fep.selected_time_range.end))", "8"},
    });
    // A script that edits notes but leaves the selection alone leaves the user's whole-time selection.
    RunInScriptCall("quendal.Note(fep, 2).pitch = quendal.midi_number(50)");
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "the whole-time selection became a list of notes";
    EXPECT_EQ(NoteSelectionSet->end, kWholeRangeEnd) << "the whole-time selection lost its extent";
    EXPECT_TRUE(SelectionCoversAll);
    // An ordinary selection is seen as it is.
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
    NoteSelect(3, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate, kSelectOptionsNone);
    CheckRows({{"[n.start for n in fep.selected_notes]", "[1.5]"}});
}

TEST_F(FepAttributes, LevelIsClampedRoundedAndBoundToItsFep) {
    struct Case {
        const char* decibels;
        int16_t stored;  // 1/128 dB
    };
    for (const Case& c : std::vector<Case>{{"40", 3840}, {"-45", -3840}, {"-0.004", -1}, {"0.004", 1},
                                           {"6", 768}}) {
        RunInScriptCall(std::string("fep.level = quendal.db(") + c.decibels + ")\n");
        EXPECT_EQ(Level(), c.stored) << "a level of " << c.decibels << " dB is stored wrongly";
    }
    RunInScriptCall("first = fep.level\n");
    EXPECT_EQ(Repr("first is fep.level, first._owner is fep, round(quendal.Fep(fep_id, -1).level.db, 3)"),
              "(True, True, 6.0)")
        << "the level is cached, bound to its Fep, and read from the track by a new Fep object";
    RunInScriptCall("second = quendal.db(-6)\nfep.level = second\n");
    EXPECT_EQ(Repr("fep.level is second, second._owner is fep, first._owner"), "(True, True, None)")
        << "a new level object replaces the cached one, which lets go of the Fep";
    EXPECT_EQ(RaisedInScriptCall("fep.level = 3").second, "A Fep's level must be set to a Volume object");
    EXPECT_EQ(RaisedInScriptCall("del fep.level").second, "A Fep's level cannot be deleted");
    EXPECT_EQ(Level(), -768) << "refused levels must leave the level alone";
}

}  // namespace
