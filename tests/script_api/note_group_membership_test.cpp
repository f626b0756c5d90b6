// Note groups: including and excluding notes and groups (also while a loop over the group runs), the
// time and pitch range attributes, validation of the group's note set, and the release of the set with
// the group, never of the two sets its track keeps.
#include "script_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_set.h"
#include "document/selection/saved_selection.h"
#include "document/script_index_notices.h"
#include "script_api/script_object_records.h"
#include "storage/fep_list.h"

namespace {

// The tests build a note set in C++, wrap it in a script NoteGroup and keep the set's id. Script
// code then changes the group while the test reads the same set through that id, so both sides
// look at one list of indexes. Results held as Python lists of notes are compared by the index
// stored in each Note object.
class NoteGroups : public ScriptApiFixture {
protected:
    // Runs "g = quendal.NoteGroup(fep, <set of notes>)".
    uint32_t MakeGroup(const std::vector<uint32_t>& notes, const char* name = "g") {
        // The script object refers to the set by this id. Calling the helper again with the same
        // name rebinds that variable, so the earlier group loses this reference.
        const uint32_t id = MakeNoteSet(notes);
        Run(std::string(name) + " = quendal.NoteGroup(fep, " + std::to_string(id) + ")\n");
        return id;
    }
    // The note indexes of the group's set.
    std::vector<uint32_t> Members(uint32_t id) {
        const NoteSet* set = NoteSetFind(id);
        // A missing set and an empty one both give an empty list. Tests that care about the
        // difference must ask NoteSetFind directly.
        if (set == nullptr) return {};
        return std::vector<uint32_t>(set->indexes, set->indexes + set->count);
    }
    // The note indexes of a list of Note objects.
    std::vector<int32_t> NoteIndexes(const char* list) {
        std::vector<int32_t> indexes;
        PyObject* items = Global(list);
        for (Py_ssize_t i = 0; items != nullptr && i < PyList_Size(items); ++i) {
            // The index is read when the helper runs and not when the loop returned the note, so a
            // renumbering in between shows in the result. The cast requires that the list holds
            // Note objects only.
            indexes.push_back(reinterpret_cast<NoteObject*>(PyList_GetItem(items, i))->index);
        }
        return indexes;
    }
};

TEST_F(NoteGroups, IncludeAndExcludeChangeTheMembers) {
    const uint32_t id = MakeGroup({1, 3, 5});
    const uint32_t other = MakeGroup({0, 3, 6}, "other");
    struct Row {
        std::string call;
        std::vector<uint32_t> members;
    };
    // The rows build on each other and must stay in this order. Including note 3 twice and
    // excluding the absent note 4 change nothing; excluding {0, 3, 6} from {1, 2, 3, 5, 6} removes
    // 3 and 6 and passes over 0. In the last row source and target are the same set, which shrinks
    // while it is being read.
    const std::vector<Row> rows = {
        {"g.include(quendal.Note(fep, 2))", {1, 2, 3, 5}},
        {"g.include(notes=quendal.Note(fep, 3))", {1, 2, 3, 5}},
        {"g.exclude(quendal.Note(fep, 4))", {1, 2, 3, 5}},
        {"g.include(other)", {0, 1, 2, 3, 5, 6}},
        {"g.exclude(quendal.Note(fep, 0))", {1, 2, 3, 5, 6}},
        {"g.exclude(other)", {1, 2, 5}},
        {"g.exclude(g)", {}},
    };
    for (const Row& row : rows) {
        Run("result = " + row.call + "\n");
        EXPECT_EQ(Members(id), row.members) << row.call;
        EXPECT_EQ(Repr("result is g"), "True") << row.call << " must return the group";
    }
    // The other group served as an argument twice, once for including and once for excluding.
    EXPECT_EQ(Members(other), (std::vector<uint32_t>{0, 3, 6})) << "the source group must not change";
    EXPECT_EQ(Raised("g.include(5)"),
              std::make_pair(std::string("TypeError"), std::string("'notes' must be a Note or a NoteGroup")));
}

TEST_F(NoteGroups, NotesOfAnotherFepAreRefused) {
    FixtureTrack table;
    FixtureNote note;
    note.frames = kFrames;
    table.notes.push_back(note);
    const int32_t otherTrack = AddTrack(table, false);
    ASSERT_GE(otherTrack, 0);
    // The first listed Fep gets a cut that shows the second track, which makes a second Fep for
    // the script to open.
    FepListEntry& entry = FepListEntries[0];
    entry.cuts = static_cast<FepCutEntry*>(std::calloc(1, sizeof(FepCutEntry)));
    ASSERT_NE(entry.cuts, nullptr);
    entry.cutCount = 1;
    FepCutEntryInit(&entry.cuts[0], 0);
    // Set after the init call, so that nothing written there can replace the track.
    entry.cuts[0].track = otherTrack;
    MakeGroup({1});
    Run("cut = quendal.Fep(" + std::to_string(entry.cuts[0].fepId) + ", -1)\n");
    // Index 0 exists in both Feps, so the refusal must come from comparing the Feps and not from
    // an index out of range.
    EXPECT_EQ(Raised("g.include(quendal.Note(cut, 0))"),
              std::make_pair(std::string("ValueError"),
                             std::string("'notes' needs to be in the same Fep as the NoteGroup")));
}

TEST_F(NoteGroups, ALoopKeepsItsPlaceWhileNotesComeAndGo) {
    MakeGroup({1, 3, 5, 7});
    // After notes 1 and 3 the exclusion leaves {1, 5, 7}. A loop that only counted positions would
    // go on at position 2 and skip note 5.
    Run("it = iter(g)\nseen = [next(it), next(it)]\ng.exclude(seen[1])\nseen += list(it)\n");
    EXPECT_EQ(NoteIndexes("seen"), (std::vector<int32_t>{1, 3, 5, 7}))
        << "excluding the note just returned must let the loop go on with the one that followed it";

    MakeGroup({3, 5, 7});
    // Including note 0 moves the others up to {0, 3, 5, 7}, where position 2 holds note 5 again.
    // The loop must shift its place by one and then find 6 and 7.
    Run("it = iter(g)\nseen = [next(it), next(it)]\ng.include(quendal.Note(fep, 0))\n"
        "g.include(quendal.Note(fep, 6))\nseen += list(it)\n");
    EXPECT_EQ(NoteIndexes("seen"), (std::vector<int32_t>{3, 5, 6, 7}))
        << "a lower note included must not bring the note just returned back; a higher one is visited";

    MakeGroup({2, 4, 6});
    // Once note 2 is gone there is no earlier note to hold the place, so the loop begins anew on
    // {4, 6} and visits both.
    Run("it = iter(g)\nseen = [next(it)]\ng.exclude(seen[0])\nseen += list(it)\n");
    EXPECT_EQ(NoteIndexes("seen"), (std::vector<int32_t>{2, 4, 6})) << "excluding the first item must restart";
    Run("items = list(g)\n");
    PyObject* items = Global("items");
    ASSERT_EQ(PyList_Size(items), 2);
    // Progress is the position divided by the group's size: the second of two notes gives 1 / 2.
    EXPECT_EQ(reinterpret_cast<NoteObject*>(PyList_GetItem(items, 1))->progress, 0.5);
}

TEST_F(NoteGroups, ALoopFollowsNotesTheModelRemoves) {
    const uint32_t id = MakeGroup({1, 3, 5, 7});
    Run("it = iter(g)\nseen = [next(it), next(it)]\n");
    // The model takes notes 2 and 3 out of the track and the group, renumbering the later ones.
    NoteSet* set = NoteSetFind(id);
    // The notice says that two notes from index 2 on are gone, so the old notes 5 and 7 are now 3
    // and 5. The test then writes the set to match, as the loop reads its next note from there.
    ScriptFepNotesShifted(fepId_, 2, -2);
    set->indexes[0] = 1;
    set->indexes[1] = 3;
    set->indexes[2] = 5;
    set->count = 3;
    Run("rest = list(it)\n");
    // The new note 3 is the old note 5. It must be visited although it carries the same index as
    // the deleted note that was returned last.
    EXPECT_EQ(NoteIndexes("rest"), (std::vector<int32_t>{3, 5}))
        << "after the note just returned was deleted the loop must go on with the note that followed it";
}

TEST_F(NoteGroups, TimeAndPitchRangeAttributes) {
    MakeGroup({2, 3});
    // Notes 2 and 3 start at 1.0 and 1.5 s, and the later one ends at 1.5 + 0.2 = 1.7 s. The long
    // decimal is 1.7 held in single precision.
    EXPECT_EQ(Repr("g.start, g.end, g.number_of_notes, len(g)"), "(1.0, 1.7000000476837158, 2, 2)");
    struct Row {
        std::string assignment;
        std::string state;  // start, end afterwards
    };
    // Each row starts from the state left by the one before. A start below zero becomes 0, a start
    // after the end stops at the end, and an end before the start stops at the start, so the range
    // never turns round.
    const std::vector<Row> rows = {
        {"g.start = -3", "(0.0, 1.7000000476837158)"},
        {"g.start = 5", "(1.7000000476837158, 1.7000000476837158)"},
        {"g.end = 2.5", "(1.7000000476837158, 2.5)"},
        {"g.end = 1", "(1.7000000476837158, 1.7000000476837158)"},
        {"g.start = 1", "(1.0, 1.7000000476837158)"},
    };
    for (const Row& row : rows) {
        Run(row.assignment + "\n");
        EXPECT_EQ(Repr("g.start, g.end"), row.state) << row.assignment;
    }
    EXPECT_EQ(Repr("g.duration"), "0.7000000476837158");
    EXPECT_EQ(Raised("g.end = 'x'"),
              std::make_pair(std::string("TypeError"), std::string("A NoteGroup's end time must be set to a number")));
    EXPECT_EQ(Raised("del g.start"),
              std::make_pair(std::string("AttributeError"), std::string("A NoteGroup's start time cannot be deleted")));
    Run("g.pitch_lower = quendal.frequency(220.0)\ng.pitch_upper = quendal.frequency(880.0)\n");
    EXPECT_EQ(Repr("g.pitch_lower.frequency, g.pitch_upper.frequency"), "(220.0, 880.0)");
    // Pitch limits take a pitch object; a plain number is refused.
    EXPECT_EQ(Raised("g.pitch_upper = 3").first, "TypeError");
    EXPECT_EQ(Raised("del g.pitch_lower").second, "A NoteGroup's pitch_lower cannot be deleted");
}

TEST_F(NoteGroups, AGroupNeedsItsSetAndFreesItWhenDropped) {
    EXPECT_EQ(Raised("quendal.NoteGroup(fep, 4000000)"),
              std::make_pair(std::string("ValueError"), std::string("NoteGroup not found")));
    const uint32_t gone = MakeGroup({1});
    // The set is removed while the script still holds its group. The group must notice this at its
    // next use and raise an error, here of another type than the one for an unknown id at
    // construction.
    NoteSetRemove(gone);
    EXPECT_EQ(Raised("len(g)"),
              std::make_pair(std::string("RuntimeError"), "NoteGroup not found (2)" + ReportSuffix()));

    const uint32_t made = MakeGroup({1, 2});
    // These two sets belong to the track. Groups may refer to them but must not free them.
    const uint32_t saved = NoteSelectionSavedSetId(track_, true);
    const uint32_t range = NoteSelectionSavedRangeId(track_, true);
    // All three groups are dropped together, and the collection also releases objects kept alive
    // by reference cycles. Only the set made for g may go with its group.
    Run("own = quendal.NoteGroup(fep, " + std::to_string(saved) + ")\nloop = quendal.NoteGroup(fep, " +
        std::to_string(range) + ")\ndel g, own, loop\ngc.collect()\n");
    EXPECT_EQ(NoteSetFind(made), nullptr) << "a dropped group must free its note set";
    EXPECT_NE(NoteSetFind(saved), nullptr) << "the track's saved selection must survive its group";
    EXPECT_NE(NoteSetFind(range), nullptr) << "the track's selected range must survive its group";
}

}  // namespace
