// quendal.Note as a FepScript uses it on fixture notes of the real document model: slices addressed by
// position, time and range, the harmonic list of a range, the cached whole range of `slices`, the
// readings and the setters with their refusals (run inside a script call, as scripts run them).
#include "script_fixture.h"

#include <cmath>
#include <string>

#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "script_api/script_note_invalidation.h"
#include "script_api/script_object_records.h"

namespace {

// Most tests work on note 2 of the fixture through the script variable note, and compare what the
// script reads with the body and the track record in C++. Readings go through Repr or Eval, while
// changes run inside a script call. The variable step holds the length of one slice in seconds, so
// times can be written as multiples of slices.
class NoteObjectTest : public ScriptApiFixture {
protected:
    void SetUp() override {
        // The base set-up must come first, because the script line below already uses its fep
        // variable.
        ScriptApiFixture::SetUp();
        Run("note = quendal.Note(fep, 2)\nstep = note.slice_duration");
    }
};

TEST_F(NoteObjectTest, SlicesAreAddressedByPositionAndTime) {
    // Positions count from 1, and slice n starts at (n - 1) steps, so position 4 lies at 3 steps.
    // A time goes to the nearest slice, with the halfway point going up: 0.4995 steps gives slice
    // 1 and 0.5 steps gives slice 2. Times before the note give the first slice.
    const struct {
        const char* expression;
        const char* value;
    } kRows[] = {
        {"note.time_at(0), note.time_at(1)", "(0.0, 0.0)"},
        {"note.slice_at(-1.0)", "1"},
        {"note.slice_at(step * 0.5 * 0.999)", "1"},
        {"note.slice_at(step * 0.5)", "2"},
        {"note.slice_at(step * 3)", "4"},
        {"round(note.time_at(4) / step, 3)", "3.0"},
        {"note.number_of_slices, note.number_of_harmonics", "(20, 6)"},
    };
    for (const auto& row : kRows) EXPECT_EQ(Repr(row.expression), row.value) << row.expression;
    // Scripts count slices from 1, but the object stores the frame index counted from 0.
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Eval("note.slice(1)"))->index, 0) << "slice 1 is the first frame";
    EXPECT_EQ(Raised("note.slice(0)"),
              std::make_pair(std::string("ValueError"), std::string("'position' must be at least 1")));
    EXPECT_EQ(Repr("note.slice.__doc__"), "':param int position:\\n:rtype: quendal.Slice'");
}

TEST_F(NoteObjectTest, SliceRangesFromTimes) {
    // A range takes the slices that start at or after its start and before its end. With end = 3
    // steps the last is slice 3, as slice 4 starts exactly there. A start before the note is cut
    // to slice 1, and a range with nothing in it is written as (0, -1).
    const struct {
        const char* arguments;
        const char* firstAndLast;
    } kRows[] = {
        {"", "(1, 20)"},
        {"start=-5 * step, end=3 * step", "(1, 3)"},
        {"start=5 * step, end=2 * step", "(0, -1)"},
        {"start=2 * step", "(3, 20)"},
        {"end=0.0", "(0, -1)"},
    };
    for (const auto& row : kRows) {
        const std::string call = std::string("r = note.slice_range(") + row.arguments + ")\n";
        Run(call);
        EXPECT_EQ(Repr("r.first, r.last"), row.firstAndLast) << "slice_range(" << row.arguments << ")";
    }
}

TEST_F(NoteObjectTest, HarmonicListsAreCheckedAndMissingHarmonicsAdded) {
    // The bounds are 1 and 48, both allowed. A list with a wrong element and an argument that is
    // no sequence give the same text.
    const struct {
        const char* harmonics;
        std::pair<std::string, std::string> error;
    } kRows[] = {
        {"[0]", {"ValueError", "harmonic multiple must be at least 1"}},
        {"[49]", {"ValueError", "harmonic multiple must not be greater than 48"}},
        {"['x']", {"TypeError", "'harmonics' must be a sequence containing int values"}},
        {"5", {"TypeError", "'harmonics' must be a sequence containing int values"}},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(Raised(std::string("note.slice_range(harmonics=") + row.harmonics + ")"), row.error) << row.harmonics;
    }
    ReshapeBody(2, kFrames, {2, 2});
    // Asking for a range can change the note by adding harmonics, so this runs inside a script
    // call, unlike the refused requests above.
    RunInScriptCall("r = note.slice_range(harmonics=[3])");
    EXPECT_EQ(BodyOf(2)->harmonicCount, 3) << "naming harmonic 3 of a two-harmonic note must add it";
    // The mask has one byte for each harmonic, counted from 0, so harmonic 3 is entry 2.
    const auto* mask = reinterpret_cast<SliceRangeObject*>(Global("r"))->harmonicMask;
    // The explicit length of 4 is needed because the text begins with zero bytes; without it the
    // string would end at the first one and be empty.
    EXPECT_EQ(std::string(mask, mask + 4), std::string("\0\0\1\0", 4)) << "only harmonic 3 is in the range";
}

TEST_F(NoteObjectTest, TheSlicesRangeIsCachedUntilTheBodyIsReplaced) {
    EXPECT_EQ(Repr("note.slices is note.slices, note.slices.first, note.slices.last"), "(True, 1, 20)");
    // Holding the old range keeps that object alive, so the identity check below cannot be misled
    // by a new object at the same address.
    Run("before = note.slices");
    ReshapeBody(2, 12, {1});
    // This notice makes the note objects for index 2 drop what they cached from the old body; the
    // next reading must then find 12 slices instead of 20.
    ScriptInvalidateNoteObjects(fepId_, 2);
    EXPECT_EQ(Repr("note.slices is before, note.slices.last"), "(False, 12)")
        << "after its body was replaced a note must hand out a new whole range";
}

TEST_F(NoteObjectTest, ReadingsOfTheNote) {
    // Progress exists only for a note that came with a value for it, as the third constructor
    // argument below shows.
    EXPECT_EQ(Raised("note.progress"),
              std::make_pair(std::string("RuntimeError"), std::string("Progress of Note through a loop not available")));
    EXPECT_EQ(Repr("quendal.Note(fep, 2, 0.5).progress"), "0.5");
    // The note's layer is id 0: "Unknown" while that id has no definition, its type's name once filled
    // (the built-in types exist from the program's start on, so they must here too).
    EnsureInstrumentTables();
    // The definitions are shared by the whole program, so the entry is cleared first to give a
    // known state, and cleared again after the check of the filled one.
    InstrumentDefinitionClear(0);
    EXPECT_EQ(Repr("note.percussion, note.locked, note.instrument, note.scale"), "(False, False, 'Unknown', 1.0)");
    InstrumentDefinitionFillBuiltIn(0);
    EXPECT_EQ(Repr("note.instrument"), "'Other'") << "a defined instrument is named by its definition";
    InstrumentDefinitionClear(0);
    EXPECT_EQ(Repr("note.grouped_notes"), "None") << "an ungrouped note has no other grouped notes";
    // The reference is owned by the test and released below, after the set has been read. Dropping
    // it earlier could free the set along with the group.
    PyObject* group = Eval("note.group");
    ASSERT_NE(group, nullptr);
    const NoteSet* set = NoteSetFind(reinterpret_cast<NoteGroupObject*>(group)->setId);
    ASSERT_NE(set, nullptr) << "the group's note set was not made";
    EXPECT_EQ(std::vector<uint32_t>(set->indexes, set->indexes + set->count), std::vector<uint32_t>{2})
        << "the group of an ungrouped note holds the note alone";
    Py_DECREF(group);
    EXPECT_EQ(Raised("quendal.Note(fep, -1)").second, "Note index must be 0 or higher" + ReportSuffix());
    // Each value object points back to the note it was read from, which ties it to that note.
    EXPECT_EQ(Repr("note.pitch._owner is note, note.volume._owner is note, note.panning.distance"),
              "(True, True, 1.0)");
    // Written straight into the track record after the pitch has already been read once, so the
    // next reading must come from the record and not from an earlier object.
    NoteAt(track_, 2).part.pitch = 57.0f;
    EXPECT_EQ(Repr("note._internal_pitch(), note._internal_volume(), note._internal_panning()"),
              "((57.0, False), 0.0, (0.0, 1.0))")
        << "the library reads the pitch as a MIDI number, the silent fixture's volume and its centred panning";
    EXPECT_EQ(Repr("note._internal_formant_pitch()[1]"), "True");
}

TEST_F(NoteObjectTest, SettersChangeTheNoteOrRefuseWithTheirTexts) {
    // The rows cover deletion, a wrong type and a value out of range. Panning accepts a distance
    // of 1 only and angles from -45 to 45, so 46.0 is just outside.
    const struct {
        const char* code;
        std::pair<std::string, std::string> error;
    } kRefusals[] = {
        {"del note.pitch", {"AttributeError", "A Note's pitch cannot be deleted"}},
        {"note.pitch = 60", {"TypeError", "A Note's pitch must be set to a pitch object"}},
        {"note.panning = quendal.Panning(0.0, 2.0)", {"TypeError", "Panning distance must currently be set to 1"}},
        {"note.panning = quendal.Panning(46.0, 1.0)",
         {"TypeError", "Panning angle must currently be between -45 (left) and 45 degrees (right)"}},
        {"note.panning = 3", {"TypeError", "A Note's panning must be set to a Panning object"}},
        {"note.instrument = ''", {"RuntimeError", "Layer name cannot be empty"}},
        {"note.instrument = 5", {"TypeError", "A Note's layer must be a string"}},
        {"note.inharmonicity = 1.5", {"TypeError", "A Note's inharmonicity must be between 0 and 1"}},
        {"note.inharmonicity = 'x'", {"TypeError", "A Note's inharmonicity must be a number"}},
        {"del note.inharmonicity", {"AttributeError", "A Note's inharmonicity cannot be deleted"}},
    };
    // The rows can share one note because a refused setter must leave it as it was.
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;

    // A silent note given a volume of 0.5 spreads it evenly over every layer entry.
    RunInScriptCall("note.volume = quendal.amplitude(0.5)");
    const DLNoteData* body = BodyOf(2);
    // Half of the full scale of 32767 is 16383.5, shared among 6 harmonics x 3 layers = 18
    // entries. That makes 910.19, and the cast cuts it to 910.
    const auto spread = static_cast<uint16_t>(16383.5f / 18.0f);
    EXPECT_EQ(body->harmonics[0]->amplitude[0], spread);
    // Entry 2 x 20 + 19 = 59 is the last frame of the last layer in the last harmonic, the far end
    // of the data.
    EXPECT_EQ(body->harmonics[5]->amplitude[2 * kFrames + 19], spread) << "every layer of every frame gets the share";
    EXPECT_EQ(Repr("note.volume._owner is note"), "True");

    // Setting the current inharmonicity leaves every frequency alone.
    for (uint32_t h = 0; h < body->harmonicCount; ++h) body->harmonics[h]->frequency[0] = 100.0f * (h + 1);
    // The frequencies were just set to exact multiples of 100, so rescaling by mistake would show
    // at harmonic 4, which must stay at 400.
    RunInScriptCall("note.inharmonicity = note.inharmonicity");
    EXPECT_FLOAT_EQ(body->harmonics[3]->frequency[0], 400.0f);
    RunInScriptCall("note.inharmonicity = 0.01");
    EXPECT_FLOAT_EQ(BodyOf(2)->inharmonicity, 0.01f);
    // For the second harmonic this gives 200 x (0.01 x 3 + 1) = 206. The factor k is 0 for the
    // fundamental, which therefore stays at 100.
    EXPECT_FLOAT_EQ(BodyOf(2)->harmonics[1]->frequency[0], 200.0f * (0.01f * 3 + 1)) << "(B x k + 1) with k = 3";
    EXPECT_FLOAT_EQ(BodyOf(2)->harmonics[0]->frequency[0], 100.0f) << "the fundamental is left alone";
}

TEST_F(NoteObjectTest, PercussionPitchIsIgnoredAndLongLayerNamesAreCut) {
    // The flag is set directly on the body, which turns the fixture's pitched note into a
    // percussion note for the first half of the test.
    BodyOf(2)->flags = kNoteDataPercussion;
    Run("kept = note.pitch");
    RunInScriptCall("note.pitch = quendal.midi_number(70.0)");
    // Comparing identity shows that the pitch object read before is still the one handed out, so
    // the assignment did not even replace it.
    EXPECT_EQ(Repr("note.pitch is kept, note.inharmonicity"), "(True, 0.0)")
        << "a percussion note's pitch setting succeeds and changes nothing";
    // With the flag removed, the same setter takes effect again.
    BodyOf(2)->flags = 0;
    // A value out of range is not refused here, unlike those for panning and inharmonicity; it is
    // limited to the upper bound.
    RunInScriptCall("note.pitch = quendal.midi_number(200.0)");
    EXPECT_FLOAT_EQ(NoteAt(track_, 2).part.pitch, FullPitchRange[1]) << "a pitch above the range goes to its top";
    RunInScriptCall("note.instrument = 'v' * 200");
    EXPECT_EQ(Repr("len(note.instrument)"), "127") << "a layer name is cut to 127 units";
}

TEST_F(NoteObjectTest, NotesOnLayersLeftOutOfTheSelectionAreLocked) {
    FixtureTrack table;
    // Layer 0 is selected and layer 1 is not. The notes sit on these two and on the ids 7 and
    // 0xFFFF, which the track has no layer for, so only the second note meets both conditions for
    // being locked.
    table.layers = {FixtureLayer{0, kLayerSelected}, FixtureLayer{1, 0}};
    table.notes = {FixtureNote{0.0f, 1.0f, true, 0}, FixtureNote{1.0f, 2.0f, true, 1},
                   FixtureNote{2.0f, 3.0f, true, 7}, FixtureNote{3.0f, 4.0f, true, 0xFFFF}};
    const int32_t layered = AddTrack(table, false);
    ASSERT_GE(layered, 0);
    const bool expected[] = {false, true, false, false};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(NoteIsOnLockedLayer(&NoteAt(layered, i), layered, 0), expected[i])
            << "note " << i << ": only a note of an existing, unselected layer is locked while one is selected";
    }
    // This takes away the only selection. The note on layer 1 is unchanged, yet its lock must go,
    // because the lock depends on the other layers too.
    DLTrackTablesOf(&DLTracks[layered])->layers[0].flags = 0;
    EXPECT_FALSE(NoteIsOnLockedLayer(&NoteAt(layered, 1), layered, 0)) << "without a selected layer nothing is locked";
    EXPECT_EQ(Repr("note.locked"), "False");
}

TEST_F(NoteObjectTest, ANewLayerNameAddsASelectedLayerSoTheNoteStaysUnlocked) {
    DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track_]);
    ASSERT_NE(tables, nullptr);
    // The track gets exactly one layer, selected, because without any selected layer no note would
    // be locked and the test could not fail. The layer count must be set as well for the entry to
    // be part of the track.
    tables->layers[0] = DLLayer{};
    tables->layers[0].id = 0;
    tables->layers[0].flags = kLayerSelected;
    DLTracks[track_].layerCount = 1;
    RunInScriptCall("note.instrument = 'Viola Test Layer'");
    EXPECT_EQ(Repr("note.instrument, note.locked"), "('Viola Test Layer', False)")
        << "the note's new layer must be added selected, or the note would lock itself";
    EXPECT_EQ(DLTracks[track_].layerCount, 2u) << "the new name must add a layer to the track";
    // The new layer follows the existing one at index 1. Its flag is checked directly, as the
    // unlocked note alone does not show why it is unlocked.
    EXPECT_NE(tables->layers[1].flags & kLayerSelected, 0u);
}

}  // namespace
