// The iterative quicksort that orders index lists by a key of the records they point at: the frame
// candidate and peak lists and the spectrum bins of a frame. It works only on the caller's list and
// its two stack arrays (count + 1 entries each), so it allocates nothing on the analysis workers.
#pragma once

#include <cstdint>

// Splits list[s .. e) around its first entry and returns the pivot's place, or e when the range needs
// no split: a range of at most one entry, or one whose keys all equal the pivot's (such a range would
// come out as it went in, one entry a pass at quadratic cost; the silent bins of a frame are one).
template <typename Index, typename KeyOf, typename StaysRight, typename StaysLeft>
uint32_t QuickSortSplitRange(Index* list, uint32_t s, uint32_t e, KeyOf key, StaysRight staysRight,
                             StaysLeft staysLeft) {
    if (e <= s + 1) return e;
    const Index pivot = list[s];
    const float p = key(pivot);
    uint32_t same = s + 1;
    while (same < e && staysRight(key(list[same]), p) && staysLeft(key(list[same]), p)) ++same;
    if (same == e) return e;
    uint32_t lo = s;
    uint32_t hi = e - 1;
    do {
        while (hi > lo && staysRight(key(list[hi]), p)) --hi;
        if (hi > lo) list[lo++] = list[hi];
        while (lo < hi && staysLeft(key(list[lo]), p)) ++lo;
        if (lo < hi) list[hi--] = list[lo];
    } while (hi > lo);
    list[lo] = pivot;
    return lo;
}

// Sorts list[0 .. count) in place, taking the first entry of each segment as its pivot and sorting the
// right part of a split first. A segment whose keys all equal its pivot's stays as it is.
// staysRight(k, p) tells whether an entry with key k is passed over from the right (it stays after the
// pivot p); staysLeft(k, p) whether it is passed over from the left.
template <typename Index, typename KeyOf, typename StaysRight, typename StaysLeft>
void QuickSortIndexList(Index* list, uint32_t count, uint32_t* stackStart, uint32_t* stackEnd, KeyOf key,
                        StaysRight staysRight, StaysLeft staysLeft) {
    uint32_t top = 0;
    stackStart[top] = 0;
    stackEnd[top] = count;
    ++top;
    while (top > 0) {
        --top;
        const uint32_t s = stackStart[top];
        const uint32_t e = stackEnd[top];
        const uint32_t lo = QuickSortSplitRange(list, s, e, key, staysRight, staysLeft);
        if (lo == e) continue;
        // Each pop leaves at most two ranges, one more than it took: count + 1 entries always suffice.
        stackStart[top] = s;
        stackEnd[top] = lo;
        ++top;
        stackStart[top] = lo + 1;
        stackEnd[top] = e;
        ++top;
    }
}

// The same quicksort done lazily, for a reader that takes a list's entries from the front and often
// stops early: each call settles only the entries up to `through`, leaving the rest as ranges still to
// sort on the two stacks. A range comes out the same whichever ranges are sorted before it (each split
// moves entries inside its own range only), so the settled entries, and the whole list once every
// entry is asked for, are exactly those of QuickSortIndexList. Ranges are kept leftmost on top.
struct QuickSortProgress {
    uint32_t top = 0;  // ranges on the stacks
};

// Starts a lazy sort of list[0 .. count): nothing is settled yet.
inline void QuickSortIndexListBegin(uint32_t count, uint32_t* stackStart, uint32_t* stackEnd,
                                    QuickSortProgress* progress) {
    progress->top = 0;
    if (count == 0) return;
    stackStart[0] = 0;
    stackEnd[0] = count;
    progress->top = 1;
}

// Settles list[0 .. through] (as far as the list goes) of a lazy sort begun above; the entries already
// settled are not read again, so a reader may change their keys.
template <typename Index, typename KeyOf, typename StaysRight, typename StaysLeft>
void QuickSortIndexListThrough(Index* list, uint32_t through, uint32_t* stackStart, uint32_t* stackEnd,
                               QuickSortProgress* progress, KeyOf key, StaysRight staysRight, StaysLeft staysLeft) {
    uint32_t top = progress->top;
    while (top > 0 && stackStart[top - 1] <= through) {
        --top;
        const uint32_t s = stackStart[top];
        const uint32_t e = stackEnd[top];
        const uint32_t lo = QuickSortSplitRange(list, s, e, key, staysRight, staysLeft);
        if (lo == e) continue;
        // The right range goes under the left one, so the leftmost range stays on top; the stacks hold
        // disjoint ranges, at most count of them.
        stackStart[top] = lo + 1;
        stackEnd[top] = e;
        ++top;
        stackStart[top] = s;
        stackEnd[top] = lo;
        ++top;
    }
    progress->top = top;
}
