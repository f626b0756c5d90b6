// The metre levels of a bar for the rhythm splitter: each level's divisions (whole bar, beat groups,
// beats, subdivisions, halvings) with its length range, the beat level, and the cutting and merging of
// a span's pieces along them. Holds at most 16 levels: a level past that is dropped. Plain values;
// main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "notation/score/unit_span.h"

constexpr uint32_t kMaxMetreLevels = 16;

struct MetreLevel {
    std::vector<UnitSpan> divisions;
    uint32_t finerUnit = 0;  // division length of the next finer level, 0 for the finest
    uint32_t unit = 0;       // its own division length, set when all levels exist
    uint32_t length = 0;     // its division length, given when the level is made

    // finerUnit <= x < unit.
    bool Holds(uint32_t x) const { return finerUnit <= x && x < unit; }
    // Some division is crossed: the span starts inside it and ends beyond it.
    bool Crosses(const UnitSpan& span) const;
    // Cuts a piece at the division ends it runs past: pieces equal to a division go to exact, the others
    // to remainders.
    void SplitByDivisions(const UnitSpan& piece, std::vector<UnitSpan>* exact, std::vector<UnitSpan>* remainders) const;
};

struct MetreLevels {
    MetreLevel levels[kMaxMetreLevels];
    uint32_t count = 0;
    MetreLevel beat;  // the beats of the bar; its length is the beat length

    // Appends a level; false (dropped) when all 16 are in use.
    bool Append(const MetreLevel& level);
    // The first level whose range holds x, or null.
    const MetreLevel* LevelHolding(uint32_t x) const;
    // The span's pieces along the levels, whole bar first, sorted by end when more than one; true when
    // there is more than one piece.
    bool SplitAtLevels(const UnitSpan& span, std::vector<UnitSpan>* pieces) const;
    // Merges at most one run of pieces whose lengths halve (or, unless halvingOnly, double) when the
    // merged span crosses no division of the level that holds its length.
    void MergeHalvingRun(std::vector<UnitSpan>* pieces, bool halvingOnly) const;
    // Merges at most one pair of equal neighbouring pieces that the metre allows to stand as one.
    void MergeEqualPair(std::vector<UnitSpan>* pieces) const;
};
