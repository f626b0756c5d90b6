// The note object an event of a bound function carries: a quendal.Note of the Fep's live object for a
// note that exists in the Fep's track, None for any index that names no note. Watched on the fixture
// track of eight notes through the objects made.
#include "script_fixture.h"

#include "script_api/script_object_records.h"
#include "scripting/events/bound_function_calls.h"

namespace {

constexpr int32_t kTrackOfFep = 0x7fffffff;

class EventNoteObjectTest : public ScriptApiFixture {};

}  // namespace

TEST_F(EventNoteObjectTest, ANoteOfTheTrackOrNone) {
    const struct {
        const char* what;
        int64_t fepOffset;   // added to the fixture's Fep id
        int32_t track;       // -2: the fixture track
        int32_t noteIndex;
        int32_t expected;    // the note index of the object, -1: None
    } cases[] = {
        {"the Fep's own track", 0, kTrackOfFep, 3, 3},
        {"the track given", 0, -2, 7, 7},
        {"past the last note", 0, kTrackOfFep, static_cast<int32_t>(kNotes), -1},
        {"no note under the pointer", 0, kTrackOfFep, -1, -1},
        {"a track past the table", 0, 767, 0, -1},
        {"an unknown Fep", 1000, kTrackOfFep, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PyObject* note = EventNoteObject(static_cast<uint32_t>(fepId_ + c.fepOffset), c.track == -2 ? track_ : c.track,
                                         c.noteIndex);
        ASSERT_NE(note, nullptr) << "no object and " << TakeError().second;
        if (c.expected < 0) {
            EXPECT_EQ(note, Py_None) << "a note object for an index that names no note";
        } else {
            ASSERT_TRUE(PyObject_TypeCheck(note, &NoteType)) << "not a quendal.Note";
            auto* record = reinterpret_cast<NoteObject*>(note);
            EXPECT_EQ(record->index, c.expected) << "the object names another note";
            EXPECT_EQ(reinterpret_cast<PyObject*>(record->fep), Global("fep"))
                << "the note does not hang on the Fep's live object";
        }
        Py_DECREF(note);
    }
}
