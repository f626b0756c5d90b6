// Deleting, moving, copying, reversing and mixing slices, slice ranges and harmonics as a FepScript does
// on fixture notes of the real document model and the real note mixer: where the frames go, which
// harmonics a partial range touches, how live Slice objects and the range follow, and that a refused
// mix leaves both notes as they were.
#include "script_fixture.h"

#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "script_api/script_object_records.h"

namespace {

using Error = std::pair<std::string, std::string>;

// Marks each frame of note 2 with its own amplitude, performs a structural edit from a script, and
// then finds out from the levels where each original frame went. Level reads what stands at a
// frame now and Mark gives what an original frame carried, so comparing Level at 5 with Mark of 2
// says that frame 2 now stands at 5. Since an edit shuffles the marks, MarkFrames is called again
// before a further edit is traced in the same test. Frames count from 0 in these helpers, while
// slice numbers, first, last and position count from 1.
class SliceEdits : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        MarkFrames(2);
        Run("note = quendal.Note(fep, 2)\nother = quendal.Note(fep, 4)\nstep = note.slice_duration");
    }
    // Every layer of every harmonic of frame f of the note gets the amplitude 100 + f.
    void MarkFrames(uint32_t note) {
        // The body and its frame count are read again on each call because the tests change the
        // note's length, and the count is also the distance between layers in the array.
        DLNoteData* body = BodyOf(note);
        const int32_t frames = NoteDataFrameCount(body);
        for (int h = 0; h < body->harmonicCount; ++h) {
            for (int l = 0; l < body->layerCounts[h]; ++l) {
                for (int32_t f = 0; f < frames; ++f) {
                    body->harmonics[h]->amplitude[l * frames + f] = static_cast<uint16_t>(100 + f);
                }
            }
        }
    }
    // The summed amplitude of harmonic h (0-based) over its layers at frame f.
    int Level(uint32_t note, int32_t f, int h = 0) {
        const DLNoteData* body = BodyOf(note);
        const int32_t frames = NoteDataFrameCount(body);
        int sum = 0;
        for (int l = 0; l < body->layerCounts[h]; ++l) sum += body->harmonics[h]->amplitude[l * frames + f];
        return sum;
    }
    // The level an untouched frame f of a marked note has (three layers of 100 + f).
    static int Mark(int32_t f) { return 3 * (100 + f); }
    int Frames(uint32_t note) { return NoteDataFrameCount(BodyOf(note)); }
};

TEST_F(SliceEdits, DeletingARangeRemovesItsSlicesOrSilencesItsHarmonics) {
    // The range takes frames 3 to 5 and slice 8 is frame 7, so removing three frames puts the
    // slice at frame 4, position 5.
    Run("r = quendal.SliceRange(note, 3, 5)\ns = note.slice(8)");
    RunInScriptCall("result = r.delete()");
    EXPECT_EQ(Repr("result"), "None");
    EXPECT_EQ(Frames(2), kFrames - 3);
    EXPECT_EQ(Repr("s.position, len(r)"), "(5, 0)") << "the slice that stood at 7 now stands at 4; the range is empty";
    EXPECT_EQ(Level(2, 3), Mark(6)) << "the slices after the range move up";

    // Leaving out a single multiple is enough to switch delete from removing frames to silencing
    // them, because the frames still carry the harmonic outside the range.
    Run("q = quendal.SliceRange(note, 0, 1).exclude_harmonics([1])");
    RunInScriptCall("q.delete()");
    EXPECT_EQ(Frames(2), kFrames - 3) << "a range without every harmonic keeps its slices";
    EXPECT_EQ(Level(2, 0, 0), Mark(0)) << "the harmonic left out of the range is untouched";
    EXPECT_EQ(Level(2, 0, 1), 0) << "the harmonics of the range are silenced";
    EXPECT_EQ(Level(2, 2, 1), Mark(2)) << "slices outside the range are untouched";
}

TEST_F(SliceEdits, MovingAndReversingARangeInItsNote) {
    Run("r = quendal.SliceRange(note, 2, 3)\ns = note.slice(6)");
    // The target is where the first moved frame stands afterwards. Moving frames 2 and 3 to 5
    // gives the order 0, 1, 4, 5, 6, 2, 3, 7, so slice 6, which is frame 5, ends at frame 3.
    RunInScriptCall("moved = r.move_to(5 * step)");
    EXPECT_EQ(Frames(2), kFrames);
    EXPECT_EQ(Level(2, 5), Mark(2));
    EXPECT_EQ(Level(2, 6), Mark(3));
    EXPECT_EQ(Level(2, 2), Mark(4)) << "the slices the range passed move back";
    EXPECT_EQ(Repr("moved is r, r.first, r.last, s.position"), "(True, 6, 7, 4)")
        << "the range covers the moved slices, and a slice it passed follows its frame";

    MarkFrames(2);
    Run("v = quendal.SliceRange(note, 4, 7)");
    RunInScriptCall("v.reverse()");
    // Includes the neighbours 3 and 8, which must stay put, around the four frames in reverse; the
    // list starts at frame 3, hence the offset in the loop.
    const std::vector<int> expected = {Mark(3), Mark(7), Mark(6), Mark(5), Mark(4), Mark(8)};
    for (int32_t f = 3; f <= 8; ++f) EXPECT_EQ(Level(2, f), expected[f - 3]) << "frame " << f << " after reversing 4..7";
}

TEST_F(SliceEdits, CopyingARange) {
    Run("r = quendal.SliceRange(note, 2, 3)");
    RunInScriptCall("c = r.copy_to()");
    EXPECT_EQ(Frames(2), kFrames + 2);
    EXPECT_EQ(Repr("c.first, c.last, r.first, r.last"), "(21, 22, 3, 4)") << "the copy goes after the last slice";
    EXPECT_EQ(Level(2, 20), Mark(2));
    EXPECT_EQ(Level(2, 21), Mark(3));

    // A time of 3 steps falls between the range's two frames. The front and the end of the note
    // are both accepted.
    EXPECT_EQ(RaisedInScriptCall("r.copy_to(3 * step)"), Error("ValueError", "Cannot copy a SliceRange within itself"));
    // Two frames come in before the range, so its own slices move from 3 and 4 to 5 and 6 while
    // the new object covers the copy.
    RunInScriptCall("c = r.copy_to(0.0)");
    EXPECT_EQ(Repr("c.first, c.last, r.first, r.last"), "(1, 2, 5, 6)") << "the range follows its slices";
    EXPECT_EQ(Level(2, 0), Mark(2));

    RunInScriptCall("d = r.copy_to(other)");
    EXPECT_EQ(Frames(4), kFrames + 2) << "a copy into another note goes after its last slice";
}

TEST_F(SliceEdits, RefusedMovesAndCopiesLeaveBothNotesAsTheyWere) {
    // Note 3 keeps the full frame count, so after a refusal it can be compared with kFrames just
    // like the source note.
    ReshapeBody(3, kFrames, {1});
    BodyOf(3)->flags = kNoteDataPercussion;
    Run("perc = quendal.Note(fep, 3)\nr = quendal.SliceRange(note, 2, 3)\ns = note.slice(10)");
    // The positional arguments are told apart by type, so a second Note or a second callable is
    // refused as a duplicate. The KeyError text has inner quotes because Python shows the key in
    // its quoted form.
    const struct {
        const char* code;
        Error error;
    } kRows[] = {
        {"r.move_to(other, other)", {"TypeError", "Only one 'note' can be supplied"}},
        {"r.copy_to(len, len)", {"TypeError", "Only one 'effect' can be supplied"}},
        {"r.move_to(perc)", {"ValueError", "Both note types must be either harmonic or percussion"}},
        {"r.move_to(5 * step, effect=boom)", {"KeyError", "'the effect failed'"}},
        {"note.slice(3).move_to(perc)", {"ValueError", "Both note types must be either harmonic or percussion"}},
        {"note.slice(3).copy_to(perc)", {"ValueError", "Both note types must be either harmonic or percussion"}},
    };
    // The rows hold only text until the loop runs them, so boom has to exist by then and not
    // earlier.
    Run("def boom(*arguments):\n    raise KeyError('the effect failed')");
    // The rows share one set of notes and objects, so a refusal that left something behind would
    // also upset the rows after it.
    for (const auto& row : kRows) {
        EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
        EXPECT_EQ(Frames(2), kFrames) << row.code << " must leave the source note's slices";
        EXPECT_EQ(Frames(3), kFrames) << row.code << " must take the blank slices out of the destination again";
        EXPECT_EQ(Level(2, 2), Mark(2)) << row.code;
        EXPECT_EQ(Repr("r.first, r.last, s.position"), "(3, 4, 10)") << row.code << " must leave the objects in place";
    }
}

TEST_F(SliceEdits, MovingAndCopyingASlice) {
    Run("s = note.slice(6)\nt = note.slice(4)");
    // Frame 5 goes in at 2 and pushes frames 2 to 4 back by one, so slice 4, which is frame 3,
    // becomes position 5.
    RunInScriptCall("moved = s.move_to(2 * step)");
    EXPECT_EQ(Frames(2), kFrames);
    EXPECT_EQ(Level(2, 2), Mark(5));
    EXPECT_EQ(Level(2, 3), Mark(2));
    EXPECT_EQ(Repr("moved is s, s.position, t.position"), "(True, 3, 5)");

    MarkFrames(2);
    Run("s = note.slice(3)\nt = note.slice(5)");
    // Moving later in the note works the other way round: frames 3 to 5 close the gap, and the
    // frame itself ends at 5, the requested place.
    RunInScriptCall("s.move_to(5 * step)");
    EXPECT_EQ(Level(2, 5), Mark(2));
    EXPECT_EQ(Level(2, 4), Mark(5));
    EXPECT_EQ(Repr("s.position, t.position"), "(6, 4)");

    MarkFrames(2);
    RunInScriptCall("c = note.slice(2).copy_to()");
    EXPECT_EQ(Frames(2), kFrames + 1);
    EXPECT_EQ(Level(2, kFrames), Mark(1));
    EXPECT_EQ(Repr("c.position"), "21");

    // Item 1 is the slice at frame 1, and it carries the range's selection without multiple 1.
    Run("h = quendal.SliceRange(note, 0, 4).exclude_harmonics([1])\nx = list(h)[1]");
    RunInScriptCall("x.delete()");
    EXPECT_EQ(Frames(2), kFrames + 1) << "a slice of a range without every harmonic is silenced, not deleted";
    EXPECT_EQ(Level(2, 1, 0), Mark(1));
    EXPECT_EQ(Level(2, 1, 2), 0);
    // The object counts as deleted although its frame is still in the note.
    EXPECT_EQ(Raised("x.volume"), Error("RuntimeError", "Slice not found - has it been deleted?"));

    MarkFrames(2);
    Run("y = note.slice(8)");
    RunInScriptCall("y.move_to(other, 0.0)");
    EXPECT_EQ(Frames(2), kFrames) << "a slice moved into another note leaves its own";
    EXPECT_EQ(Frames(4), kFrames + 1);
    EXPECT_EQ(Level(4, 0), Mark(7));
    // One frame goes in at the front of the new note and five at the front of the old one.
    // Position 2 shows the first was followed; following the old note as well would add five more.
    RunInScriptCall("other.insert_slices(0.01, at=0)\nnote.insert_slices(0.05, at=0)");
    EXPECT_EQ(Repr("y.position"), "2") << "the moved slice follows edits of its new note only";

    Run("w = list(quendal.SliceRange(note, 0, 9).exclude_harmonics([1]))[8]");
    // The count of 30 is the 20 frames left above plus five inserted there and five here, with
    // none lost to the move.
    RunInScriptCall("w.move_to(other, 0.0)\nnote.insert_slices(0.05, at=0)");
    EXPECT_EQ(Frames(2), kFrames + 10) << "a partial slice moved away stays in its note, silenced";
    EXPECT_EQ(Repr("w.position"), "1") << "edits of the note it left must not move it";
}

TEST_F(SliceEdits, CopyingAHarmonic) {
    Run("h = quendal.SliceRange(note, 4, 6).harmonic(2)");
    // Five steps lies inside frames 4 to 6 and is refused, whereas the range's own first frame,
    // used next, is accepted.
    EXPECT_EQ(RaisedInScriptCall("h.copy_to(5 * step)"), Error("ValueError", "Cannot copy a Harmonic within itself"));
    RunInScriptCall("c = h.copy_to(4 * step)");
    EXPECT_EQ(Frames(2), kFrames + 3) << "a copy at the range's first frame goes before the range";
    EXPECT_EQ(Level(2, 4, 1), Mark(4));
    EXPECT_EQ(Level(2, 6, 1), Mark(6));
    // The new frames hold only the copied harmonic, and the original frames move on to 7 to 9.
    EXPECT_EQ(Level(2, 4, 0), 0) << "only the harmonic is copied";
    EXPECT_EQ(Repr("c.multiple, h.multiple"), "(2, 2)");

    Run("e = quendal.SliceRange(note, -1, -2).harmonic(1)");
    RunInScriptCall("same = e.copy_to(other)");
    EXPECT_EQ(Repr("same is e"), "True") << "a harmonic of the empty range copies nothing";
    EXPECT_EQ(Frames(4), kFrames);
}

}  // namespace
