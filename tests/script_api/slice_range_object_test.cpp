// quendal.SliceRange as a FepScript uses it on fixture notes of the real document model: its frames and
// times, a last past the note lengthening the note (within 30 seconds), the whole range of Note.slices,
// the harmonic selection, Harmonics by multiple, iteration over its Slices, the volume table, and frame
// edits of the note reaching the range's Harmonics, Layers and LayerSlices.
#include "script_fixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/slice_editing.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_list_append.h"
#include "script_api/script_object_records.h"
#include "script_api/script_slice_edits.h"

namespace {

using Error = std::pair<std::string, std::string>;

// Runs small Python snippets against one fixture note and checks both what the script sees,
// through Repr and Raised, and what stands in the note body or in the C++ object records. SetUp
// leaves the globals note, step and start behind, and later snippets reuse globals that earlier
// ones made, so the statements of a test depend on their order. Scripts count slices from 1 in
// first, last and position, while the SliceRange constructor and the body arrays count frames from
// 0. The slice insertions and the deletion called directly from C++ each run under an
// EditLockGuard.
class SliceRanges : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        Run("note = quendal.Note(fep, 2)\nstep = note.slice_duration\nstart = note.start");
    }
    // Gives the range's own mask bytes, not a copy, so a later call sees what a script changed in
    // between. Byte m - 1 belongs to multiple m, and the global must still name a SliceRange
    // because the cast checks nothing.
    const uint8_t* MaskOf(const char* name) {
        return reinterpret_cast<SliceRangeObject*>(Global(name))->harmonicMask;
    }
};

// The bounds 5 and 2 arrive in reverse and are put in order: frames 2 to 5 read as first 3 and
// last 6. With 0.01 second frames the range starts at 0.02 and ends at 0.06, which is the end of
// its last frame, not its start. The pair -1, -2 is not swapped but makes the empty range, whose
// times are fixed values and do not depend on the note's start.
TEST_F(SliceRanges, FramesAndTimesOfARange) {
    const struct {
        const char* made;
        const char* expression;
        const char* value;
    } kRows[] = {
        {"quendal.SliceRange(note, 5, 2)", "r.first, r.last, len(r)", "(3, 6, 4)"},
        {"quendal.SliceRange(note, 5, 2)", "round(r.start - start, 6), round(r.end - start, 6), round(r.duration, 6)",
         "(0.02, 0.06, 0.04)"},
        {"quendal.SliceRange(note, -1, -2)", "r.start, r.end, r.duration, r.first, r.last, len(r), list(r)",
         "(0.0, -1.0, -1.0, 0, -1, 0, [])"},
    };
    for (const auto& row : kRows) {
        Run(std::string("r = ") + row.made);
        EXPECT_EQ(Repr(row.expression), row.value) << row.made << ": " << row.expression;
    }
    // After the loop r is still the empty range of the last row; the refusal does not depend on
    // which range it is.
    EXPECT_EQ(Raised("r.__init__(note, 0, 3)"),
              Error("TypeError", "Calling __init__() manually on a SliceRange is not supported"));
}

TEST_F(SliceRanges, ALastPastTheNoteLengthensItWithinThirtySeconds) {
    // The whole range is taken before the note grows, so the later check shows that an existing
    // object follows the new length.
    Run("whole = note.slices");
    RunInScriptCall("r = quendal.SliceRange(note, 15, 29)");
    const DLNoteData* body = BodyOf(2);
    ASSERT_EQ(NoteDataFrameCount(body), 30) << "a range reaching 10 frames past the end adds 10 frames";
    // Amplitudes are stored layer after layer, so index t below the frame count of 30 reads the
    // first layer of each harmonic.
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        for (int32_t t = 20; t < 30; ++t) EXPECT_EQ(body->harmonics[h]->amplitude[t], 0) << "the new frames are silent";
    }
    EXPECT_EQ(Repr("r.first, r.last, whole.first, whole.last"), "(16, 30, 1, 30)")
        << "the new range keeps its frames and the note's whole range grows with the note";

    const std::string tooLong = "SliceRange 'end' time must not be greater than 30 seconds";
    // Frame 3000 would make 3001 frames of 0.01 seconds, 30.01 seconds in all, just past the
    // limit.
    EXPECT_EQ(RaisedInScriptCall("quendal.SliceRange(note, 0, 3000)"), Error("RuntimeError", tooLong));
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), 30) << "a refused range leaves the note as it was";

    // The assigned last counts from 1, so 35 gives exactly 35 frames, whereas the constructor's 29
    // gave 30.
    RunInScriptCall("r.last = 35");
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), 35) << "assigning a later last lengthens the note";
    EXPECT_EQ(RaisedInScriptCall("r.last = 5000"), Error("RuntimeError", tooLong));
    EXPECT_EQ(Repr("r.first, r.last, note.number_of_slices"), "(16, 35, 35)")
        << "a refused last leaves the range and the note as they were";
    EXPECT_EQ(Raised("whole.first = 2"),
              Error("AttributeError", "The 'first' attribute of Note.slices cannot be changed"));
}

TEST_F(SliceRanges, TheHarmonicSelectionChangesItemByItem) {
    // Excluding multiples 1 to 48 clears the whole mask, so each byte found set afterwards comes
    // from a later include.
    Run("r = quendal.SliceRange(note, 0, 4).exclude_harmonics(range(1, 49))");
    EXPECT_EQ(Raised("r.include_harmonics([2, 0, 3])"), Error("ValueError", "'multiple' must be at least 1"));
    // Both strings are built with an explicit length because the mask bytes contain zeros, which
    // would end a plain C string at once.
    EXPECT_EQ(std::string(MaskOf("r"), MaskOf("r") + 4), std::string("\0\1\0\0", 4))
        << "multiple 2 is taken in before the refusal and multiple 3 stays out";
    // The last row relies on the mask left above: multiple 3 is a valid number but was never taken
    // in, so it gets a different text from 0 and 49, which lie outside the bounds.
    const struct {
        const char* call;
        Error error;
    } kRefusals[] = {
        {"r.include_harmonics(5)", {"TypeError", "'multiples' must be a sequence containing int values"}},
        {"r.exclude_harmonics(['x'])", {"TypeError", "'multiples' must be a sequence containing int values"}},
        {"r.include_harmonics([49])", {"ValueError", "'multiple' must not be greater than 48"}},
        {"r.harmonic(49)", {"ValueError", "Harmonic multiple must be between 1 and 48"}},
        {"r.harmonic(0)", {"ValueError", "Harmonic multiple must be between 1 and 48"}},
        {"r.harmonic(3)", {"ValueError", "Harmonic multiple is not part of SliceRange"}},
    };
    for (const auto& row : kRefusals) EXPECT_EQ(Raised(row.call), row.error) << row.call;
    EXPECT_EQ(Repr("r.include_harmonics([]) is r, r.include_harmonics([48]) is r"), "(True, True)");
    EXPECT_EQ(MaskOf("r")[47], 1);
    // Eval hands over a reference that the test must release, unlike Global, whose result is used
    // without a release.
    PyObject* harmonic = Eval("r.harmonic(2)");
    ASSERT_NE(harmonic, nullptr);
    EXPECT_EQ(reinterpret_cast<HarmonicObject*>(harmonic)->index, 1) << "multiple 2 is harmonic index 1";
    EXPECT_EQ(reinterpret_cast<HarmonicObject*>(harmonic)->sliceRange,
              reinterpret_cast<SliceRangeObject*>(Global("r")));
    Py_DECREF(harmonic);
    // Each read of harmonics makes a new group object, so scripts cannot compare groups by
    // identity.
    EXPECT_EQ(Repr("type(r.harmonics).__name__, r.harmonics is r.harmonics"), "('HarmonicGroup', False)");
}

TEST_F(SliceRanges, IterationGivesTheSlicesOfTheRangeWithTheirProgress) {
    Run("r = quendal.SliceRange(note, 3, 6)\nitems = list(r)");
    // Progress is the slice's place divided by the range's length, so four slices give steps of
    // 0.25 and the last one stays below 1.
    EXPECT_EQ(Repr("[s.position for s in items], [s.progress for s in items]"), "([4, 5, 6, 7], [0.0, 0.25, 0.5, 0.75])");
    const auto* first = reinterpret_cast<SliceObject*>(PyList_GetItem(Global("items"), 0));
    EXPECT_EQ(first->sliceRange, Global("r")) << "a range's slices take in the range's harmonics";
    // One slice is taken before the edit, so the iterator is already under way with frames 4, 5
    // and 6 left to give.
    Run("it = iter(r)\nnext(it)");
    {
        EditLockGuard lock;
        // Two frames inserted at 0 shift the three remaining frames to 6, 7 and 8, which scripts
        // read as positions 7, 8 and 9. The block ends the guard's lifetime before the script goes
        // on.
        NoteInsertSlices(&NoteAt(track_, 2), 0, 2, false, track_, static_cast<int32_t>(fepId_), 2);
    }
    EXPECT_EQ(Repr("r.first, [s.position for s in it]"), "(6, [7, 8, 9])")
        << "after two frames came in front the iteration goes on with the same frames";
}

TEST_F(SliceRanges, TheVolumeTableGivesEveryMultipleInThreeUnits) {
    DLNoteData* body = BodyOf(2);
    const int32_t frames = NoteDataFrameCount(body);
    body->harmonics[0]->amplitude[0 * frames + 1] = 32767;  // harmonic 1, layer 1, frame 1: full scale
    body->harmonics[1]->amplitude[1 * frames + 1] = 8192;   // harmonic 2, layer 2
    body->harmonics[1]->amplitude[2 * frames + 1] = 8192;   // harmonic 2, layer 3
    Run("r = quendal.SliceRange(note, 0, 3).exclude_harmonics([1])");
    // The expected value adds the loudness of the two layers, not their amplitudes: each 8192
    // gives about 0.434, together about 0.868. The second power undoes the first, which turns the
    // sum back into an amplitude of about 25900, or about -2 dB, where plainly added amplitudes
    // would give 16384.
    const float loudness = 2.0f * static_cast<float>(std::pow(8192.0 / 32767.0, 0.6020599913));
    const float amplitude = 32767.0f * static_cast<float>(std::pow(static_cast<double>(loudness), 1.6609640475208238));
    const struct {
        const char* call;
        std::vector<double> harmonic1;
        double harmonic2Frame1;
        double silent;
    } kRows[] = {
        {"r.volume_table(quendal.LOUDNESS)", {0.0, 1.0, 0.0, 0.0}, loudness, 0.0},
        {"r.volume_table(quendal.AMPLITUDE)", {0.0, 32767.0, 0.0, 0.0}, amplitude, 0.0},
        {"r.volume_table(format=quendal.DB)", {-193.0, 0.0, -193.0, -193.0}, 20.0 * std::log10(amplitude / 32767.0),
         -193.0},
    };
    for (const auto& row : kRows) {
        PyObject* table = Eval(row.call);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(PyList_Size(table), 48) << row.call << ": a list per multiple, whatever the mask";
        std::vector<double> harmonic1;
        // PyList_GetItem lends its result, so neither the inner list nor the number is released;
        // only the table itself is.
        for (Py_ssize_t i = 0; i < 4; ++i) harmonic1.push_back(PyFloat_AsDouble(PyList_GetItem(PyList_GetItem(table, 0), i)));
        EXPECT_EQ(harmonic1, row.harmonic1) << row.call << ": the excluded multiple 1 is listed as well";
        EXPECT_NEAR(PyFloat_AsDouble(PyList_GetItem(PyList_GetItem(table, 1), 1)), row.harmonic2Frame1, 0.01) << row.call;
        EXPECT_EQ(PyFloat_AsDouble(PyList_GetItem(PyList_GetItem(table, 47), 3)), row.silent)
            << row.call << ": a multiple the note lacks is silent";
        Py_DECREF(table);
    }
    EXPECT_EQ(Raised("r.volume_table(3)"),
              Error("ValueError", "'format' must be AMPLITUDE, DB or LOUDNESS with optional ADJUSTED"));
    EXPECT_EQ(Raised("r.volume_table()").first, "TypeError");
    EXPECT_EQ(Repr("len(r.volume_table(quendal.DB | quendal.ADJUSTED)), len(r.volume_table(257)[5])"), "(48, 4)")
        << "the table of the note as it sounds has the same shape";
}

TEST_F(SliceRanges, TheAdjustedVolumeTableReadsTheNoteAsItsEffectsMakeIt) {
    DLNoteData* body = BodyOf(2);
    body->harmonics[0]->amplitude[1] = 20000;  // harmonic 1, layer 1, frame 1
    // The first slot holds the level in decibels and the second is marked unset; the remaining
    // slots are zero from the initializer.
    float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
    ASSERT_GE(EffectListAppend(kEffectLevel, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values,
                               false, -1.0f, -1.0f, -1.0f),
              0)
        << "the fixture's level effect could not be added";
    Run("r = quendal.SliceRange(note, 0, 3)");
    // Both tables are read from the same range after the effect was added, so the flag alone makes
    // the difference: 20000 without it and roughly half of that with it.
    PyObject* plain = Eval("r.volume_table(quendal.AMPLITUDE)[0][1]");
    PyObject* adjusted = Eval("r.volume_table(quendal.AMPLITUDE | quendal.ADJUSTED)[0][1]");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(adjusted, nullptr);
    EXPECT_NEAR(PyFloat_AsDouble(plain), 20000.0, 2.0) << "the table of the note's own body";
    EXPECT_NEAR(PyFloat_AsDouble(adjusted), 20000.0 * DecibelsToGain(-6.0f), 2.0)
        << "the adjusted table reads the note with its -6 dB level";
    Py_DECREF(plain);
    Py_DECREF(adjusted);
    EXPECT_EQ(body->harmonics[0]->amplitude[1], 20000) << "the volume table changes nothing in the note";
}

TEST_F(SliceRanges, ARangeOfADeletedNoteRefusesEveryUse) {
    Run("r = quendal.SliceRange(note, 0, 3)");
    // This shift is the only step between making the range and the refusals, so it alone is what
    // cuts r off from its note. Each use must then raise; list(r) in particular must not pass for
    // an empty list.
    NoteIndexesShift(track_, 3, -1);
    const Error deleted("RuntimeError", "SliceRange is from a missing Note - has it been deleted?");
    for (const char* use : {"r.first", "r.start", "list(r)", "r.harmonic(1)", "r.volume_table(0)",
                            "r.include_harmonics([1])", "r._internal_volume()", "r.pitch"}) {
        EXPECT_EQ(Raised(use), deleted) << use;
    }
}

TEST_F(SliceRanges, FrameEditsReachTheRangesHarmonicsLayersAndLayerSlices) {
    Run("r = quendal.SliceRange(note, 0, 19)\n"
        "layer = quendal.Layer(quendal.Harmonic(r, 0), 1)\n"
        "early = quendal.LayerSlice(layer, 2)\nlate = quendal.LayerSlice(layer, 12)");
    // Reads the index from the live object on each call, so the same lambda shows the state after
    // either edit.
    auto index = [this](const char* name) { return reinterpret_cast<LayerSliceObject*>(Global(name))->index; };
    auto* record = &NoteAt(track_, 2);
    const auto key = static_cast<int32_t>(fepId_);
    {
        EditLockGuard lock;
        NoteInsertSlices(record, 5, 3, false, track_, key, 2);
    }
    EXPECT_EQ(std::make_pair(index("early"), index("late")), std::make_pair(2, 15))
        << "three frames inserted at 5 move the later layer slice only";
    {
        EditLockGuard lock;
        // Frames 1 and 2 go: the early slice stood at 2 and loses its frame, while the late one
        // moves from 15 to 13.
        SliceDeleteRange(record, 1, 2, false, track_, key, 2);
    }
    EXPECT_EQ(std::make_pair(index("early"), index("late")), std::make_pair(kScriptNoneIndex, 13))
        << "the layer slice of a removed frame is deleted and the later one moves back";
}

}  // namespace
