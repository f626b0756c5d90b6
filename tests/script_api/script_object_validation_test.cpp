// Every script object re-validates its owner chain and its index on access: the validators' texts with
// and without a label, as one table of object states, and the truth value of a deleted note.
#include "script_fixture.h"

#include <functional>

#include "document/notes/note_data.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "storage/fep_list.h"

namespace {

// The objects built here on note 2 form one owner chain: layer slice, layer, harmonic, slice
// range, note, Fep. Spoiling one link lets a test check what the objects further down report.
class ScriptObjectValidation : public ScriptApiFixture {
public:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        // Every index is valid for the fixture's body of 20 frames, six harmonics and three layers
        // and for its five bars. sr and br reach the last frame (19) and the last bar (4), so
        // adding one puts them out of range.
        Run("note = quendal.Note(fep, 2)\n"
            "sr = quendal.SliceRange(note, 0, 19, True)\n"
            "h = quendal.Harmonic(sr, 1)\n"
            "layer = quendal.Layer(h, 2)\n"
            "sl = quendal.Slice(note, 5)\n"
            "ls = quendal.LayerSlice(layer, 4)\n"
            "bar = quendal.Bar(fep, 1)\n"
            "br = quendal.BarRange(fep, 0, 4)\n");
    }
    template <typename Record>
    Record* Object(const char* name) {
        // There is no type check: Record must be the struct the named object really has, and the
        // name must exist, as Global returns null otherwise. Writing through the pointer bypasses
        // the script interface and so makes a state directly.
        return reinterpret_cast<Record*>(Global(name));
    }
};

TEST_F(ScriptObjectValidation, EachFailingStateRaisesItsTextWithAndWithoutALabel) {
    // A row runs in three steps: change spoils an object, validate must return false, and the
    // pending exception must have this type and the text followed by the suffix.
    struct Row {
        const char* state;
        std::function<void(ScriptObjectValidation&)> change;  // makes the state (undone by the next row's objects)
        std::function<bool(ScriptObjectValidation&)> validate;
        const char* type;
        const char* text;
        ScriptSuffix suffix;
    };
    constexpr ScriptSuffix R = ScriptSuffix::Report;
    constexpr ScriptSuffix N = ScriptSuffix::None;
    using F = ScriptObjectValidation;
    // Used where the fault lies in the argument itself, either null or an object of another kind,
    // so the fixture needs no change.
    auto none = [](F&) {};
    // The digits in the texts are matched too and tell a Fep's failing checks apart: (1) for null,
    // (2) for an id gone with no track known, (3) for a track past the table. A label names the
    // object being used, turning "Fep not found (1)" into "Note is from a missing Fep (1)"; the
    // out-of-range slice range keeps its own text although a label is passed.
    const Row rows[] = {
        {"Fep missing", none, [](F&) { return ScriptValidateFep(nullptr, true, nullptr); }, "RuntimeError",
         "Fep not found (1)", R},
        {"Fep missing, labelled", none, [](F&) { return ScriptValidateFep(nullptr, true, "Note"); }, "RuntimeError",
         "Note is from a missing Fep (1)", R},
        {"Fep invalidated", [](F& f) { f.Object<FepObject>("fep")->fepId = kScriptNoneIndex; },
         [](F& f) { return ScriptValidateFep(f.Global("fep"), true, "Bar"); }, "RuntimeError",
         "Bar is from a missing Fep", N},
        {"Fep gone from the list, track known",
         [](F& f) {
             // A validation that succeeds first leaves the track known, which the next row undoes
             // by hand to get the text with (2). ASSERT_TRUE leaves only this lambda, so the loop
             // carries on after a failure.
             ASSERT_TRUE(ScriptValidateFep(f.Global("fep"), true, nullptr));
             FepListEntries[0].fepId += 1000;
         },
         [](F& f) { return ScriptValidateFep(f.Global("fep"), true, nullptr); }, "RuntimeError", "Fep not found", N},
        {"Fep gone from the list, track not known",
         [](F& f) {
             f.Object<FepObject>("fep")->track = kScriptNoneIndex;
             FepListEntries[0].fepId += 1000;
         },
         [](F& f) { return ScriptValidateFep(f.Global("fep"), true, nullptr); }, "RuntimeError", "Fep not found (2)", R},
        {"Fep track past the table, check mode", [](F& f) { f.Object<FepObject>("fep")->track = 500; },
         [](F& f) { return ScriptValidateFep(f.Global("fep"), false, "NoteGroup"); }, "RuntimeError",
         "NoteGroup is from a missing Fep (3)", R},
        {"Note missing", none, [](F&) { return NoteValidate(nullptr, nullptr); }, "RuntimeError",
         "Note not found (1)", R},
        {"Note deleted", [](F& f) { f.Object<NoteObject>("note")->index = kScriptNoneIndex; },
         [](F& f) { return NoteValidate(f.Global("note"), nullptr); }, "RuntimeError",
         "Note not found - has it been deleted?", N},
        {"Note past the list", [](F& f) { f.Object<NoteObject>("note")->index = 99; },
         [](F& f) { return NoteValidate(f.Global("note"), "Harmonic"); }, "RuntimeError",
         "Harmonic is from a missing Note (2)", R},
        {"Note without a body", [](F& f) { f.ReshapeBodyless(2); },
         [](F& f) { return NoteValidate(f.Global("note"), nullptr); }, "TypeError",
         "Note contains invalid slice data", ScriptSuffix::ReportWithFep},
        {"Note without a body, labelled", [](F& f) { f.ReshapeBodyless(2); },
         [](F& f) { return NoteValidate(f.Global("note"), "Slice"); }, "RuntimeError",
         "Slice is from a Note that contains invalid slice data", R},
        {"a deleted note seen from a layer", [](F& f) { f.Object<NoteObject>("note")->index = kScriptNoneIndex; },
         [](F& f) { return LayerValidate(f.Global("layer"), nullptr); }, "RuntimeError",
         "Layer is from a missing Note - has it been deleted?", N},
        {"a deleted note seen from a slice", [](F& f) { f.Object<NoteObject>("note")->index = kScriptNoneIndex; },
         [](F& f) { return SliceValidate(f.Global("sl")); }, "RuntimeError",
         "Slice is from a missing Note - has it been deleted?", N},
        {"SliceRange not a slice range", none, [](F& f) { return SliceRangeValidate(f.Global("note"), nullptr); },
         "RuntimeError", "SliceRange not found (2)", R},
        {"SliceRange past the frames", [](F& f) { f.Object<IndexedRangeObject>("sr")->last = 20; },
         [](F& f) { return SliceRangeValidate(f.Global("sr"), "Harmonic"); }, "RuntimeError",
         "SliceRange not found (2)", R},
        {"Harmonic past the body", [](F& f) { f.Object<HarmonicObject>("h")->index = 6; },
         [](F& f) { return HarmonicValidate(f.Global("h"), nullptr); }, "RuntimeError", "Harmonic not found (2)", R},
        {"Harmonic 48 of a body claiming more",
         [](F& f) {
             // Index 48 lies under the claimed count of 60, so comparing with harmonicCount alone
             // would accept it. The expected refusal therefore needs a second, fixed bound on the
             // index.
             f.Object<HarmonicObject>("h")->index = 48;
             f.BodyOf(2)->harmonicCount = 60;
         },
         [](F& f) { return HarmonicValidate(f.Global("h"), "Layer"); }, "RuntimeError",
         "Layer is from a missing Harmonic (2)", R},
        {"Layer past the harmonic's layers", [](F& f) { f.Object<LayerObject>("layer")->index = 3; },
         [](F& f) { return LayerValidate(f.Global("layer"), nullptr); }, "RuntimeError", "Layer not found (2)", R},
        {"Layer 254 of a harmonic claiming more",
         [](F& f) {
             // The same for layers: 254 is below the claimed 255, so the count does not refuse it.
             // layerCounts[1] is the entry for h, which was made with index 1.
             f.Object<LayerObject>("layer")->index = 254;
             f.BodyOf(2)->layerCounts[1] = 255;
         },
         [](F& f) { return LayerValidate(f.Global("layer"), "LayerSlice"); }, "RuntimeError",
         "LayerSlice is from a missing Layer (2)", R},
        {"Slice deleted", [](F& f) { f.Object<SliceObject>("sl")->index = kScriptNoneIndex; },
         [](F& f) { return SliceValidate(f.Global("sl")); }, "RuntimeError", "Slice not found - has it been deleted?", N},
        {"Slice past the frames", [](F& f) { f.Object<SliceObject>("sl")->index = 20; },
         [](F& f) { return SliceValidate(f.Global("sl")); }, "RuntimeError", "Slice not found (2)", R},
        {"LayerSlice deleted", [](F& f) { f.Object<LayerSliceObject>("ls")->index = kScriptNoneIndex; },
         [](F& f) { return LayerSliceValidate(f.Global("ls")); }, "RuntimeError",
         "LayerSlice not found - has it been deleted?", N},
        {"LayerSlice past the frames", [](F& f) { f.Object<LayerSliceObject>("ls")->index = 20; },
         [](F& f) { return LayerSliceValidate(f.Global("ls")); }, "RuntimeError", "LayerSlice not found (2)", R},
        {"Bar missing", none, [](F&) { return BarValidate(nullptr); }, "RuntimeError", "Bar not found (1)", R},
        {"Bar deleted", [](F& f) { f.Object<BarObject>("bar")->index = kScriptNoneIndex; },
         [](F& f) { return BarValidate(f.Global("bar")); }, "RuntimeError", "Bar not found - has it been deleted?", N},
        {"Bar past the bars", [](F& f) { f.Object<BarObject>("bar")->index = 5; },
         [](F& f) { return BarValidate(f.Global("bar")); }, "RuntimeError", "Bar not found (2)", R},
        {"BarRange not a bar range", none, [](F& f) { return BarRangeValidate(f.Global("sr"), nullptr); },
         "RuntimeError", "BarRange not found (3)", R},
        {"BarRange past the bars", [](F& f) { f.Object<IndexedRangeObject>("br")->last = 5; },
         [](F& f) { return BarRangeValidate(f.Global("br"), nullptr); }, "RuntimeError", "BarRange not found (2)", R},
        {"LayerGroup of a deleted note",
         [](F& f) {
             // The group is made while its note still validates; only then is the note marked
             // deleted.
             f.Run("lg = quendal.LayerGroup(h)");
             f.Object<NoteObject>("note")->index = kScriptNoneIndex;
         },
         [](F& f) { return LayerGroupValidate(f.Global("lg")); }, "RuntimeError",
         "LayerGroup is from a missing Note - has it been deleted?", N},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // gtest has already run SetUp once and will run TearDown once at the end, so tearing down
        // first keeps the calls paired while each row starts with new objects.
        TearDown();
        SetUp();
        row.change(*this);
        EXPECT_FALSE(row.validate(*this)) << "the object must not validate";
        // Taking the error also clears it, so the next row's TearDown and SetUp do not call into
        // Python with an exception pending.
        const auto error = TakeError();
        EXPECT_EQ(error.first, row.type);
        EXPECT_EQ(error.second, std::string(row.text) + ScriptSuffixText(row.suffix));
        // Two rows claim 60 harmonics or 255 layers for a body that has six and three. The true
        // counts go back before the body is destroyed. Rows that removed the body have nothing to
        // restore.
        if (BodyOf(2) != nullptr) {
            BodyOf(2)->harmonicCount = 6;
            BodyOf(2)->layerCounts[1] = 3;
        }
    }
}

TEST_F(ScriptObjectValidation, AValidChainValidatesAndADeletedNoteIsFalse) {
    EXPECT_TRUE(LayerSliceValidate(Global("ls"))) << TakeError().second;
    EXPECT_TRUE(BarRangeValidate(Global("br"), nullptr)) << TakeError().second;
    EXPECT_EQ(Repr("bool(note), bool(fep)"), "(True, True)");
    Object<NoteObject>("note")->index = kScriptNoneIndex;
    EXPECT_EQ(Repr("bool(note)"), "False") << "a deleted note must be false";
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "the truth value must discard the validation error";
    // Truth testing and comparing differ: bool() answers False for the deleted note, while ==
    // passes the validation error on to the script.
    EXPECT_EQ(Raised("note == note").second, "Note not found - has it been deleted?")
        << "comparing a deleted note must raise its validation error";
}

}  // namespace
