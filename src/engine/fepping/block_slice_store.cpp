// Storing an analysed block into the slice store (see block_slice_store.h). Relies on the slice store
// and note builder of the document model, the analysis parameters, the block state's partial tracks
// and frame entry buffers, and the current track's record.
#include "engine/fepping/block_slice_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "document/notes/note_record.h"
#include "document/notes/notes_from_slices.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/frame_groups.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/run_note_ids.h"
#include "platform/debug_log_text.h"

namespace {

// DLStoreSliceGroups tests this bit once more after setting it, to decide whether the stored
// harmonics carry numbers.
constexpr uint16_t kGroupNotHarmonic = 0x8000;
constexpr uint16_t kGroupPercussive = 0x0004;

// Copies what the entry needs by value, so DLCollectFrameGroups can free the track right after its
// last point has been filled in.
void FillEntry(DLFrameEntry& entry, const DLPartialTrack& track, const DLPartialPoint& point) {
    entry = DLFrameEntry{};
    const uint32_t layers = std::min<uint32_t>(point.activeLayers, kSliceLayerValues);
    for (uint32_t j = 0; j < layers; ++j) {
        const DLPartialLayer& l = point.layers[j];
        DLHarmonicValue& v = entry.values[j];
        v.frequency = l.frequency[0];
        DLPackPhasePair(&v.phases, l.phase[0], l.phase[1]);
        v.amplitude = DLExpandAmplitude(DLLayerAmplitude(&point, j));
        v.pan = DLLayerPan(&point, j);
    }
    entry.valueCount = point.activeLayers;
    entry.taken = 0;
    entry.header.groupId = track.groupId;
    entry.header.bandId = track.bandId;
    // A kind 1 track can glide, so each frame takes the point's own fundamental; other kinds share
    // the group's value over all their frames.
    entry.header.fundamental = track.kind == 1 ? point.fundamental : track.groupFundamental;
    entry.header.inharmonicitySum = track.inharmonicitySum;
    entry.header.inharmonicity = track.inharmonicity;
    entry.header.kind = track.kind;
    entry.header.harmonicNumber = track.harmonicNumber;
}

// Kind 1 gives 0 and kinds 16 and 17 give 0x8004. Kinds 18 and 64 depend on the band: bandId 3
// gives 0x8004, bandId 0 gives 0x8000.
uint16_t GroupFlags(const DLFrameEntryHeader& h) {
    uint16_t flags = 0;
    if (h.kind != 1) flags |= kGroupNotHarmonic;
    if (h.kind == 16 || h.kind == 17 || ((h.kind == 18 || h.kind == 64) && h.bandId != 0)) flags |= kGroupPercussive;
    return flags;
}

}  // namespace

void DLCollectFrameGroups(DLBlockState* state, int32_t fromFrame, int32_t toFrame) {
    const uint32_t frames = static_cast<uint32_t>(std::max(0, toFrame - fromFrame));
    const uint32_t blockSpan = state->run.overlapFrames + state->run.blockFrames;
    // The rows are prepared for at least the overlap plus one block, even when the store range is
    // shorter. On failure the tracks stay untouched.
    if (!DLFrameEntriesPrepare(state, std::max<uint32_t>(frames, blockSpan))) return;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.points == nullptr || track.pointCount == 0) continue;
        if (!DLTrackIsKeptAtBlockEnd(state, &track)) continue;
        for (uint32_t i = 0; i < track.pointCount; ++i) {
            // Points lie on consecutive frames: with startFrame 40, point 5 belongs to frame 45.
            // This is why the first frame at or past toFrame can end the loop.
            const int32_t f = track.startFrame + static_cast<int32_t>(i);
            if (f >= toFrame) break;
            if (f < fromFrame) continue;
            const uint32_t row = static_cast<uint32_t>(f - fromFrame);
            uint32_t& count = state->frameEntryCounts[row];
            // A full row drops further points silently, and since rows fill in track order, the
            // later tracks lose theirs.
            if (count >= kMaxFrameEntries) continue;
            FillEntry(DLFrameEntryRow(state, row)[count], track, track.points[i]);
            ++count;
        }
        // The whole track is given up here, including points outside the range, so a kept track
        // contributes to one block's rows and is not collected again.
        DLFreeTrack(state, &track);
    }
}

void DLStoreSliceGroups(uint32_t slice, const DLGatheredGroup* groups, uint32_t count, const DLFrameEntry* entries) {
    assert(MutexHeldByThisThread(&SliceStoreMutex));
    // The slot counts from the window's current end. DLStoreBlockSlices sets first and end frame
    // equal before its loop, so the difference is 0 and slice 7 goes to slot 7.
    const int64_t slot = static_cast<int64_t>(SliceStoreEndFrame) - SliceStoreFirstFrame + slice;
    if (DLSliceStore == nullptr || slot < 0 || slot >= static_cast<int64_t>(DLSliceStoreLength)) return;
    DLSlice& target = DLSliceStore[slot];
    // Cleared before the groups are written, so a frame without groups still replaces whatever the
    // slot held from an earlier block.
    target.groupCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (target.groupCount >= kMaxHarmonicGroupsPerSlice) {
            DebugLogText("MORE kMaxHarmonicGroupsPerSlice REQUIRED\n");
            break;
        }
        DLSliceGroup& group = target.groups[target.groupCount];
        // An absent harmonic gets no values below, so its zeros come from this clearing.
        std::memset(static_cast<void*>(&group), 0, sizeof(group));
        const DLFrameEntryHeader& header = entries[groups[i].headerEntry].header;
        group.fundamental = header.fundamental;
        group.flags = GroupFlags(header);
        group.kind = header.kind;
        group.inharmonicity = header.inharmonicity;
        group.analysisValue = static_cast<uint32_t>(header.bandId);
        group.linkId = static_cast<uint32_t>(header.groupId);
        for (uint32_t h = 0; h < kSliceHarmonics; ++h) {
            DLSliceHarmonic& harmonic = group.harmonics[h];
            const int32_t e = groups[i].slots[h];
            if (e >= 0) {
                const DLFrameEntry& entry = entries[e];
                const uint32_t copy = std::min<uint32_t>(entry.valueCount, kSliceLayerValues);
                for (uint32_t v = 0; v < copy; ++v) harmonic.values[v] = entry.values[v];
                harmonic.valueCount = entry.valueCount;
            } else {
                harmonic.valueCount = 1;
            }
            harmonic.harmonicNumber = (group.flags & kGroupNotHarmonic) != 0 ? 0 : static_cast<uint8_t>(h + 1);
        }
        group.harmonicCount = static_cast<uint8_t>(kSliceHarmonics);
        ++target.groupCount;
    }
}

void DLStoreBlockSlices(DLBlockState* state, int32_t fromFrame, int32_t toFrame) {
    assert(MutexHeldByThisThread(&SliceStoreMutex));
    // The test on block 0 keeps the run's very first block, which is also a first block but has to
    // be stored. Returning here leaves the window and the frame count as they were.
    if (state->block == state->firstBlock && state->block != 0) return;
    const int32_t half = static_cast<int32_t>(state->run.blockFrames / 2);
    // With 100 block frames, block 0 starts at the analysis start, while block 3 of a section
    // beginning at block 0 starts 300 - 50 = 250 frames after it.
    const int32_t storeStart = AnalysisStartFrame + static_cast<int32_t>(state->run.blockFrames) * state->block -
                               (state->block != state->firstBlock ? half : 0);
    SliceStoreFirstFrame = storeStart;
    SliceStoreEndFrame = storeStart;
    const int32_t frames = std::max(0, toFrame - fromFrame);
    // One more than a slice holds, so that a frame with too many groups is noticed.
    std::vector<DLGatheredGroup> groups(kMaxHarmonicGroupsPerSlice + 1);
    for (int32_t s = 0; s < frames; ++s) {
        // Row s holds run frame fromFrame + s, so fromFrame must be the same value that
        // DLCollectFrameGroups was given for this block.
        DLFrameEntry* entries = DLFrameEntryRow(state, static_cast<uint32_t>(s));
        const uint32_t count = (entries != nullptr && state->frameEntryCounts != nullptr) ? state->frameEntryCounts[s] : 0;
        uint32_t made = 0;
        // Gathers by group id in order of first appearance: ids 5, 7, 5 give group 0 with entries
        // 0 and 2 and group 1 with entry 1. Entry 2 is then skipped because it is marked as taken.
        for (uint32_t i = 0; i < count && made < groups.size(); ++i) {
            if ((entries[i].taken & kEntryTaken) != 0) continue;
            DLGatheredGroup& g = groups[made++];
            g.headerEntry = i;
            std::fill(std::begin(g.slots), std::end(g.slots), -1);
            const int32_t id = entries[i].header.groupId;
            // Starting at i is enough, because an earlier entry with this id would have taken
            // entry i already.
            for (uint32_t j = i; j < count; ++j) {
                if (entries[j].header.groupId != id || (entries[j].taken & kEntryTaken) != 0) continue;
                const uint32_t n = entries[j].header.harmonicNumber;
                // When two entries of a group share a harmonic number, the later one wins. A
                // number outside 1 to 48 fills no slot, yet the entry is still marked, so it
                // cannot open a second group.
                if (n >= 1 && n <= kSliceHarmonics) g.slots[n - 1] = static_cast<int32_t>(j);
                entries[j].taken |= kEntryTaken;
            }
        }
        static const DLFrameEntry none{};
        DLStoreSliceGroups(static_cast<uint32_t>(s), groups.data(), made, entries != nullptr ? entries : &none);
    }
    // The end moves on after the loop, not within it: DLStoreSliceGroups adds the window's length
    // to the slice index, so an earlier change would shift the remaining slots.
    SliceStoreEndFrame += frames;
    DLTrack* track = DLTrackRecord(-1);
    const uint32_t notesBefore = track != nullptr ? track->noteLists[0].count : 0;
    DLBuildNotesFromSlices(state->block != 0, SliceNotesMode{DLRunModeCode(state->run), state->run.modeCode});
    // The comparison protects the unsigned subtraction: if the builder left fewer notes than
    // before, the difference would wrap to a huge count.
    if (track != nullptr && track->noteLists[0].count >= notesBefore) {
        DLRecordBlockNotes(state, track->noteLists[0].count - notesBefore);
    }
    if (state->section < 0) {
        if (track != nullptr) track->frameCount += static_cast<uint32_t>(frames);
        // Has to come after the note builder, which works on the slices held in this store.
        if (state->last != 0) AnalysisSliceStoreFree();
        return;
    }
    // Sections may store in any order relative to each other, so the count keeps the furthest end
    // reached and an earlier section finishing late cannot lower it.
    if (track != nullptr) track->frameCount = std::max<uint32_t>(track->frameCount, static_cast<uint32_t>(std::max(0, SliceStoreEndFrame)));
}
