// quendal.IndexedRange through its derived ranges: 1-based first and last, the initialiser's swap and
// refusals, the attribute writers, and the rules that keep a range on its items when items are
// inserted, removed or moved; a range a script makes directly has no items.
#include "script_fixture.h"

#include <vector>

#include "script_api/indexed_range.h"
#include "script_api/script_registry.h"

namespace {

using IndexedRanges = ScriptApiFixture;

TEST_F(IndexedRanges, FirstAndLastAreOneBasedAndTheWritersKeepTheRangeWellFormed) {
    Run("note = quendal.Note(fep, 1)\nr = quendal.SliceRange(note, 5, 2)\n");
    EXPECT_EQ(Repr("r.first, r.last, len(r)"), "(3, 6, 4)") << "(5, 2) must be stored as 2..5";
    Run("r.first = 0");
    EXPECT_EQ(Repr("r.first, r.last"), "(1, 6)");
    Run("r.first = 9");
    EXPECT_EQ(Repr("r.first, r.last"), "(9, 9)") << "writing first beyond last must raise last with it";
    Run("r.last = 4");
    EXPECT_EQ(Repr("r.first, r.last"), "(4, 4)") << "writing last below first must lower first with it";
    Run("r.last = 0");
    EXPECT_EQ(Repr("r.first, r.last, len(r)"), "(1, 1, 1)") << "a last below 1 is held to 1";
    EXPECT_EQ(Raised("del r.first").second, "A slice_range's first attribute cannot be deleted");
    EXPECT_EQ(Raised("r.last = 2.5"),
              std::make_pair(std::string("TypeError"),
                             std::string("A slice_range's last attribute must be set to an integer number")));
    EXPECT_EQ(Raised("r.last = 10**30").first, "OverflowError");
    Run("r.last = 6");
    ReshapeBody(1, 3, {1});
    EXPECT_EQ(Raised("len(r)").second, "SliceRange not found (2)" + ReportSuffix())
        << "a range whose last lies past its shortened note no longer validates";
}

TEST_F(IndexedRanges, TheInitialiserRefusesNegativesAndAcceptsTheEmptyRange) {
    const std::string refused = "slice_range could not be created" + ReportSuffix();
    EXPECT_EQ(Raised("quendal.SliceRange(quendal.Note(fep, 1), -3, 2)").second, refused);
    EXPECT_EQ(Raised("quendal.SliceRange(quendal.Note(fep, 1), -1, 5)").second, refused);
    EXPECT_EQ(Raised("quendal.BarRange(fep, 2, -4)").second, "BarRange could not be created" + ReportSuffix());
    EXPECT_EQ(Repr("len(quendal.SliceRange(quendal.Note(fep, 1), -1, -2))"), "0");
    Run("b = quendal.BarRange(fep, 0, 4, False)");
    EXPECT_EQ(reinterpret_cast<IndexedRangeObject*>(Global("b"))->whole, 1) << "any fourth argument sets whole";
    EXPECT_EQ(Raised("b.__init__(fep, 0, 1)").second, "Calling __init__() manually on a BarRange is not supported");
}

TEST_F(IndexedRanges, ARangeAScriptMakesDirectlyHasNoItems) {
    Run("plain = quendal.IndexedRange(None, 1, 3)");
    EXPECT_EQ(Raised("len(plain)").first, "TypeError");
    EXPECT_EQ(Raised("plain.first").first, "TypeError");
    EXPECT_EQ(Raised("plain.last = 2").first, "TypeError");
}

TEST_F(IndexedRanges, ABarRangeIteratesItsBarsAndFollowsBarsInsertedMeanwhile) {
    Run("r = quendal.BarRange(fep, 2, 4)\nbars = list(r)\n");
    EXPECT_EQ(Repr("r.first, r.last, len(r)"), "(3, 5, 3)");
    std::vector<std::pair<int32_t, double>> items;
    for (Py_ssize_t i = 0; i < PyList_Size(Global("bars")); ++i) {
        const auto* bar = reinterpret_cast<BarObject*>(PyList_GetItem(Global("bars"), i));
        items.emplace_back(bar->index, bar->progress);
    }
    const std::vector<std::pair<int32_t, double>> expected = {{2, 0.0}, {3, 1.0 / 3}, {4, 2.0 / 3}};
    EXPECT_EQ(items, expected) << "bars 3..5 with progress 0, 1/3 and 2/3";
    Run("it = iter(r)\nfirst = next(it)\n");
    SetBarLines(track_, {1, 2, 3, 4, 5, 6, 7});
    auto* fep = reinterpret_cast<FepObject*>(Global("fep"));
    ScriptRegistryShift(fep->bars, fep->ranges, 0, 2);
    Run("rest = list(it)\n");
    std::vector<int32_t> rest;
    for (Py_ssize_t i = 0; i < PyList_Size(Global("rest")); ++i) {
        rest.push_back(reinterpret_cast<BarObject*>(PyList_GetItem(Global("rest"), i))->index);
    }
    EXPECT_EQ(rest, (std::vector<int32_t>{5, 6})) << "after two bars came in front, the iteration goes on with the same bars";
    EXPECT_EQ(Repr("len(quendal.BarRange(fep, -1, -2)), list(quendal.BarRange(fep, -1, -2))"), "(0, [])");
}

TEST_F(IndexedRanges, ShiftKeepsTheRangeOnItsItems) {
    struct Row {
        int32_t first, last;
        bool whole;
        int32_t position, count;
        int32_t newFirst, newLast;
    };
    const Row rows[] = {
        {2, 6, false, 3, -2, 2, 4},    // block inside
        {2, 6, false, 0, -10, -1, -2}, // block covers the range
        {0, 9, true, 0, 3, 0, 12},     // whole takes the new items in
        {2, 5, false, 0, 3, 5, 8},     // inserted before
        {-1, -2, true, 0, 3, 0, 2},    // an emptied whole range grows back
        {-1, -2, false, 0, 3, -1, -2}, // an empty range that is not whole stays empty
        {2, 6, false, 7, -2, 2, 6},    // removed after the end
        {5, 8, false, 0, -2, 3, 6},    // removed before the start
        {2, 6, false, 5, -4, 2, 4},    // starts inside, runs past the end
        {3, 8, false, 1, -4, 1, 4},    // covers the start, ends inside
        {3, 4, false, 3, -2, -1, -2},  // removes every item
        {2, 5, false, 9, 3, 2, 5},     // inserted after the end
        {0, 5, true, 9, 3, 0, 8},      // appended to a whole range
        {2, 5, false, 4, 2, 2, 7},     // inserted inside
    };
    Run("plain = quendal.IndexedRange(None, 0, 0)");
    auto* range = reinterpret_cast<IndexedRangeObject*>(Global("plain"));
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << ".." << row.last << (row.whole ? " whole" : "") << " at "
                                          << row.position << " count " << row.count);
        range->first = row.first;
        range->last = row.last;
        range->whole = row.whole ? 1 : 0;
        IndexedRangeShift(range, row.position, row.count);
        EXPECT_EQ(range->first, row.newFirst);
        EXPECT_EQ(range->last, row.newLast);
    }
}

TEST_F(IndexedRanges, MoveKeepsTheRangeOnItsItems) {
    struct Row {
        int32_t first, last;
        int32_t from, to, count;
        int32_t newFirst, newLast;
    };
    const Row rows[] = {
        {0, 6, 4, 8, 2, 0, 4},   // the block leaves toward the end
        {4, 5, 4, 8, 2, 8, 9},   // the range moves with the block
        {6, 9, 6, 1, 2, 8, 9},   // the block leaves toward the start
        {0, 3, 6, 1, 2, 0, 5},   // the block lands inside
        {5, 9, 2, 6, 2, 3, 9},   // the block lands inside a range after it
        {2, 3, 6, 1, 2, 4, 5},   // wholly among the items the block passed toward the start
        {6, 7, 4, 8, 2, 4, 5},   // wholly among the items the block passed toward the end
        {12, 15, 4, 8, 2, 12, 15},  // untouched
        {3, 4, 4, 4, 2, 3, 4},   // not a move
    };
    Run("r = quendal.SliceRange(quendal.Note(fep, 1), 0, 0)");
    auto* range = reinterpret_cast<IndexedRangeObject*>(Global("r"));
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << ".." << row.last << " block " << row.from << "+"
                                          << row.count << " to " << row.to);
        range->first = row.first;
        range->last = row.last;
        IndexedRangeMove(range, row.from, row.to, row.count);
        EXPECT_EQ(range->first, row.newFirst);
        EXPECT_EQ(range->last, row.newLast);
    }
    range->first = 0;
    range->last = 30;
    IndexedRangeMove(range, 0, 5, 2);
    EXPECT_EQ(range->last, 30) << "a range that does not validate must be left alone";
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "and its validation error cleared";
}

}  // namespace
