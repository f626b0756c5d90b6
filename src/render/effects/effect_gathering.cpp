// Gathering the track-level and group entries that act on a note (see effect_gathering.h).
#include "render/effects/effect_gathering.h"

#include <cstdlib>

#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_record.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/group_effects.h"

namespace {

// Collects the entries that reach a note from outside its body, from the track's list and the
// note's group, into one heap array, and answers yes/no questions about a note from that array
// plus the body's own list. DLGatherTrackEffects filters by time span, layer and warp selection;
// the question functions hold its result in a GatheredEntries, which frees the array on return.
// The copied entries still point at the slot arrays of their source lists, so they are valid only
// while those lists stay unchanged.
bool IsWarp(const EffectEntry& entry) {
    const uint32_t type = EffectKeyType(entry.key);
    return type == kEffectWarpTime || type == kEffectFitToBars;
}

// The Warp Time / Fit To Bars selection of a gathering.
bool Selected(const EffectEntry& entry, bool warpsOnly, bool includeOthers) {
    // The two flags are independent despite the name: true with true takes everything, false with
    // true leaves out the warps, and true with false takes the warps alone.
    if (IsWarp(entry)) return warpsOnly;
    return includeOthers;
}

// Whether a track entry's layer filter admits the layer (65535 stands for layer 0).
bool LayerAdmitted(const LayerIdList* companion, uint16_t layerId) {
    // A missing list admits every layer, but a list that exists with count 0 admits none.
    if (companion == nullptr || companion->layerIds == nullptr) return true;
    for (uint16_t i = 0; i < companion->count; ++i) {
        const uint16_t id = companion->layerIds[i];
        if (id == layerId || (layerId == kLayerZeroId && id == 0)) return true;
    }
    return false;
}

// Walks the track list over the note's span; with out, copies the matches from index 0 on.
uint16_t WalkTrackList(const DLTrack& record, uint16_t layerId, float spanStart, float spanEnd, bool warpsOnly,
                       bool includeOthers, EffectEntry* out) {
    uint16_t count = 0;
    if (record.effects == nullptr) return 0;
    for (uint16_t i = 0; i < record.effectCount; ++i) {
        const EffectEntry& entry = record.effects[i];
        // Ends are not sorted, so an entry that finished early is passed over and the walk goes
        // on. For a note from 2.0 to 3.0, an entry from 1.0 to 2.0 only touches the note and is
        // left out.
        if (entry.end <= spanStart) continue;
        // The list is kept sorted by start, so nothing later can reach the note.
        if (entry.start >= spanEnd) break;
        if (!Selected(entry, warpsOnly, includeOthers)) continue;
        // Companions run parallel to the effects, so both are read with the same index i.
        const LayerIdList* companion = record.effectCompanions != nullptr ? &record.effectCompanions[i] : nullptr;
        if (!LayerAdmitted(companion, layerId)) continue;
        // A shallow copy: the slot pointers are shared with the track's entry, so whoever frees
        // the array must not free the slots.
        if (out != nullptr) out[count] = entry;
        ++count;
    }
    return count;
}

// True when test holds for an active entry of the list.
template <typename Test>
bool AnyActive(const EffectEntry* entries, uint16_t count, Test test) {
    if (entries == nullptr) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (EffectEntryIsActive(&entries[i]) && test(entries[i].key)) return true;
    }
    return false;
}

// Unlike AnyActive, this takes entries that EffectEntryIsActive would turn down; the repair
// question uses it, so there the mere presence of an entry counts.
template <typename Test>
bool AnyEntry(const EffectEntry* entries, uint16_t count, Test test) {
    if (entries == nullptr) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (test(entries[i].key)) return true;
    }
    return false;
}

// The gathered entries of a note, freed when it goes out of scope.
struct GatheredEntries {
    EffectEntry* entries = nullptr;
    uint16_t count = 0;
    GatheredEntries(const DLNoteData* body, const DLNote* note, int32_t track, bool warpsOnly, bool includeOthers) {
        count = DLGatherTrackEffects(body, note, track, &entries, warpsOnly, includeOthers);
    }
    ~GatheredEntries() { std::free(entries); }
    // A copy would hold the same pointer, and the array would be freed twice.
    GatheredEntries(const GatheredEntries&) = delete;
    GatheredEntries& operator=(const GatheredEntries&) = delete;
};

bool FollowsChordTrack(const DLTrack* record) { return (record->flags & kTrackFlagAutoScale) != 0; }

}  // namespace

// Counts first, allocates once, then fills. Track entries come first in their list order, followed
// by the group's. The caller owns the array and releases it with free; whenever 0 is returned
// after out has been accepted, *out is null.
uint16_t DLGatherTrackEffects(const DLNoteData* body, const DLNote* note, int32_t track, EffectEntry** out,
                              bool warpsOnly, bool includeOthers) {
    if (out == nullptr) return 0;
    *out = nullptr;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0 || body == nullptr || note == nullptr) return 0;
    DLTrack* record = &DLTracks[resolved];
    const float spanStart = note->placementStart;
    // The span uses the body's uniform time step, not its per-frame durations: 100 frames of 0.01
    // s placed at 2.0 end at 3.0.
    const float spanEnd = spanStart + static_cast<float>(NoteDataFrameCount(body)) * body->timeStep;
    const uint16_t layerId = body->layerBlock[0].layerId;

    const uint16_t trackCount = WalkTrackList(*record, layerId, spanStart, spanEnd, warpsOnly, includeOthers, nullptr);
    NoteGroupNode* group = note->groupId != 0 ? NoteGroupFind(record, note->groupId) : nullptr;
    uint16_t groupCount = 0;
    // Called without an output array, this only adds up the group's entries. The warp selection
    // has not been applied yet, so the allocation below is an upper bound.
    if (group != nullptr) NoteGroupCollectEffects(resolved, note->groupId, nullptr, &groupCount, false, group);
    if (trackCount + groupCount == 0) return 0;

    auto* entries = static_cast<EffectEntry*>(std::malloc(sizeof(EffectEntry) * (trackCount + groupCount)));
    if (entries == nullptr) return 0;
    // The arguments must match those of the counting call, since the array was sized from its
    // result.
    WalkTrackList(*record, layerId, spanStart, spanEnd, warpsOnly, includeOthers, entries);
    uint16_t count = trackCount;
    if (group != nullptr) {
        // count enters as trackCount, so the group's entries land behind the track's.
        NoteGroupCollectEffects(resolved, note->groupId, entries, &count, true, group);
        // Group entries take the group's range; the warp selection applies to them as to track entries.
        uint16_t kept = trackCount;
        // Closes the gaps in place; kept never passes i, so no unread entry is overwritten. With 2
        // track entries and 3 from the group, of which the middle one is rejected, index 4 moves
        // to 3 and count drops from 5 to 4.
        for (uint16_t i = trackCount; i < count; ++i) {
            if (Selected(entries[i], warpsOnly, includeOthers)) entries[kept++] = entries[i];
        }
        count = kept;
    }
    // Reached when the track gave nothing and the selection rejected all the group's entries;
    // freeing here keeps a return of 0 free of any array to release.
    if (count == 0) {
        std::free(entries);
        return 0;
    }
    *out = entries;
    return count;
}

bool DLNoteNeedsReferenceCopy(const DLNoteData* body, const DLNote* note, bool withWarps, int32_t track) {
    if (body == nullptr || NoteDataIsPercussion(body)) return false;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return false;
    // The track flag alone settles the answer, so nothing is gathered.
    if (FollowsChordTrack(record)) return true;
    const auto reshapes = [withWarps](EffectKey key) { return DLEffectReshapesNote(key, withWarps); };
    // Warps are gathered regardless of withWarps, because the reshapes test decides whether they
    // count.
    GatheredEntries gathered(body, note, track, true, true);
    return AnyActive(gathered.entries, gathered.count, reshapes) || AnyActive(body->effects, body->effectCount, reshapes);
}

bool DLNoteHasRepairEffects(const DLNoteData* body, const DLNote* note, int32_t step, int32_t track) {
    if (step != 1 || body == nullptr || DLTrackRecord(track) == nullptr) return false;
    // Warps are left out here, as they can never pass DLEffectIsRepair.
    GatheredEntries gathered(body, note, track, false, true);
    return AnyEntry(gathered.entries, gathered.count, DLEffectIsRepair) ||
           AnyEntry(body->effects, body->effectCount, DLEffectIsRepair);
}

bool DLNoteHasPitchEffects(const DLNoteData* body, const DLNote* note, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (body == nullptr || record == nullptr) return false;
    if (FollowsChordTrack(record)) return true;
    GatheredEntries gathered(body, note, track, false, true);
    return AnyActive(gathered.entries, gathered.count, DLEffectAltersPitch) ||
           AnyActive(body->effects, body->effectCount, DLEffectAltersPitch);
}

// Narrower than DLNoteHasPitchEffects: the track flag is not consulted, combos are not opened, and
// types 3 and 4 do not count although they share type 2's applier. The entry's first constant must
// be non-zero; an envelope on that slot is not looked at.
bool NoteHasPitchQuantize(const DLNoteData* body, const DLNote* note, int32_t track) {
    if (body == nullptr || DLTrackRecord(track) == nullptr) return false;
    constexpr uint32_t kQuantizePitchType = 2;
    auto quantizes = [](const EffectEntry* entries, uint16_t count) {
        for (uint16_t i = 0; entries != nullptr && i < count; ++i) {
            const EffectEntry& entry = entries[i];
            if (EffectKeyType(entry.key) == kQuantizePitchType && entry.currentSlots != nullptr &&
                entry.currentSlots[0].value != 0.0f) {
                return true;
            }
        }
        return false;
    };
    GatheredEntries gathered(body, note, track, false, true);
    return quantizes(gathered.entries, gathered.count) || quantizes(body->effects, body->effectCount);
}
