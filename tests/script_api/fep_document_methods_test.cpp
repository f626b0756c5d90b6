// The Fep as a FepList document in FepScripts: add_fepcut reads a Fep file (found beside the running
// script, or by its absolute path) into a new FepCut; remove takes a Fep or FepCut out of the FepList
// and keeps the Fep's file, delete also deletes the file; the removed object stands for nothing after.
// Bars and bar ranges moved into another Fep go on denoting the same bar numbers, now of that Fep.
#include "fep_list_fixture.h"

#include <string>
#include <utility>

#include "document/feps/fep_cuts.h"
#include "document/tracks/track_table.h"
#include "platform/file_operations.h"
#include "document/script_context_state.h"
#include "storage/fep_list.h"

namespace {

using Error = std::pair<std::string, std::string>;

// The tests work on the Python objects and also on the C++ tables behind them (FepListEntries,
// DLTracks), so an object that answers well over a wrong table still fails.
class FepDocumentMethods : public FepListScriptFixture {
protected:
    static bool Exists(const std::string& path) { return FileExists(Utf8ToWide(path).c_str()) != 0; }
};

// The fixture track itself is saved as Tune.fep, so the notes and bars expected of the new FepCuts
// are those of the fixture.
TEST_F(FepDocumentMethods, AddFepcutReadsAFepFileIntoANewFepCut) {
    const std::string scripts = FreshTestFolder("add_fepcut_script");
    ASSERT_TRUE(WriteFixtureProject(scripts + "/Tune.fep"));
    // A script's code runs: its folder comes from the library.
    Run("quendal._fepscript_folder = lambda: " + Quoted(scripts) + "\n");
    // The earlier value is kept because the state is global to the process; it is put back at the
    // end of the test.
    const int32_t context = ScriptContextState;
    ScriptContextState = 0;

    // The two refusals differ in type: an empty name is a RuntimeError, while a name with no file
    // behind it is a FileNotFoundError.
    EXPECT_EQ(Raised("fep.add_fepcut('')"), Error("RuntimeError", "A valid file name must be specified."));
    EXPECT_EQ(Raised("fep.add_fepcut(file='Missing.fep')"),
              Error("FileNotFoundError", "Fepcut could not be added - file does not exist"));
    EXPECT_EQ(FepListEntries[0].cutCount, 0u) << "a refused add_fepcut must not leave a FepCut behind";

    // The same file is added twice, first by a bare name that needs the folder set above, then by
    // its full path. The second add must give a FepCut of its own, hence the count of 2.
    Run("cut = fep.add_fepcut('Tune.fep')\nabsolute = fep.add_fepcut(" + Quoted(scripts + "/Tune.fep") + ")\n");
    ASSERT_EQ(FepListEntries[0].cutCount, 2u) << "each add_fepcut must add one FepCut";
    const FepCutEntry& cut = FepListEntries[0].cuts[0];
    EXPECT_EQ(WideToUtf8(cut.name), "Tune") << "the FepCut is named after the file without its extension";
    EXPECT_NE(cut.flags & kFepCutMadeByScript, 0) << "the FepCut must be marked as made by a script";
    // A negative track would index DLTracks out of bounds in the checks below, so the test stops
    // here.
    ASSERT_GE(cut.track, 0);
    EXPECT_EQ(DLTracks[cut.track].noteLists[0].count, ScriptApiFixture::kNotes)
        << "the FepCut must hold the notes of the file";
    EXPECT_EQ(DLTracks[cut.track].audioTrack, static_cast<uint16_t>(track_))
        << "the FepCut's audio must belong to its Fep's track";
    // With no last bar given, the range runs to the end of the Fep, so last tells how many bars
    // were read.
    EXPECT_EQ(Repr("(cut.bar_range(first=1).last, absolute.bar_range(first=1).last)"), "(5, 5)")
        << "both FepCuts must answer as Feps with the file's five bars";
    ScriptContextState = context;
}

TEST_F(FepDocumentMethods, RemoveKeepsTheFileDeleteDeletesItAndBothInvalidateTheObject) {
    Run("cut = fep.new_fepcut('Scratch')\nfl = app.feplist\nkeep = fl.new_fep('Keep')\n");
    // Saving puts Keep's document on disk; without that file the check that remove keeps it would
    // prove nothing.
    SaveLoadedDocuments();
    const std::string keepFile = WideToUtf8(FepListEntries[FepListCount - 1].documentPath);
    const std::string fixtureFile = WideToUtf8(FepListEntries[0].documentPath);
    ASSERT_TRUE(Exists(keepFile));
    // Taken once both Feps exist. A FepCut counts in its Fep's cutCount and not here, so removing
    // the cut leaves this number alone and only keep and fep lower it, to count - 1 and count - 2.
    const uint32_t count = FepListCount;

    EXPECT_EQ(Repr("fep.show_in_panel() is fep"), "True");
    // Python evaluates the tuple from left to right, so bool sees the object after its removal.
    EXPECT_EQ(Repr("cut.remove(), bool(cut)"), "(None, False)");
    EXPECT_EQ(FepListEntries[0].cutCount, 0u) << "remove of a FepCut must take it from its Fep";
    EXPECT_EQ(Raised("cut.play()").second, "Fep not found") << "a removed FepCut must stand for nothing";

    EXPECT_EQ(Repr("keep.remove(), bool(keep)"), "(None, False)");
    EXPECT_EQ(FepListCount, count - 1) << "remove of a Fep must take it from the FepList";
    EXPECT_TRUE(Exists(keepFile)) << "remove must keep the Fep's file";

    EXPECT_EQ(Repr("fep.delete(), bool(fep)"), "(None, False)");
    EXPECT_EQ(FepListCount, count - 2) << "delete of a Fep must take it from the FepList";
    EXPECT_FALSE(Exists(fixtureFile)) << "delete must delete the Fep's file";
}

TEST_F(FepDocumentMethods, BarsAndBarRangesMovedToAnotherFepDenoteItsBars) {
    Run("fl = app.feplist\nother = fl.new_fep('Other')\n");
    SaveLoadedDocuments();
    RunInScriptCall("other.insert_bars(at=1, number=6)\n");
    // The target bars differ from the bars' own numbers on purpose: bar 2 goes to bar 1 and bars 3
    // to 4 go to bar 2. The objects must still say 2 and 3 to 4, which shows that they do not take
    // on the target position.
    RunInScriptCall("bar = fep.bar(2)\nbar.move_to(bar=1, fep=other)\nmoved = (bar.number, bar == other.bar(2))\n"
                    "bars = fep.bar_range(3, 4)\nbars.move_to(bar=2, fep=other)\n");
    EXPECT_EQ(Repr("moved"), "(2, True)")
        << "a Bar moved to another Fep must keep its number and denote that Fep's bar";
    EXPECT_EQ(Repr("bars.first, bars.last, len(bars.notes) == len(other.bar_range(3, 4).notes)"), "(3, 4, True)")
        << "a BarRange moved to another Fep must keep its first and last and read that Fep's bars";
    EXPECT_EQ(Repr("len(other.note_group(end=10)) > 0"), "True") << "the moved bars' notes must be in the other Fep";
}

}  // namespace
