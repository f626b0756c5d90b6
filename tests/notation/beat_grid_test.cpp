// Beat grids of one bar: the regular and alternative splits of 2/4, 6/8, 12/8 and 5/4, starts and
// lengths of nodes, alternative ancestors, resolution levels and unit counts, and unsupported
// numerators ending their walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/beat_grid.h"

namespace {

// The part counts of a node's splits, ascending, e.g. {2, 3}.
std::vector<int32_t> SplitCounts(const BeatGrid& node) {
    std::vector<int32_t> counts;
    for (const auto& [count, division] : node.Divisions()) counts.push_back(count);
    return counts;
}

// Both lookups use at(), so a split or index the node lacks throws and fails the test. The result
// refers into the tree, so the root grid must outlive it.
const BeatGrid& Child(const BeatGrid& node, int32_t split, size_t index) {
    return *node.Divisions().at(split).children.at(index);
}

}  // namespace

TEST(BeatGridShape, SplitsFollowTheMetreWithTheirAlternatives) {
    struct Row {
        const char* name;
        uint32_t numerator, denominator;
        std::vector<int32_t> rootSplits;
        std::vector<int32_t> beatSplits;  // of the first child of the root's regular split's first child
    };
    const Row kRows[] = {
        {"2/4", 2, 4, {2, 3}, {2, 3}},  // beats, then eighths and a triplet
        {"6/8", 6, 8, {2, 3}, {2, 3}},  // dotted beats, then a duplet and three eighths
        {"12/8", 12, 8, {2, 3}, {2, 3}},
        {"5/4", 5, 4, {}, {}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const BeatGrid grid(TimeSig(row.numerator, row.denominator), 32);
        EXPECT_EQ(SplitCounts(grid), row.rootSplits) << "wrong splits of the bar";
        if (row.rootSplits.empty()) continue;
        // rootSplits is ascending, so entry 0 is the smallest count. In the rows that get here it
        // is 2, the split expected to be regular, which makes this node the first half of the bar.
        const BeatGrid& first = Child(grid, row.rootSplits[0], 0);
        EXPECT_EQ(SplitCounts(first), row.beatSplits) << "wrong splits of the first regular part";
        EXPECT_EQ(grid.Divisions().at(2).tag, kRegularDivision);
        EXPECT_EQ(grid.Divisions().at(3).tag, kAlternativeDivision) << "the three-way split of a bar must be the alternative";
        // A part of an alternative split gets no alternative of its own.
        const BeatGrid& third = Child(grid, 3, 0);
        EXPECT_TRUE(third.IsAlternative());
        for (const auto& [count, division] : third.Divisions()) {
            EXPECT_EQ(division.tag, kRegularDivision) << "an alternative part got an alternative split";
        }
    }
    // 6/8: each regular dotted beat splits into three eighths (regular) and a duplet (alternative).
    const BeatGrid sixEight(TimeSig(6, 8), 32);
    // Below the bar the roles swap: 2 is the regular split of a 6/8 bar, but 3 is the regular
    // split of its dotted beat.
    const BeatGrid& dotted = Child(sixEight, 2, 1);
    EXPECT_EQ(dotted.Divisions().at(3).tag, kRegularDivision) << "6/8 beats must split into three eighths";
    EXPECT_EQ(dotted.Divisions().at(2).tag, kAlternativeDivision) << "the duplet must be the alternative";
    // 12/8: two groups of two dotted beats of three eighths.
    const BeatGrid twelveEight(TimeSig(12, 8), 32);
    // Twelve eighths halve to six and again to three, so a dotted beat is reached after two splits
    // and its level is 2.
    const BeatGrid& group = Child(twelveEight, 2, 1);
    const BeatGrid& beat = Child(group, 2, 0);
    EXPECT_EQ(beat.Divisions().at(3).children.size(), 3u) << "12/8 beats must hold three eighths";
    EXPECT_EQ(beat.Level(), 2u);
}

TEST(BeatGridShape, NodesKnowWhereTheyStartAndWhichSplitLeftTheMetre) {
    const BeatGrid grid(TimeSig(4, 4), 32);
    const BeatGrid& secondHalf = Child(grid, 2, 1);
    // Starts add up along the path: the second half begins at 1/2, and its own second half, of
    // length 1/4, begins at 1/2 + 1/4 = 0.75.
    const BeatGrid& fourthBeat = Child(secondHalf, 2, 1);
    EXPECT_DOUBLE_EQ(fourthBeat.Start(), 0.75) << "the second beat of the second half bar must start at 3/4";
    EXPECT_DOUBLE_EQ(fourthBeat.Length(), 0.25);
    EXPECT_EQ(fourthBeat.Position().partCount, 2u);
    EXPECT_EQ(fourthBeat.Position().partIndex, 1u);
    EXPECT_EQ(fourthBeat.Parent(), &secondHalf);
    EXPECT_EQ(fourthBeat.AlternativeAncestor(), nullptr) << "a regular beat has no alternative ancestor";

    // The beat of 0.25 splits into three parts of 1/12, so index 2 starts at 0.75 + 2/12, about
    // 0.9167. Twelfths have no exact binary form, hence the small tolerance.
    const BeatGrid& tripletEighth = Child(fourthBeat, 3, 2);
    EXPECT_EQ(tripletEighth.AlternativeAncestor(), &tripletEighth) << "a triplet eighth is its own alternative";
    EXPECT_NEAR(tripletEighth.Start(), 0.75 + 2.0 / 12.0, 1e-12);

    // inThird comes from a regular two-way split, yet its answer is the third above it. The
    // triplet eighth answers with itself, and the bar with null.
    const BeatGrid& third = Child(grid, 3, 1);
    const BeatGrid& inThird = Child(third, 2, 0);
    EXPECT_EQ(inThird.AlternativeAncestor(), &third) << "a part of a third of the bar must point at the third";
    EXPECT_EQ(grid.AlternativeAncestor(), nullptr);
    EXPECT_DOUBLE_EQ(grid.Start(), 0.0);
    EXPECT_EQ(grid.DivisionProduct(), 1u);
}

TEST(BeatGridResolution, LevelsAndUnitsReachTheResolution) {
    struct Row {
        const char* name;
        uint32_t numerator, denominator, resolution;
        int32_t level;
        uint32_t unitsPerBar;
    };
    // The level counts the splits from the bar down to the resolution, and the units are the
    // product of their part counts. 4/4 at 32 halves five times to 32; 3/4 at 16 splits by 3, 2
    // and 2 to 12; 6/8 at 32 by 2, 3, 2 and 2 to 24.
    const Row kRows[] = {
        {"4/4 at 32", 4, 4, 32, 5, 32}, {"4/4 at 16", 4, 4, 16, 4, 16}, {"3/4 at 16", 3, 4, 16, 3, 12},
        {"6/8 at 32", 6, 8, 32, 4, 24}, {"12/8 at 16", 12, 8, 16, 4, 24},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BeatGrid grid(TimeSig(row.numerator, row.denominator), row.resolution);
        EXPECT_EQ(grid.ResolutionLevel(), row.level) << "wrong resolution level";
        EXPECT_EQ(grid.UnitsPerBar(), row.unitsPerBar) << "wrong resolution units in a bar";
    }
    BeatGrid grid(TimeSig(4, 4), 32);
    // Two halvings leave 32 / 2 / 2 = 8 units in a beat and 4 in its half, while UnitsPerBar still
    // gives the whole bar's 32 when asked of a deeper node.
    const BeatGrid& beat = Child(Child(grid, 2, 0), 2, 1);
    EXPECT_EQ(beat.UnitsPerNode(), 8u) << "a 4/4 beat must hold 8 thirty-second units";
    EXPECT_EQ(beat.UnitsPerChild(), 4u);
    EXPECT_EQ(beat.UnitsPerBar(), 32u);
}

TEST(BeatGridResolution, UnsupportedNumeratorsEndTheirWalk) {
    for (uint32_t numerator : {0u, 5u, 7u, 13u}) {
        SCOPED_TRACE("numerator " + std::to_string(numerator));
        BeatGrid grid(TimeSig(numerator, 4), 32);
        EXPECT_TRUE(grid.Divisions().empty()) << "a numerator without a metre must give no children";
        EXPECT_LE(grid.ResolutionLevel(), 1) << "the level walk did not stop at a zero factor";
        EXPECT_GE(grid.UnitsPerBar(), 1u);
    }
    BeatGrid leaf(TimeSig(5, 4), 32);
    leaf.SplitInTwo();
    EXPECT_EQ(SplitCounts(leaf), (std::vector<int32_t>{2, 3})) << "a leaf split in two must also get its alternative";
    // The second call must leave the node alone. Had it passed the split on to the children, the
    // first half would now have divisions of its own.
    leaf.SplitInTwo();
    EXPECT_EQ(Child(leaf, 2, 0).Divisions().size(), 0u) << "splitting a split node again changed it";
    BeatGrid zeroDenominator(TimeSig(4, 0), 32);
    // The level itself is left open; what counts is that the call returns. Zero stays zero when
    // doubled or halved, so a loop that scales the denominator would not end.
    EXPECT_GE(zeroDenominator.ResolutionLevel(), 0) << "a zero denominator must not hang the level walk";
}
