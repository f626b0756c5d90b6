// The registries through which live script objects follow the model's edits, driven as the model drives
// them: notes removed, bars inserted, a block of bars moved, dead references skipped; and an owner with
// its cached value object freed by the collector once scripts drop it.
#include "script_fixture.h"

#include <vector>

#include "script_api/script_registry.h"
#include "script_api/script_value_objects.h"

namespace {

using ScriptRegistries = ScriptApiFixture;

FepObject* FepOf(PyObject* object) { return reinterpret_cast<FepObject*>(object); }

// One key per entry in the registry's own order, with duplicates and dead references included, so
// a test sees entries that no live script object stands for.
std::vector<int32_t> RegistryKeys(const ScriptRegistry* registry) {
    std::vector<int32_t> keys;
    for (const auto& entry : *registry) keys.push_back(entry.first);
    return keys;
}

TEST_F(ScriptRegistries, RemovedNotesReportDeletedAndLaterNotesFollow) {
    Run("n = [quendal.Note(fep, i) for i in range(2, 6)]");
    // Notes 3 and 4 go: an index below 3 stays, 3 and 4 become kScriptNoneIndex, and 5 becomes 5 -
    // 2 = 3. No ranges have to follow the notes here, hence the null.
    ScriptRegistryShift(FepOf(Global("fep"))->notes, nullptr, 3, -2);
    for (int i = 0; i < 4; ++i) {
        const int32_t index = reinterpret_cast<NoteObject*>(PyList_GetItem(Global("n"), i))->index;
        const int32_t expected[] = {2, kScriptNoneIndex, kScriptNoneIndex, 3};
        EXPECT_EQ(index, expected[i]) << "the object made for note " << i + 2 << " denotes the wrong note";
    }
    EXPECT_EQ(RegistryKeys(FepOf(Global("fep"))->notes), (std::vector<int32_t>{2, 3}))
        << "the removed notes' objects must leave the registry and note 5's be filed under 3";
    EXPECT_EQ(Repr("[bool(x) for x in n]"), "[True, False, False, True]");
    EXPECT_EQ(Raised("n[1] == n[0]").second, "Note not found - has it been deleted?");
}

TEST_F(ScriptRegistries, InsertedBarsMoveLaterBarsAndTheirRanges) {
    Run("b0 = quendal.Bar(fep, 0)\nb1 = quendal.Bar(fep, 1)\nr = quendal.BarRange(fep, 1, 2)\n"
        "whole = quendal.BarRange(fep, 0, 4, True)\n");
    FepObject* fep = FepOf(Global("fep"));
    // The model gets its seven bars before the registry shifts, so the moved indexes are in bounds
    // when r.first and the others are read.
    SetBarLines(track_, {1, 2, 3, 4, 5, 6, 7});
    ScriptRegistryShift(fep->bars, fep->ranges, 0, 2);
    EXPECT_EQ(reinterpret_cast<BarObject*>(Global("b1"))->index, 3) << "bar 1 must denote bar 3 after two inserted at 0";
    EXPECT_EQ(reinterpret_cast<BarObject*>(Global("b0"))->index, 2);
    // Scripts count from 1. Range 1..2 shifts to 3..4 and reads (4, 5); the whole range grows from
    // 0..4 to 0..6 and reads (1, 7).
    EXPECT_EQ(Repr("r.first, r.last, whole.first, whole.last"), "(4, 5, 1, 7)")
        << "a range must move with its bars and a whole range take the new bars in";
}

TEST_F(ScriptRegistries, AMovedBlockTakesItsObjectsAlongAndDeadReferencesAreSkipped) {
    Run("bars = [quendal.Bar(fep, i) for i in range(5)]\ndead = quendal.Bar(fep, 2)\n"
        "inside = quendal.BarRange(fep, 1, 2)\nbefore = quendal.BarRange(fep, 0, 2)\n"
        "del dead\n");
    FepObject* fep = FepOf(Global("fep"));
    // Five live bars plus the entry of dead, which deleting the object has left in the registry.
    ASSERT_EQ(fep->bars->size(), 6u);
    ScriptRegistryMove(fep->bars, fep->ranges, 1, 3, 2);
    std::vector<int32_t> indexes;
    for (int i = 0; i < 5; ++i) indexes.push_back(reinterpret_cast<BarObject*>(PyList_GetItem(Global("bars"), i))->index);
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 3, 4, 1, 2}))
        << "bars 1..2 moved to 3..4 and bars 3..4 moved down to 1..2";
    EXPECT_EQ(fep->bars->size(), 5u) << "the dead reference inside the moved block must be dropped";
    EXPECT_EQ(RegistryKeys(fep->bars), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // inside goes from 1..2 to 3..4, read as (4, 5). before covered 0..2; bars 1 and 2 left it, so
    // only bar 0 remains, read as (1, 1).
    EXPECT_EQ(Repr("inside.first, inside.last, before.first, before.last"), "(4, 5, 1, 1)")
        << "a range inside the block moves with it; a range containing its start loses it";
}

TEST_F(ScriptRegistries, AnOwnerAndItsCachedValueAreCollectedOnceDropped) {
    Run("import weakref\nnote = quendal.Note(fep, 1)\nwatch = weakref.ref(note)\n");
    auto* note = reinterpret_cast<NoteObject*>(Global("note"));
    PyObject* pitch = ScriptValueRead(Global("note"), &note->values.pitch, ScriptValueKind::NotePitch);
    ASSERT_NE(pitch, nullptr) << TakeError().second;
    // The cached value in note->values.pitch keeps its own reference; giving up this one leaves
    // the value held by its note alone.
    Py_DECREF(pitch);
    Run("del note");
    EXPECT_EQ(Repr("watch() is None"), "False") << "the value refers back to its note, so only collection frees them";
    // Frees the note, so the raw note pointer from above must not be used past this line; watch
    // and the registry are asked instead.
    Run("gc.collect()");
    EXPECT_EQ(Repr("watch() is None"), "True") << "the note and its cached value leaked as a cycle";
    EXPECT_EQ(RegistryKeys(FepOf(Global("fep"))->notes).size(), 1u) << "the dead entry stays until a walk drops it";
    // A shift by one from index 0 files the single entry under 2 instead of 1.
    ScriptRegistryShift(FepOf(Global("fep"))->notes, nullptr, 0, 1);
    EXPECT_EQ(RegistryKeys(FepOf(Global("fep"))->notes), (std::vector<int32_t>{2})) << "walks skip dead references";
}

}  // namespace
