// Collecting notes by time range and the audible span of a track (see note_set_collect.h).
#include "document/notes/note_set_collect.h"

#include <algorithm>
#include <vector>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

// Part volumes from which a note is audible, and from which it belongs to the strong notes.
constexpr uint32_t kAudibleVolume = 100;
// Volumes from 100 to 4999 form the weak class, which decides a track's span only when no counted
// note reaches 5000.
constexpr uint32_t kStrongVolume = 5000;

// A null result passes the percussion test but fails the layer-list test, so a note without parts
// can be collected only when no layer list is given.
const DLNoteData* BodyOf(const DLNote& note) { return note.partCount > 0 ? note.part.body : nullptr; }

// The filters of one collection and the scan that applies them.
struct Collection {
    uint32_t track;
    DLTrack* record;
    bool excludePercussion;
    uint32_t maxCount;
    bool percussionOnly;
    bool insideOnly;
    bool includeHidden;
    bool expandGroups;
    // Layer indexes, not ids. When null, the visibility and lock tests apply instead.
    const uint16_t* layerList;
    uint32_t layerCount;
    float start;
    float end;

    const DLNoteList& Notes() const { return record->noteLists[0]; }

    // The tolerance is one time step scaled by the note's stretch ratio, less a millisecond, so
    // touching an edge of the range does not count as overlap. With a step of 0.010 s, a ratio of
    // 1 and the range 1.0 to 2.0, tol is 0.009: a note must start before 1.991 and end at or after
    // 1.009. insideOnly adds a bound on the end alone, here 2.009. The negated comparisons also
    // reject a NaN placement.
    bool PassesTime(const DLNote& note) const {
        const int32_t trackIndex = static_cast<int32_t>(track);
        const float tol = static_cast<float>(record->timeStep * DLNoteStretchRatio(&note, trackIndex) - 0.001);
        if (!(note.placementStart < end - tol)) return false;
        if (!(note.placementEnd >= start + tol)) return false;
        return !insideOnly || note.placementEnd < end + tol;
    }

    // includeHidden waives the lock test together with the visibility test. Group members go
    // through this test even when a layer list is in force.
    bool PassesVisibility(const DLNote& note) const {
        if (includeHidden) return true;
        const int32_t trackIndex = static_cast<int32_t>(track);
        return DLNoteIsVisible(&note, trackIndex, false, false) && !NoteIsOnLockedLayer(&note, trackIndex, 0);
    }

    // A layer list replaces the visibility and lock tests rather than adding to them, so hidden
    // notes on a listed layer pass.
    bool PassesLayer(const DLNote& note) const {
        if (layerList != nullptr) return NoteOnListedLayer(track, BodyOf(note), layerList, layerCount);
        return PassesVisibility(note);
    }

    // The two flags are independent; with both set, only notes without a body pass.
    bool PassesPercussion(const DLNote& note) const {
        const DLNoteData* body = BodyOf(note);
        if (body == nullptr) return true;
        const bool percussion = NoteDataIsPercussion(body);
        if (excludePercussion && percussion) return false;
        return !(percussionOnly && !percussion);
    }

    // Tested after a note is taken, so a limit of 3 stops the scan as soon as the third note is
    // in. 0 means no limit.
    bool Full(uint32_t taken) const { return maxCount != 0 && taken >= maxCount; }

    // Scans notes first .. last (inclusive). Each note taken is counted in *taken and, when set is
    // given, appended to it. Records the first and last note that passed the scan's own tests.
    void Scan(uint32_t first, uint32_t last, NoteSet* set, uint32_t* taken, int64_t* firstMatch,
              int64_t* lastMatch) const {
        // Local to one scan, so the counting pass and the filling pass expand the same groups and
        // arrive at the same number of notes.
        std::vector<uint32_t> visitedGroups;
        const DLNoteList& list = Notes();
        for (uint32_t i = first; i <= last && i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            if (!PassesTime(note) || !PassesLayer(note) || !PassesPercussion(note)) continue;
            // Fails only for a full set; the counting pass has no set and never stops here.
            if (!Take(i, set, taken)) return;
            // The match positions are 64-bit so that -1 can mean "none" beside the whole range of
            // 32-bit note indexes.
            if (*firstMatch < 0) *firstMatch = i;
            *lastMatch = i;
            // Group members do not move firstMatch or lastMatch. The filling pass reaches them
            // again through the matching note, even when their own indexes lie outside that span.
            if (expandGroups) ExpandGroup(note, set, taken, &visitedGroups);
            if (Full(*taken)) return;
        }
    }

    // Without a set this only counts, which lets one scan serve both passes.
    bool Take(uint32_t i, NoteSet* set, uint32_t* taken) const {
        if (set != nullptr) {
            if (set->count >= set->capacity) return false;
            set->indexes[set->count++] = i;
        }
        ++*taken;
        return true;
    }

    // Takes the members of the note's group that the range itself does not take, once per group.
    void ExpandGroup(const DLNote& note, NoteSet* set, uint32_t* taken, std::vector<uint32_t>* visited) const {
        if (note.groupId == 0) return;
        // Several notes of a group can match, and expanding it for each would enter its outside
        // members more than once.
        if (std::find(visited->begin(), visited->end(), note.groupId) != visited->end()) return;
        const NoteGroupNode* group = NoteGroupFind(record, note.groupId);
        if (group == nullptr) return;
        visited->push_back(note.groupId);
        const DLNoteList& list = Notes();
        for (uint32_t m = 0; m < group->memberCount && group->members != nullptr; ++m) {
            if (Full(*taken)) return;
            const uint32_t member = group->members[m];
            // References to nested groups are skipped, not followed, and the bound check must come
            // before the note is read.
            if ((member & kGroupMemberIsGroup) != 0 || member >= list.count) continue;
            const DLNote& memberNote = list.notes[member];
            // A member inside the time range is left to the main scan, which would otherwise enter
            // it a second time. One that the main scan rejects, for example by the layer list, is
            // therefore not taken through its group either.
            if (PassesTime(memberNote)) continue;
            if (!PassesVisibility(memberNote) || !PassesPercussion(memberNote)) continue;
            if (!Take(member, set, taken)) return;
        }
    }
};

}  // namespace

// Runs the same scan twice, first without a set to get the count and then into a set sized from
// it, so the array never has to grow midway. The set is linked into the chain, which is why an id
// is enough for the caller to find and remove it.
uint32_t NoteSetCollectInTimeRange(uint32_t track, bool emptyOnly, bool excludePercussion, uint32_t maxCount,
                                   bool percussionOnly, bool insideOnly, bool includeHidden, bool expandGroups,
                                   const uint16_t* layerList, uint32_t layerCount, float start, float end) {
    if (track >= DLNumTracks) return kNoteSetNoId;
    const int16_t setTrack = static_cast<int16_t>(track);
    if (emptyOnly) {
        // Asks for capacity 1 because NoteSetCreate reads 0 as 1024 slots.
        NoteSet* set = NoteSetAppendNew(setTrack, 1, false);
        if (set == nullptr) return kNoteSetNoId;
        set->start = start;
        set->end = end;
        return set->id;
    }

    // The values are matched to the fields by position, and several neighbours are bools, so a
    // changed field order would compile and silently swap filters.
    const Collection collection{track,      &DLTracks[track], excludePercussion, maxCount, percussionOnly,
                                insideOnly, includeHidden,    expandGroups,      layerList, layerCount,
                                start,      end};
    const DLNoteList& list = collection.Notes();
    uint32_t count = 0;
    int64_t firstMatch = -1;
    int64_t lastMatch = -1;
    // The guard matters: with no notes, count - 1 would wrap to the largest 32-bit value.
    if (list.count > 0) collection.Scan(0, list.count - 1, nullptr, &count, &firstMatch, &lastMatch);

    // The extra slots leave room to add notes before the array must grow: 300 collected notes give
    // a capacity of 1324.
    NoteSet* set = NoteSetAppendNew(setTrack, count + kNoteSetGrowth, false);
    if (set == nullptr) return kNoteSetNoId;
    // When nothing matched, the empty set is still returned with its range. Otherwise only the
    // matching stretch is rescanned, for example notes 40 to 55 of a long track.
    if (firstMatch >= 0) {
        uint32_t taken = 0;
        int64_t unusedFirst = -1;
        int64_t unusedLast = -1;
        collection.Scan(static_cast<uint32_t>(firstMatch), static_cast<uint32_t>(lastMatch), set, &taken,
                        &unusedFirst, &unusedLast);
    }
    set->start = start;
    set->end = end;
    return set->id;
}

// Both outputs are set to -1.0 before the track is checked, so they are defined on each return;
// either pointer may be null. One pass builds the strong and the weak span side by side, and the
// choice between them is made afterwards.
bool DLNotesTimeExtent(int32_t track, float* start, float* end, const uint16_t* layers, uint32_t layerCount) {
    if (start != nullptr) *start = -1.0f;
    if (end != nullptr) *end = -1.0f;
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return false;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    // Index 0 the strong class, 1 the weak one.
    float spanStart[2] = {-1.0f, -1.0f};
    float spanEnd[2] = {-1.0f, -1.0f};
    bool found[2] = {false, false};
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        // A note without parts counts as volume 0 and is dropped by the next test.
        const uint32_t volume = note.partCount > 0 ? note.part.volume : 0;
        if (volume < kAudibleVolume) continue;
        if (layers != nullptr) {
            if (!NoteOnListedLayer(static_cast<uint32_t>(track), BodyOf(note), layers, layerCount)) continue;
        } else if (!DLNoteIsVisible(&note, track, false, false) || NoteIsOnLockedLayer(&note, track, 0)) {
            continue;
        }
        const int c = volume >= kStrongVolume ? 0 : 1;
        if (!found[c]) {
            spanStart[c] = note.placementStart;
            spanEnd[c] = note.placementEnd;
            found[c] = true;
        } else {
            // Only the end is widened, since a long early note can outlast later ones: 0.5 to 4.0
            // followed by 1.0 to 2.0 gives 0.5 to 4.0.
            spanEnd[c] = std::max(spanEnd[c], note.placementEnd);
        }
    }
    float resultStart = 0.0f;
    float resultEnd = static_cast<float>(DLTrackDuration(track));
    // The strong class is tried first and the spans are not merged: strong notes over 2 to 3 win
    // against weak ones over 0 to 10.
    for (int c = 0; c < 2; ++c) {
        if (!found[c]) continue;
        resultStart = spanStart[c];
        resultEnd = spanEnd[c];
        break;
    }
    if (start != nullptr) *start = resultStart;
    if (end != nullptr) *end = resultEnd;
    // True does not prove that a note was found, because the fallback to the track's duration also
    // gives an end above 0.
    return resultEnd > 0.0f;
}

// The list holds layer indexes while the body holds a layer id, so each index is translated
// through the track's layer table. A null list gives false here, although the callers above take
// null to mean no layer filter.
bool NoteOnListedLayer(uint32_t track, const DLNoteData* body, const uint16_t* layers, uint32_t layerCount) {
    if (body == nullptr || layers == nullptr || track >= DLNumTracks) return false;
    const DLTrack& record = DLTracks[track];
    if (record.tables == nullptr) return false;
    for (uint32_t i = 0; i < layerCount; ++i) {
        const uint16_t layer = layers[i];
        // The index must be checked against layerCount before it is used to read the table.
        if (layer < record.layerCount && record.tables->layers[layer].id == body->layerBlock[0].layerId) return true;
    }
    return false;
}
