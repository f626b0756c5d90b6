// A script as a user writes it: it takes a note of a Fep, walks the harmonics, layers and frames of the
// note's whole slice range, leaves a mark of its own on the note and finds the note deleted after the
// model removed it.
#include "script_fixture.h"

#include "script_api/script_registry.h"

namespace {

using UserScript = ScriptApiFixture;

TEST_F(UserScript, WalksTheHarmonicsLayersAndFramesOfANote) {
    ReshapeBody(3, 12, {2, 1, 3});
    Run("import quendal\n"
        "fep = quendal.Fep(fep_id, -1)\n"
        "note = quendal.Note(fep, 3)\n"
        "whole = quendal.SliceRange(note, 0, 11, True)\n"
        "report = []\n"
        "for harmonic in quendal.HarmonicGroup(whole):\n"
        "    for layer in quendal.LayerGroup(harmonic):\n"
        "        report.append(len(quendal.LayerSliceGroup(layer)))\n"
        "note.walked = len(report)\n"
        "first_frames = [whole.first, whole.last]\n");
    EXPECT_EQ(Repr("report"), "[12, 12, 12, 12, 12, 12]") << "2 + 1 + 3 layers of 12 frames each";
    EXPECT_EQ(Repr("first_frames, quendal.Note(fep, 3).walked"), "([1, 12], 6)");
    ScriptRegistryShift(reinterpret_cast<FepObject*>(Global("fep"))->notes, nullptr, 3, -1);
    EXPECT_EQ(Repr("bool(note)"), "False");
    EXPECT_EQ(Raised("len(whole)").second, "SliceRange is from a missing Note - has it been deleted?")
        << "the script must be told its note went";
}

}  // namespace
