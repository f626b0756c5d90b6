// Index sorts of candidates and peaks: the quicksort's fixed order for equal keys (a hand-worked
// case), descending amplitude order, 3072 already sorted entries within count + 1 stack entries, and
// the peak frequency index with its 50 Hz buckets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/index_sorts.h"

namespace {

// Builds one candidate per frequency, so index i in a sort list means entry i of both input
// vectors. The frequency vector sets the count. Missing amplitudes become 0, which lets a
// frequency-only case pass an empty second list, while an amplitude-only case must still pass
// placeholder frequencies.
std::vector<DLFundamentalCandidate> CandidatesWith(const std::vector<float>& frequencies,
                                                   const std::vector<float>& amplitudes) {
    std::vector<DLFundamentalCandidate> candidates(frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i) {
        candidates[i].frequency = frequencies[i];
        candidates[i].amplitudeSum = i < amplitudes.size() ? amplitudes[i] : 0.0f;
    }
    return candidates;
}

}  // namespace

// The sorts rearrange a list of indices and leave the candidates where they are. Equal keys make
// the exact permutation visible: a stable sort of the first case would give [1, 3, 0, 2], so
// replacing the quicksort with one fails here even though the keys would still rise.
TEST(IndexSorts, EqualKeysEndInTheQuicksortsOrder) {
    // Worked by hand: pivot 0 (key 2) leaves [3, 1, 2, 0]; the left part's pivot 3 and then 1 stay.
    const auto candidates = CandidatesWith({2.0f, 1.0f, 2.0f, 1.0f}, {});
    uint16_t list[4] = {0, 1, 2, 3};
    // Both stacks have count + 1 entries and start uninitialized. The later calls reuse them with
    // leftovers in place, so a sort may only read entries it has written itself.
    uint32_t starts[5];
    uint32_t ends[5];
    EXPECT_EQ(DLSortCandidatesByFrequency(list, candidates.data(), 4, starts, ends), 1u);
    const uint16_t expected[4] = {3, 1, 2, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], expected[i]) << "equal keys ended in another order at " << i;

    // Descending, worked by hand: pivot 0 (5) passes over every other key and stays first; in the
    // rest, pivot 1 (3) ends last and pivot 3 (4) follows 2 (5).
    const auto ranked = CandidatesWith({0, 0, 0, 0}, {5.0f, 3.0f, 5.0f, 4.0f});
    uint16_t order[4] = {0, 1, 2, 3};
    DLSortCandidatesByAmplitude(order, ranked.data(), 4, starts, ends);
    const uint16_t expectedOrder[4] = {0, 2, 3, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(order[i], expectedOrder[i]) << "amplitude order wrong at " << i;

    uint16_t one[1] = {0};
    EXPECT_EQ(DLSortCandidatesByFrequency(one, candidates.data(), 1, starts, ends), 1u);
    EXPECT_EQ(one[0], 0) << "a one-entry list changed";
}

// An already ordered list is the deepest case for a quicksort whose pivot is the first entry,
// because each partition then splits off little more than the pivot itself.
TEST(IndexSorts, SortedListOfFullLengthFitsTheStacks) {
    const uint32_t count = kMaxFrameCandidates;
    std::vector<float> frequencies(count);
    // The keys rise by exactly 1 and never tie, so just one order is right and the final check can
    // compare index by index.
    for (uint32_t i = 0; i < count; ++i) frequencies[i] = 30.0f + i;
    const auto candidates = CandidatesWith(frequencies, frequencies);
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "by amplitude, largest first" : "by frequency");
        std::vector<uint16_t> list(count);
        // Amplitudes rise with the index, so the list that is already sorted for the descending
        // case is the reversed one, starting at count - 1.
        for (uint32_t i = 0; i < count; ++i) list[i] = static_cast<uint16_t>(descending ? count - 1 - i : i);
        // count + 1 entries each, then sentinels that a deeper stack would overwrite.
        std::vector<uint32_t> starts(count + 1 + 4, 0xDEADBEEF);
        std::vector<uint32_t> ends(count + 1 + 4, 0xDEADBEEF);
        const uint32_t result = descending
                                    ? DLSortCandidatesByAmplitude(list.data(), candidates.data(), count, starts.data(), ends.data())
                                    : DLSortCandidatesByFrequency(list.data(), candidates.data(), count, starts.data(), ends.data());
        EXPECT_EQ(result, 1u);
        for (uint32_t i = count + 1; i < count + 5; ++i) {
            ASSERT_EQ(starts[i], 0xDEADBEEF) << "the sort stack grew past count + 1 entries";
            ASSERT_EQ(ends[i], 0xDEADBEEF) << "the sort stack grew past count + 1 entries";
        }
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(list[i], descending ? count - 1 - i : i) << "a sorted list was reordered at " << i;
        }
    }
}

// With 700 keys drawn from 41 values, at least one value occurs 18 times or more. Ties allow many
// valid orders, so the test checks two properties instead of a fixed list: each index is still
// there once, and the amplitudes do not rise.
TEST(IndexSorts, RandomKeysComeOutOrdered) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> key(0, 40);  // many ties
    std::vector<float> frequencies(700);
    for (float& f : frequencies) f = static_cast<float>(key(random));
    const auto candidates = CandidatesWith(frequencies, frequencies);
    std::vector<uint16_t> list(frequencies.size());
    for (uint32_t i = 0; i < list.size(); ++i) list[i] = static_cast<uint16_t>(i);
    std::vector<uint32_t> starts(list.size() + 1);
    std::vector<uint32_t> ends(list.size() + 1);
    DLSortCandidatesByAmplitude(list.data(), candidates.data(), static_cast<uint32_t>(list.size()), starts.data(), ends.data());
    // Sorting a copy must give 0, 1, 2 and so on. Without this step, a list holding one index 700
    // times would pass the order check below.
    std::vector<uint16_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "an index was lost or repeated";
    for (uint32_t i = 1; i < list.size(); ++i) {
        // The frequency vector was also passed as the amplitudes, so it serves as the sort key
        // here.
        ASSERT_GE(frequencies[list[i - 1]], frequencies[list[i]]) << "amplitudes not falling at " << i;
    }
}

TEST(IndexSorts, PeakIndexAndFiftyHertzBuckets) {
    auto state = std::make_unique<DLBlockState>();
    DLSpectralPeak peaks[4] = {};
    const float frequencies[4] = {120.0f, 40.0f, 260.0f, 40.0f};
    for (int i = 0; i < 4; ++i) peaks[i].frequency = frequencies[i];
    EXPECT_EQ(DLIndexPeaksByFrequency(state.get(), peaks, 4, 0), 1u);
    // The two 40 Hz peaks may come out in either order; only rising frequencies are required.
    for (uint32_t i = 1; i < 4; ++i) {
        EXPECT_LE(peaks[state->peakOrder[i - 1]].frequency, peaks[state->peakOrder[i]].frequency)
            << "peak order not rising at " << i;
    }
    struct BucketRow {
        uint32_t bucket;
        uint16_t position;
    };
    // Each bucket holds the first position in the sorted order (40, 40, 120, 260) that is not
    // below bucket x 50 Hz. Bucket 1 starts at 50 Hz and so skips both 40 Hz peaks to position 2,
    // and bucket 5 starts at 250 Hz and finds 260 at position 3. From bucket 6 on the value is 4,
    // the peak count, which is one past the last valid position.
    const BucketRow buckets[] = {{0, 0}, {1, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {319, 4}};
    for (const BucketRow& row : buckets) {
        EXPECT_EQ(state->peakBuckets[row.bucket], row.position) << "bucket " << row.bucket << " wrong";
    }
}
