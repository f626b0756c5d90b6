// The frame lists of a block (see frame_lists.h).
#include "engine/analysis/frame_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/partial_track_records.h"

namespace {

// Makes room for at least this many rows and never shrinks. Growing drops the old entries and
// counts instead of copying them, which is fine because DLBuildFrameLists refills the lists right
// after.
bool EnsureLists(DLBlockState* state, uint32_t frames) {
    DLFrameLists* lists = state->frameLists;
    if (lists != nullptr && lists->frames >= frames) return true;
    if (lists == nullptr) {
        lists = static_cast<DLFrameLists*>(std::calloc(1, sizeof(DLFrameLists)));
        if (lists == nullptr) return false;
        state->frameLists = lists;
    }
    std::free(lists->entries);
    std::free(lists->counts);
    lists->entries = static_cast<DLFrameListEntry*>(
        std::calloc(static_cast<size_t>(frames) * kMaxFrameListEntries, sizeof(DLFrameListEntry)));
    lists->counts = static_cast<uint32_t*>(std::calloc(frames, sizeof(uint32_t)));
    // With either array missing the row total stays 0, so DLFrameListTrack rejects every frame,
    // and the next call frees whichever array did succeed and tries again.
    lists->frames = (lists->entries != nullptr && lists->counts != nullptr) ? frames : 0;
    return lists->frames != 0;
}

// Reads the points without checks, so it may only see entries just written by DLBuildFrameLists,
// which lists tracks with points and indices below their point count.
bool Before(const DLBlockState* state, const DLFrameListEntry& a, const DLFrameListEntry& b) {
    const DLPartialTrack& ta = state->tracks[a.track];
    const DLPartialTrack& tb = state->tracks[b.track];
    const float fa = ta.points[a.point].fundamental;
    const float fb = tb.points[b.point].fundamental;
    if (fa != fb) return fa < fb;
    if (ta.groupId != tb.groupId) return ta.groupId < tb.groupId;
    return ta.harmonicNumber < tb.harmonicNumber;
}

// A reference that no longer resolves counts as strength 0 and so sorts behind every positive
// strength.
float StrengthOf(DLBlockState* state, uint32_t reference) {
    const DLPartialPoint* p = DLFrameListPoint(state, DLReferenceFrame(reference), DLReferenceEntry(reference));
    return p != nullptr ? p->strength : 0.0f;
}

}  // namespace

bool DLBuildFrameLists(DLBlockState* state, bool otherKinds) {
    // A negative end frame is clamped before the cast, which would otherwise wrap to a huge row
    // count.
    const uint32_t frames = static_cast<uint32_t>(std::max<int32_t>(0, state->endFrame)) + DLLookaheadFrames;
    if (!EnsureLists(state, frames)) return false;
    DLFrameLists* lists = state->frameLists;
    // Clears every allocated row, not just this block's: lookups are bounded by the allocated
    // total, so leftover counts of a longer block would still resolve.
    std::memset(lists->counts, 0, sizeof(uint32_t) * lists->frames);
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.points == nullptr) continue;
        // With otherKinds false, kind 1 gives false != false and stays, while kind 2 gives true !=
        // false and is skipped.
        if ((track.kind != 1) != otherKinds) continue;
        for (uint32_t p = 0; p < track.pointCount; ++p) {
            // Point p lies p frames after the track's start. With startFrame -3, points 0 to 2 are
            // skipped and point 3 lands in row 0.
            const int32_t f = track.startFrame + static_cast<int32_t>(p);
            if (f < 0 || static_cast<uint32_t>(f) >= frames) continue;
            uint32_t& count = lists->counts[f];
            // A full row drops later tracks. This happens before sorting, so the tracks with the
            // lowest indices stay, whatever their fundamentals.
            if (count >= kMaxFrameListEntries) continue;
            lists->entries[static_cast<size_t>(f) * kMaxFrameListEntries + count] = {t, p};
            ++count;
        }
    }
    // Lists of the other kinds keep track index order.
    if (otherKinds) return true;
    for (uint32_t f = 0; f < frames; ++f) {
        DLFrameListEntry* row = lists->entries + static_cast<size_t>(f) * kMaxFrameListEntries;
        // A stable order: equal keys keep their list order, as neighbour exchanges would.
        std::stable_sort(row, row + lists->counts[f],
                         [state](const DLFrameListEntry& a, const DLFrameListEntry& b) { return Before(state, a, b); });
    }
    return true;
}

// The track lookup comes first because it also checks frame and entry, which makes the direct read
// of the entry below valid.
DLPartialPoint* DLFrameListPoint(DLBlockState* state, uint32_t frame, uint32_t entry) {
    DLPartialTrack* track = DLFrameListTrack(state, frame, entry);
    if (track == nullptr) return nullptr;
    const uint32_t point = state->frameLists->entries[static_cast<size_t>(frame) * kMaxFrameListEntries + entry].point;
    // The entry stores an index taken when the lists were built, so it is checked against the
    // track's present point count.
    if (point >= track->pointCount) return nullptr;
    return &track->points[point];
}

DLPartialTrack* DLFrameListTrack(DLBlockState* state, uint32_t frame, uint32_t entry) {
    const DLFrameLists* lists = state->frameLists;
    if (lists == nullptr || frame >= lists->frames || entry >= lists->counts[frame]) return nullptr;
    const DLFrameListEntry& e = lists->entries[static_cast<size_t>(frame) * kMaxFrameListEntries + entry];
    if (e.track >= state->trackCount) return nullptr;
    DLPartialTrack* track = &state->tracks[e.track];
    // Flags and points are tested again here because a track's state can change after its entry
    // was written.
    if ((track->flags & kTrackClosed) != 0 || track->points == nullptr) return nullptr;
    return track;
}

// Partitions by descending strength. Strengths 3, 5, 1, 4 with pivot 3 become 3, 5, 4, 1, then the
// pivot swaps into place: 4, 5, 3, 1, leaving ranges [0, 2) and [3, 4). Equal strengths may change
// their relative order.
uint32_t DLSortRefsByStrength(DLBlockState* state, uint32_t* references, uint32_t count) {
    if (count < 2) return 1;
    // Ranges still to sort; every partition pushes at most one more range than it pops.
    std::vector<uint32_t> starts;
    std::vector<uint32_t> ends;
    // Each reference's strength, looked up once and moved with it (the sort changes no point).
    std::vector<float> keys(count);
    for (uint32_t i = 0; i < count; ++i) keys[i] = StrengthOf(state, references[i]);
    starts.push_back(0);
    ends.push_back(count);
    while (!starts.empty()) {
        const uint32_t lo = starts.back();
        const uint32_t hi = ends.back();
        starts.pop_back();
        ends.pop_back();
        if (hi - lo < 2) continue;
        const float key = keys[lo];
        // Everything from lo + 1 through store is stronger than the pivot; the rest scanned so far
        // is equal or weaker.
        uint32_t store = lo;
        for (uint32_t i = lo + 1; i < hi; ++i) {
            if (keys[i] > key) {
                ++store;
                std::swap(references[store], references[i]);
                std::swap(keys[store], keys[i]);
            }
        }
        std::swap(references[lo], references[store]);
        std::swap(keys[lo], keys[store]);
        // The pivot at store is in neither range, so each range is shorter than its parent and the
        // loop ends even when all strengths are equal.
        starts.push_back(lo);
        ends.push_back(store);
        starts.push_back(store + 1);
        ends.push_back(hi);
    }
    return 1;
}

// Needs the lists to exist already, so DLBuildFrameLists has to run first. Growing discards the
// references held before.
bool DLReserveReferences(DLBlockState* state, uint32_t count) {
    DLFrameLists* lists = state->frameLists;
    if (lists == nullptr) return false;
    if (lists->references != nullptr && lists->referenceCapacity >= count) return true;
    std::free(lists->references);
    const uint32_t capacity = std::max<uint32_t>(count, 1024);
    // One allocation holds two arrays of capacity references each, and referenceCapacity counts
    // just one of them: a count of 1500 allocates 3000 values, a count of 10 allocates 2048.
    lists->references = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(capacity) * 2, sizeof(uint32_t)));
    lists->referenceCapacity = lists->references != nullptr ? capacity : 0;
    return lists->references != nullptr;
}
