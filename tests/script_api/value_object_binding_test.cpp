// Pitch, volume and panning values of a script object come from the scripting library through the
// module's attributes: the first read makes and binds one value, an assignment checks the class, reads
// the number and rebinds, and the value it replaced is unbound.
#include "script_fixture.h"

#include "script_api/script_value_objects.h"

namespace {

using ValueObjects = ScriptApiFixture;

struct KindRow {
    ScriptValueKind kind;
    const char* attribute;
    const char* made;        // the class the first read must make
    const char* assigned;    // a value to assign
    double first;            // its number as the owner reads it
    double second;           // the distance of a panning
    const char* wrongText;   // the assignment of a non-instance
};

const KindRow kKinds[] = {
    {ScriptValueKind::NotePitch, "pitch", "Pitch", "quendal.midi_number(64.5)", 64.5, -1,
     "A Note's pitch must be set to a pitch object"},
    {ScriptValueKind::FormantPitch, "formant_pitch", "Pitch", "quendal.frequency(880.0)", 880.0, -1,
     "A Note's formant_pitch must be set to a pitch object"},
    {ScriptValueKind::Volume, "volume", "Volume", "quendal.amplitude(0.25)", 0.25, -1,
     "A Note's volume must be set to a volume object"},
    {ScriptValueKind::Panning, "panning", "Panning", "quendal.Panning(-30.0, 0.5)", -30.0, 0.5,
     "A Note's panning must be set to a panning object"},
};

TEST_F(ValueObjects, FirstReadBindsOnceAssignmentChecksReadsAndRebinds) {
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.attribute);
        Run("note = quendal.Note(fep, 1)");
        PyObject* owner = Global("note");
        PyObject* cache = nullptr;
        PyObject* first = ScriptValueRead(owner, &cache, row.kind);
        ASSERT_NE(first, nullptr) << TakeError().second;
        PyObject* second = ScriptValueRead(owner, &cache, row.kind);
        EXPECT_EQ(first, second) << "a second read must give the cached value";
        PyDict_SetItemString(globals_, "old", first);
        Py_DECREF(first);
        Py_XDECREF(second);
        EXPECT_EQ(Repr("type(old).__name__"), std::string("'") + row.made + "'");
        EXPECT_EQ(Repr("old._owner is note"), "True") << "the value must be bound to its owner";
        EXPECT_EQ(Repr("getattr(old, 'formant', False)"), row.kind == ScriptValueKind::FormantPitch ? "True" : "False")
            << "a formant pitch is bound by _add_formant_owner, other pitches by _add_owner";

        double a = -1;
        double b = -1;
        PyObject* wrong = PyFloat_FromDouble(3.0);
        EXPECT_FALSE(ScriptValueAssign(owner, &cache, row.kind, wrong, "Note", row.attribute, &a, &b));
        Py_DECREF(wrong);
        EXPECT_EQ(TakeError(), std::make_pair(std::string("TypeError"), std::string(row.wrongText)));
        EXPECT_EQ(cache, Global("old")) << "a refused assignment must keep the cached value";

        Run(std::string("new = ") + row.assigned);
        ASSERT_TRUE(ScriptValueAssign(owner, &cache, row.kind, Global("new"), "Note", row.attribute, &a, &b))
            << TakeError().second;
        EXPECT_DOUBLE_EQ(a, row.first);
        EXPECT_DOUBLE_EQ(b, row.second);
        EXPECT_EQ(cache, Global("new")) << "the assigned value must be cached";
        EXPECT_EQ(Repr("old._owner is None, new._owner is note"), "(True, True)")
            << "the replaced value must be unbound and the new one bound";
        ASSERT_TRUE(ScriptValueAssign(owner, &cache, row.kind, Global("new"), "Note", row.attribute, &a, &b));
        EXPECT_EQ(Repr("new._owner is note"), "True") << "assigning the cached value again keeps it bound";
        Py_CLEAR(cache);
    }
}

}  // namespace
