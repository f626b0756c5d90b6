// Iteration through quendal.Iterator: the harmonic, layer and layer-slice groups with their lengths and
// progress values, the position adjustments after items are inserted, removed or moved (also while an
// iteration runs), a deleted note under a running layer group, and iterators a script made itself.
#include "script_fixture.h"

#include <vector>

#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"

namespace {

using Iteration = ScriptApiFixture;

// (index, progress) of each item of a list of Harmonic, Layer or LayerSlice objects.
template <typename Record>
std::vector<std::pair<int32_t, double>> Items(PyObject* list) {
    std::vector<std::pair<int32_t, double>> items;
    // A null list gives an empty vector, so a list a script failed to build shows up as a mismatch
    // instead of a crash. The cast checks no type: Record must match what the group yields.
    for (Py_ssize_t i = 0; list != nullptr && i < PyList_Size(list); ++i) {
        const auto* item = reinterpret_cast<Record*>(PyList_GetItem(list, i));
        items.emplace_back(item->index, item->progress);
    }
    return items;
}

TEST_F(Iteration, HarmonicGroupYieldsTheIncludedHarmonicsWithTheirProgress) {
    Run("note = quendal.Note(fep, 1)\nsr = quendal.SliceRange(note, 0, 19, True)");
    auto* range = reinterpret_cast<SliceRangeObject*>(Global("sr"));
    // The mask is written straight into the range before the group is made. Clearing entries 1 and
    // 3 leaves harmonics 0, 2, 4 and 5, which is where the length of 4 comes from.
    range->harmonicMask[1] = 0;
    range->harmonicMask[3] = 0;
    Run("hg = quendal.HarmonicGroup(sr)\nitems = list(hg)\n");
    EXPECT_EQ(Repr("len(hg)"), "4");
    // Progress counts places among the included harmonics, not harmonic numbers: harmonic 2 is the
    // second of four and so has 1/4, harmonic 5 the fourth with 3/4.
    const std::vector<std::pair<int32_t, double>> expected = {{0, 0.0}, {2, 0.25}, {4, 0.5}, {5, 0.75}};
    EXPECT_EQ(Items<HarmonicObject>(Global("items")), expected) << "harmonics 1 and 3 are left out";
    Run("lg = quendal.LayerGroup(items[1])\nlayers = list(lg)\n");
    EXPECT_EQ(Repr("len(lg)"), "3");
    const std::vector<std::pair<int32_t, double>> layers = {{0, 0.0}, {1, 1.0 / 3}, {2, 2.0 / 3}};
    EXPECT_EQ(Items<LayerObject>(Global("layers")), layers);
}

TEST_F(Iteration, LayerSliceGroupFollowsFramesRemovedDuringTheIteration) {
    Run("note = quendal.Note(fep, 1)\nsr = quendal.SliceRange(note, 10, 19)\n"
        "layer = quendal.Layer(quendal.Harmonic(sr, 0), 1)\ng = quendal.LayerSliceGroup(layer)\n"
        "frames = list(g)\n");
    EXPECT_EQ(Repr("len(g)"), "10");
    std::vector<std::pair<int32_t, double>> expected;
    // The doubles are compared exactly, so the group's progress has to equal a single division by
    // the length: frame 13 gives 3 / 10.0.
    for (int32_t f = 10; f < 20; ++f) expected.emplace_back(f, (f - 10) / 10.0);
    EXPECT_EQ(Items<LayerSliceObject>(Global("frames")), expected);

    // Three steps yield frames 10, 11 and 12, so the iteration stands on a frame that is about to
    // be removed.
    Run("it = iter(g)\nseen = [next(it), next(it), next(it)]\n");
    ASSERT_EQ(reinterpret_cast<LayerSliceObject*>(PyList_GetItem(Global("seen"), 2))->index, 12);
    auto* note = reinterpret_cast<NoteObject*>(Global("note"));
    auto* layer = reinterpret_cast<LayerObject*>(Global("layer"));
    // Each call reaches other dependents: this one the layer's slices and slice groups, the next
    // the note's slices and slice ranges. Both are needed for the group and its range to agree.
    // The note body itself keeps its frames; only the script objects are told of the removal.
    ScriptRegistryShift(layer->slices, layer->sliceGroups, 12, -2);
    ScriptRegistryShift(note->slices, note->sliceRanges, 12, -2);
    Run("rest = list(it)\n");
    std::vector<int32_t> rest;
    for (const auto& item : Items<LayerSliceObject>(Global("rest"))) rest.push_back(item.first);
    EXPECT_EQ(rest, (std::vector<int32_t>{12, 13, 14, 15, 16, 17}))
        << "after frames 12..13 went, the iteration must go on with the frame that followed 13";
    // The range 10..19 lost two frames inside it and is now 10..17, which reads as 11 and 18
    // because the attributes are 1-based.
    EXPECT_EQ(Repr("sr.first, sr.last"), "(11, 18)");
}

TEST_F(Iteration, AnEmptyGroupYieldsNothingAndADeletedNoteStopsARunningLayerGroup) {
    Run("note = quendal.Note(fep, 1)\nempty = quendal.SliceRange(note, -1, -2)\n"
        "g = quendal.LayerSliceGroup(quendal.Layer(quendal.Harmonic(empty, 0), 0))\n");
    EXPECT_EQ(Repr("len(g), list(g)"), "(0, [])");
    Run("sr = quendal.SliceRange(note, 0, 19)\nlg = quendal.LayerGroup(quendal.Harmonic(sr, 2))\n"
        "it = iter(lg)\nfirst = next(it)\n");
    // Marking the note object itself is enough to make it count as deleted. The group looks at its
    // note again at each use, so the iterator fails on its second step although the first one
    // succeeded.
    reinterpret_cast<NoteObject*>(Global("note"))->index = kScriptNoneIndex;
    EXPECT_EQ(Raised("next(it)"),
              std::make_pair(std::string("RuntimeError"),
                             std::string("LayerGroup is from a missing Note - has it been deleted?")));
    EXPECT_EQ(Raised("len(lg)").second, "LayerGroup is from a missing Note - has it been deleted?");
}

TEST_F(Iteration, IteratorsAScriptMakesHaveNoItemsAndCannotBeInitialisedTwice) {
    Run("sr = quendal.SliceRange(quendal.Note(fep, 1), 0, 19)\nhg = quendal.HarmonicGroup(sr)\n"
        "mine = quendal.Iterator(hg, begin=3)\nmade = iter(hg)\n");
    EXPECT_EQ(Raised("next(mine)").first, "TypeError") << "a script's own iterator must refuse to advance";
    EXPECT_EQ(Raised("made.__init__(hg)").second, "Calling __init__() manually on a quendal.Iterator is not supported");
    EXPECT_EQ(Raised("hg.__init__(sr)").second, "Calling __init__() manually on a HarmonicGroup is not supported");
    EXPECT_EQ(Repr("iter(made) is made"), "True");
    // This comes last because it spoils the iterator that the checks above still use. A position
    // of -5 must be refused, not taken as a place before the first item.
    reinterpret_cast<IteratorObject*>(Global("made"))->position = -5;
    EXPECT_EQ(Raised("next(made)").second, "Invalid iterator" + ReportSuffix());
}

TEST_F(Iteration, PositionsFollowInsertedRemovedAndMovedItems) {
    enum class Op { Shift, StepRemoved, StepInserted, Move, MoveAlong };
    struct Row {
        Op op;
        int32_t a, b, n;   // Shift: position a, count b; Step: position a; Move: from a, to b, count n
        int32_t before;
        int32_t after;
    };
    const int32_t none = kScriptNoneIndex;
    // A position on a removed item falls back to the item before the block: with 12..13 removed,
    // 12 and 13 both become 11 and 14 becomes 12. With nothing before the block it becomes none.
    // Move does the same for a position in the moved block, then applies the move to that earlier
    // item: moving 6..7 to 1 turns 6 into 5, which the block pushes to 7. MoveAlong carries the
    // position with the block instead, so 1 becomes 5.
    const Row rows[] = {
        {Op::Shift, 5, 3, 0, 4, 4},       {Op::Shift, 5, 3, 0, 5, 8},
        {Op::Shift, 12, -2, 0, 10, 10},   {Op::Shift, 12, -2, 0, 11, 11},
        {Op::Shift, 12, -2, 0, 12, 11},   {Op::Shift, 12, -2, 0, 13, 11},
        {Op::Shift, 12, -2, 0, 14, 12},   {Op::Shift, 0, -2, 0, 1, none},
        {Op::Shift, 0, -2, 0, 2, 0},      {Op::Shift, 0, 4, 0, none, none},
        {Op::StepRemoved, 3, 0, 0, 2, 2}, {Op::StepRemoved, 3, 0, 0, 3, 2},
        {Op::StepRemoved, 0, 0, 0, 0, none}, {Op::StepInserted, 3, 0, 0, 3, 4},
        {Op::MoveAlong, 1, 5, 2, 1, 5},   {Op::Move, 4, 8, 2, 4, 3},
        {Op::Move, 4, 8, 2, 6, 4},        {Op::Move, 4, 8, 2, 9, 7},        {Op::Move, 4, 8, 2, 11, 11},
        {Op::Move, 0, 8, 2, 1, none},     {Op::Move, 6, 1, 2, 6, 7},
        {Op::Move, 6, 1, 2, 2, 4},        {Op::Move, 6, 1, 2, 0, 0},
    };
    Run("sr = quendal.SliceRange(quendal.Note(fep, 1), 0, 19)\nhg = quendal.HarmonicGroup(sr)\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(row.op) << " " << row.a << " " << row.b
                                          << " " << row.n << " from position " << row.before);
        PyObject* iterator = Eval("quendal.Iterator(hg)");
        ASSERT_NE(iterator, nullptr);
        // The position is set directly, so each row starts from its own value without stepping the
        // iterator there. A fresh iterator per row keeps the rows independent.
        reinterpret_cast<IteratorObject*>(iterator)->position = row.before;
        ScriptDependents list;
        ASSERT_TRUE(ScriptDependentsAdd(&list, iterator));
        switch (row.op) {
        case Op::Shift: IteratorListShift(&list, row.a, row.b); break;
        case Op::StepRemoved: IteratorListStep(&list, row.a, true); break;
        case Op::StepInserted: IteratorListStep(&list, row.a, false); break;
        case Op::Move: IteratorListMove(&list, row.a, row.b, row.n, false); break;
        case Op::MoveAlong: IteratorListMove(&list, row.a, row.b, row.n, true); break;
        }
        EXPECT_EQ(reinterpret_cast<IteratorObject*>(iterator)->position, row.after);
        // The list holds a reference of its own to the iterator, released here; the next line
        // releases the one Eval returned. The position has to be read before both.
        for (PyObject* reference : list) Py_DECREF(reference);
        Py_DECREF(iterator);
    }
}

}  // namespace
