// The beat grid: the metrical tree of one bar of a time signature. The bar splits into beat groups,
// groups into beats, beats into subdivisions; every split node that is not itself part of an
// alternative split also carries an alternative split (three where the metre says two, two otherwise),
// so tuplet positions exist beside the regular ones. A node knows its depth, parent and place, the
// share of the bar it covers and where it starts, and the resolution units it holds. A node owns its
// divisions and through them its subtree. Built and used on the main thread; no lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "notation/time_signature.h"

class BeatGrid;

// One split of a node: its parts from first to last, owned, and whether the metre prescribes it.
struct BeatDivision {
    std::vector<std::unique_ptr<BeatGrid>> children;
    uint32_t tag = 0;  // 0: the split the metre prescribes; 1: the alternative split
};

// Tag values of BeatDivision.
constexpr uint32_t kRegularDivision = 0;
constexpr uint32_t kAlternativeDivision = 1;

// Where a node sits in the split it belongs to.
struct BeatPosition {
    uint32_t partCount;  // parts of that split; 0 for the root
    uint32_t partIndex;  // 0-based place in it; 0 for the root
};

class BeatGrid {
public:
    // The root of a bar of the time signature, resolution in units per whole note (32 is the finest
    // value notation asks for); builds the whole tree.
    BeatGrid(const TimeSig& timeSig, uint32_t resolution);
    ~BeatGrid();
    BeatGrid(const BeatGrid&) = delete;
    BeatGrid& operator=(const BeatGrid&) = delete;

    // Rebuilds the node's subtree for the time signature: groups when it has them, then beats and their
    // subdivisions under every child of every split. A numerator without a metre gives no children.
    void Build(const TimeSig& timeSig);
    // Adds the split into count parts (a count below 1 gives an empty split) and, for a node that is not
    // alternative, its alternative split (3 parts for a count of 2, else 2).
    void AddDivision(int32_t count);
    // Splits a leaf in two; nothing for a node that already has splits.
    void SplitInTwo();

    // The depth at which the tree reaches the resolution: the deepest level whose units per whole note
    // do not exceed it; -1 when a bar is already finer. Stops at a level whose factor is 0 (a numerator
    // without a metre) at the level reached. Cached once not 0.
    int32_t ResolutionLevel() const;
    // Resolution units in one node of this node's level, in one of the next level, and in the bar;
    // computed together on the first request, up to a zero factor.
    uint32_t UnitsPerNode() const;
    uint32_t UnitsPerChild() const;
    uint32_t UnitsPerBar() const;

    BeatGrid* Parent() const { return parent_; }
    BeatPosition Position() const { return BeatPosition{partCount_, partIndex_}; }
    // The product of the part counts of the node and its ancestors below the root; 1 for the root.
    uint32_t DivisionProduct() const;
    // The node's share of the bar, 1 / DivisionProduct.
    double Length() const;
    // The node's start as a fraction of the bar.
    double Start() const;
    // The nearest node, this one included, whose part count differs from the metre's factor at its
    // parent's level; null when every node up to the root follows the metre.
    const BeatGrid* AlternativeAncestor() const;

    uint32_t Level() const { return level_; }
    bool IsAlternative() const { return alternative_ != 0; }
    const std::map<int32_t, BeatDivision>& Divisions() const { return divisions_; }

private:
    BeatGrid(BeatGrid& parent, uint32_t alternative, uint32_t partCount, uint32_t partIndex);
    void BuildBeats(const TimeSig& timeSig);
    void ComputeUnits() const;
    static BeatDivision MakeBeatDivision(BeatGrid& parent, int32_t count, uint32_t alternative, uint32_t tag);

    uint32_t level_ = 0;            // 0 for the root, parent's + 1 below
    mutable int32_t resolutionLevel_ = 0;   // cached ResolutionLevel; 0 until computed
    uint32_t resolution_ = 0;       // units per whole note, copied from the parent
    mutable uint32_t unitsPerNode_ = 0;     // 0 until computed
    mutable uint32_t unitsPerChild_ = 0;
    mutable uint32_t unitsPerBar_ = 0;
    TimeSig timeSig_;
    uint32_t alternative_ = 0;      // 1 in an alternative split or below one
    std::map<int32_t, BeatDivision> divisions_;  // by part count, ascending
    BeatGrid* parent_ = nullptr;    // not owned; null for the root
    uint32_t partCount_ = 0;
    uint32_t partIndex_ = 0;
};
