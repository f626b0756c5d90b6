// The shipped scripting library's pitch, volume and panning values on real script objects: a value an
// object hands out reads that object's current number through its _internal_ method (notes, slice
// ranges, slices, harmonics, layers), a read-modify-write of a note's pitch moves it by what was added,
// setting a number of a handed-out value sets the owner's attribute, and a value made by a script keeps
// its own numbers.
#include "script_fixture.h"

#include <string>

namespace {

using LibraryValues = ScriptApiFixture;

constexpr const char* kOwners =
    "note = quendal.Note(fep, 1)\n"
    "sr = quendal.SliceRange(note, 0, 19, True)\n"
    "sl = quendal.Slice(note, 3)\n"
    "h = quendal.Harmonic(sr, 1)\n";

TEST_F(LibraryValues, HandedOutValuesReadTheirOwnersNumbers) {
    Run(kOwners);
    struct Row {
        const char* read;      // the value's number as a script reads it
        const char* internal;  // the owner's own answer
    };
    const Row rows[] = {
        {"note.pitch.midi_number", "note._internal_pitch()[0]"},
        {"note.pitch.frequency", "440.0 * 2.0 ** ((note._internal_pitch()[0] - 69.0) / 12.0)"},
        {"note.volume.amplitude", "note._internal_volume()"},
        {"note.panning.angle", "note._internal_panning()[0]"},
        {"sr.pitch.frequency", "sr._internal_pitch()[0]"},
        {"sr.volume.amplitude", "sr._internal_volume()"},
        {"sl.pitch.frequency", "sl._internal_pitch()[0]"},
        {"sl.formant_pitch.frequency", "sl._internal_formant_pitch()[0]"},
        {"sl.volume.amplitude", "sl._internal_volume()"},
        {"h.pitch.frequency", "h._internal_pitch()[0]"},
        {"h.volume.amplitude", "h._internal_volume()"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.read);
        EXPECT_EQ(Repr(std::string("abs(") + row.read + " - (" + row.internal + ")) < 1e-6"), "True")
            << Repr(row.read) << " read where the owner holds " << Repr(row.internal);
    }
    // Numbers the owners hold now are read, not the ones the values were made with.
    RunInScriptCall("note.pitch = quendal.midi_number(57.0)");
    EXPECT_EQ(Repr("round(note.pitch.midi_number, 3)"), "57.0");
    RunInScriptCall("sl.pitch = quendal.frequency(330.0)");
    EXPECT_EQ(Repr("round(sl.pitch.frequency, 3)"), "330.0");
    // A filter on pitch finds the notes whose pitch it names.
    EXPECT_EQ(Repr("[n.pitch.midi_number == n._internal_pitch()[0] for n in [note, quendal.Note(fep, 2)]]"),
              "[True, True]");
}

TEST_F(LibraryValues, AReadModifyWriteMovesANoteByWhatWasAdded) {
    Run(kOwners);
    RunInScriptCall("note.pitch = quendal.midi_number(60.0)");
    Run("before = note._internal_pitch()[0]");
    RunInScriptCall("note.pitch = quendal.midi_number(note.pitch.midi_number + 1)");
    EXPECT_EQ(Repr("round(note._internal_pitch()[0] - before, 4)"), "1.0") << "the note did not move one semitone";
    // The same through the handed-out value: change its number, assign it back.
    RunInScriptCall("p = note.pitch\np.midi_number = p.midi_number + 2\nnote.pitch = p");
    EXPECT_EQ(Repr("round(note._internal_pitch()[0] - before, 4)"), "3.0")
        << "setting the handed-out value's number and assigning it back moved the note elsewhere";
    RunInScriptCall("note.volume.db = -6.0");
    EXPECT_EQ(Repr("round(note.volume.db, 1)"), "-6.0") << "setting the handed-out volume did not reach the note";
    RunInScriptCall("note.panning.angle = 20.0");
    EXPECT_EQ(Repr("round(note._internal_panning()[0], 1)"), "20.0")
        << "setting the handed-out panning did not reach the note";
}

TEST_F(LibraryValues, ValuesMadeByAScriptKeepTheirOwnNumbers) {
    EXPECT_EQ(Repr("quendal.midi_number(69).frequency, quendal.frequency(880.0).midi_number"), "(440.0, 81.0)");
    EXPECT_EQ(Repr("quendal.frequency(0.0).midi_number, quendal.amplitude(0.5).amplitude"), "(0.0, 0.5)");
    EXPECT_EQ(Repr("(quendal.Panning(-30.0, 0.5).angle, quendal.Panning(-30.0, 0.5).distance)"), "(-30.0, 0.5)");
    // A value let go by its owner keeps the last number it read.
    Run(kOwners);
    Run("old = note.volume\nheld = old.amplitude\nold._owner = None");
    EXPECT_EQ(Repr("old.amplitude == held"), "True");
}

}  // namespace
