// Metre levels (see metre_levels.h): cutting spans along each level's divisions, and merging a halving
// run or an equal pair of pieces where the metre lets them stand as one value. Pure functions of the
// levels; main thread.
#include "notation/score/metre_levels.h"

#include <algorithm>

// A span that covers several whole divisions also counts as crossing, since it starts inside the
// first: with divisions 0-24 and 24-48, the span 0-48 crosses.
bool MetreLevel::Crosses(const UnitSpan& span) const {
    for (const UnitSpan& division : divisions) {
        if (span.StartsInsideAndOverruns(division)) return true;
    }
    return false;
}

// Walks the divisions once, so they must be in ascending order. With divisions of 24 units, a
// piece from 12 to 60 yields the remainder 12-24, the exact division 24-48 and the remainder
// 48-60.
void MetreLevel::SplitByDivisions(const UnitSpan& piece, std::vector<UnitSpan>* exact,
                                  std::vector<UnitSpan>* remainders) const {
    UnitSpan rest = piece;
    for (const UnitSpan& division : divisions) {
        if (rest == division) {
            exact->push_back(rest);
            return;
        }
        if (rest.StartsInsideAndOverruns(division)) {
            const UnitSpan first(rest.Start(), division.End() - rest.Start());
            (first == division ? exact : remainders)->push_back(first);
            rest = UnitSpan(division.End(), rest.End() - division.End());
        }
    }
    remainders->push_back(rest);
}

bool MetreLevels::Append(const MetreLevel& level) {
    if (count >= kMaxMetreLevels) return false;
    levels[count++] = level;
    return true;
}

const MetreLevel* MetreLevels::LevelHolding(uint32_t x) const {
    for (uint32_t i = 0; i < count; ++i) {
        if (levels[i].Holds(x)) return &levels[i];
    }
    return nullptr;
}

// Remainders of one level are cut again by the next finer one, and only pieces equal to a division
// reach the output. The result counts what the vector holds, so it should be empty on entry.
bool MetreLevels::SplitAtLevels(const UnitSpan& span, std::vector<UnitSpan>* pieces) const {
    std::vector<UnitSpan> pending = {span};
    for (uint32_t i = 0; i < count && !pending.empty(); ++i) {
        std::vector<UnitSpan> next;
        for (const UnitSpan& piece : pending) levels[i].SplitByDivisions(piece, pieces, &next);
        pending.swap(next);
    }
    if (pieces->size() > 1) {
        // Coarser levels deliver their pieces first, so the list is not yet in time order; the
        // pieces do not overlap, so sorting by end restores it.
        std::stable_sort(pieces->begin(), pieces->end(),
                         [](const UnitSpan& a, const UnitSpan& b) { return a.End() < b.End(); });
    }
    return pieces->size() > 1;
}

namespace {

// Replaces pieces first..last by one span from the first's start to the last's end.
void MergePieces(std::vector<UnitSpan>* pieces, size_t first, size_t last) {
    // The merged span is built before the erase, which removes the last piece it reads.
    const UnitSpan merged((*pieces)[first], (*pieces)[last]);
    pieces->erase(pieces->begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  pieces->begin() + static_cast<std::ptrdiff_t>(last) + 1);
    (*pieces)[first] = merged;
}

}  // namespace

// Takes the first run found and tries its widest stretch first. Lengths 48, 24, 12 are tried as
// 84, then 72, then 36 from the second piece. If nothing in that run may merge, later runs are not
// looked at.
void MetreLevels::MergeHalvingRun(std::vector<UnitSpan>* pieces, bool halvingOnly) const {
    std::vector<UnitSpan>& p = *pieces;
    if (p.size() < 2) return;
    size_t first = 0;
    size_t last = 0;
    bool found = false;
    for (size_t i = 0; i + 1 < p.size() && !found; ++i) {
        if (p[i].Length() == 2 * p[i + 1].Length()) {
            first = i;
            last = i + 1;
            while (last + 1 < p.size() && p[last].Length() == 2 * p[last + 1].Length()) ++last;
            found = true;
        } else if (!halvingOnly && p[i + 1].Length() == 2 * p[i].Length()) {
            first = i;
            last = i + 1;
            while (last + 1 < p.size() && p[last + 1].Length() == 2 * p[last].Length()) ++last;
            found = true;
        }
    }
    if (!found) return;
    for (size_t i = first; i < last; ++i) {
        for (size_t j = last; j > i; --j) {
            const UnitSpan merged(p[i], p[j]);
            const MetreLevel* level = LevelHolding(merged.Length());
            if (level != nullptr && !level->Crosses(merged)) {
                MergePieces(pieces, i, j);
                // The merge has shifted the indexes of the run, so the search must stop here.
                return;
            }
        }
    }
}

// Unlike the halving run, a pair that may not merge does not end the search. With a beat of 24,
// two pieces of 6 from 18 to 30 stay apart because they cross the beat at 24.
void MetreLevels::MergeEqualPair(std::vector<UnitSpan>* pieces) const {
    std::vector<UnitSpan>& p = *pieces;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i].Length() != p[i + 1].Length()) continue;
        const UnitSpan merged(p[i], p[i + 1]);
        bool allowed = false;
        if (merged.Length() < beat.length) {
            allowed = !beat.Crosses(merged);
        } else {
            // Two pieces of 24 give 48, looked up as 49; a level with finerUnit 48 and unit 96
            // holds that, and its divisions then decide.
            const MetreLevel* level = LevelHolding(merged.Length() + 1);
            allowed = level != nullptr && !level->Crosses(merged);
        }
        if (allowed) {
            MergePieces(pieces, i, i + 1);
            return;
        }
    }
}
