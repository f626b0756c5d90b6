// Copying, moving and adding blocks of notes (see range_copy.h). Sections in order: copying one note
// record, the same-track move, copy and move of a set, the time-range, bar-range and single-note
// forms, the add operations. Main thread.
#include "document/selection/range_copy.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/timing/bar_ranges.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/range_stretch.h"
#include "document/script_index_notices.h"
#include "document/timing/time_shifting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

constexpr float kTimeTolerance = 0.001f;
// The Fep id that makes the undo log find the track's own document.
constexpr uint32_t kOwnFepId = 0x7FFFFFFF;

bool ValidTrack(int32_t track) { return track >= 0 && static_cast<uint32_t>(track) < DLNumTracks; }

DLNoteList& ListOf(int32_t track) { return DLTracks[track].noteLists[0]; }

// ---- Copying one note record ----

// Appends to the destination's list (room already made) a copy of note `index` of the source track
// moved by delta (its start and end): its own body (a new id), its own notation lists, no script
// attributes, no undo carry, the undo mark and phase-rebuild-off flag cleared; withoutGroup also drops
// its group. The copy keeps its old group id otherwise, for the group map to place it. Returns the
// copy's index, or kNoNoteIndex when the body cannot be copied (nothing appended).
uint32_t AppendNoteCopy(int32_t source, uint32_t index, int32_t destination, float delta, bool withoutGroup) {
    const DLNote original = ListOf(source).notes[index];
    DLNoteData* body = nullptr;
    if (original.part.body != nullptr &&
        NoteDataCopy(original.part.body, &body, false, true, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
        return kNoNoteIndex;
    }
    DLNoteList& list = ListOf(destination);
    const uint32_t copyIndex = list.count;
    DLNote& copy = list.notes[copyIndex];
    copy = original;
    ++list.count;
    copy.start += delta;
    copy.end += delta;
    copy.flags &= ~(kNoteUndoMark | kNoteNoAutoPhase);
    copy.scriptAttributes = nullptr;
    copy.undoEffects = nullptr;
    copy.undoEffectCount = 0;
    copy.groupNode = nullptr;
    if (withoutGroup) copy.groupId = 0;
    DLNoteDuplicateNotation(&copy);
    copy.part.body = body;
    return copyIndex;
}

// The layer of a copied note joins the destination when missing.
void AddLayerOf(uint32_t copyIndex, int32_t destination, int32_t source, bool unmuteExisting, bool markSelected) {
    const DLNoteData* body = ListOf(destination).notes[copyIndex].part.body;
    if (body == nullptr) return;
    RangeEditAddCopiedLayer(body->layerBlock[0].layerId, destination, source, unmuteExisting, markSelected);
}

// Appends an index to a set, growing it when full. False when it cannot grow.
bool AppendIndex(NoteSet* set, uint32_t index) {
    if (set->count == set->capacity && NoteSetGrow(set, set->capacity + kNoteSetGrowth) == 0) return false;
    set->indexes[set->count++] = index;
    return true;
}

// A single-note copy: room for one note, the copy moved to start at t, its placement re-derived and its
// layer added. kNoNoteIndex when the note or room is missing.
uint32_t CopySingleNote(int32_t source, uint32_t index, int32_t destination, float t) {
    if (!ValidTrack(source) || !ValidTrack(destination) || index >= ListOf(source).count) return kNoNoteIndex;
    if (DLAddNotes(static_cast<uint32_t>(destination), 0, 1) == 0) return kNoNoteIndex;
    const float delta = t - ListOf(source).notes[index].start;
    const uint32_t copyIndex = AppendNoteCopy(source, index, destination, delta, true);
    if (copyIndex == kNoNoteIndex) return kNoNoteIndex;
    RangeEditApplyTimeEffects(&ListOf(destination).notes[copyIndex], destination);
    AddLayerOf(copyIndex, destination, source, true, false);
    return copyIndex;
}

// Bar line i of the track, or its start time for kStartTimeLine.
float& LineAt(DLTrack& record, int32_t i) {
    return i == kStartTimeLine ? record.startTime : record.tables->barLineTimes[i];
}

// Moves the bar lines first..last (kStartTimeLine: the start time) by delta; nothing when last says none.
void MoveLines(int32_t track, int32_t first, int32_t last, float delta) {
    if (last == kNoInnerLine) return;
    DLTrack& record = DLTracks[track];
    for (int32_t i = first; i <= last; ++i) LineAt(record, i) += delta;
}

// Moves the notes of the set by delta (their start and end) and re-derives their placement.
void MoveSetNotes(const NoteSet* set, int32_t track, float delta) {
    DLNoteList& list = ListOf(track);
    for (uint32_t k = 0; k < set->count; ++k) {
        if (set->indexes[k] >= list.count) continue;
        DLNote& note = list.notes[set->indexes[k]];
        note.start += delta;
        note.end += delta;
        RangeEditApplyTimeEffects(&note, track);
    }
}

// The track's extent reaches `end` and the frame counts of both tracks follow their bar lines.
void FinishTracks(int32_t track, int32_t destination, float end) {
    DLTrackUpdateExtent(static_cast<uint16_t>(track), end);
    DLTrackUpdateFrameCount(track);
    if (destination != track) DLTrackUpdateFrameCount(destination);
}

// ---- The same-track move ----

uint32_t MoveWithinTrack(NoteSet* set, int32_t track, bool shiftTime, float t) {
    const float start = set->start;
    const float end = set->end;
    const float delta = t - start;
    const float length = end - start;
    if (shiftTime) {
        // The material the block passes over moves the other way by the block's length.
        const bool earlier = delta < 0.0f;
        const float otherStart = earlier ? t : end;
        const float otherEnd = earlier ? start : end + delta;
        const float otherShift = earlier ? length : -length;
        const uint32_t otherId = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                           false, false, nullptr, 0, otherStart, otherEnd);
        NoteSet* other = NoteSetFind(otherId);
        if (other == nullptr) return kNoteSetNoId;
        int32_t blockFirst = 0;
        int32_t blockLast = 0;
        int32_t otherFirst = 0;
        int32_t otherLast = 0;
        DLBarLinesInsideRange(track, &blockFirst, &blockLast, start, end);
        DLBarLinesInsideRange(track, &otherFirst, &otherLast, otherStart, otherEnd);
        // Bar indexes change only when the block's lines pass the other range's lines.
        if (blockLast != kNoInnerLine && otherLast != kNoInnerLine) {
            const int32_t n = blockLast - blockFirst;
            const int32_t target = earlier ? otherFirst : otherLast - n;
            ScriptFepBarsMoved(FepIdOfTrack(track), static_cast<uint32_t>(blockFirst + 1),
                                 static_cast<uint32_t>(target + 1), static_cast<uint32_t>(n + 1));
        }
        MoveLines(track, blockFirst, blockLast, delta);
        MoveLines(track, otherFirst, otherLast, otherShift);
        DLSortBarLines(track, kStartTimeLine, -1);
        NoteSetSplitAtRange(other, true, true, false, 0, nullptr, true);
        MoveSetNotes(other, track, otherShift);
        NoteSetRemove(otherId);
    }
    MoveSetNotes(set, track, delta);
    set->start += delta;
    set->end += delta;
    FinishTracks(track, track, set->end);
    return set->id;
}

// ---- Copy and move of a set ----

// Brings the source block's inner bar lines [start, end) of the source track to the destination,
// delta seconds later, while it has fewer than 3072; the script bars of the destination are told.
void CopyBlockLines(int32_t track, int32_t destination, float start, float end, float delta, float t, float length) {
    int32_t first = 0;
    int32_t last = 0;
    DLBarLinesInsideRange(track, &first, &last, start, end);
    if (last == kNoInnerLine) return;
    std::vector<float> lines;
    for (int32_t i = first; i <= last; ++i) lines.push_back(LineAt(DLTracks[track], i) + delta);
    DLTrack& target = DLTracks[destination];
    if (DLTrackTablesOf(&target) == nullptr) return;
    uint32_t added = 0;
    for (float line : lines) {
        if (target.barCount >= kMaxBarLines) break;
        target.tables->barLineTimes[target.barCount++] = line;
        ++added;
    }
    if (added == 0) return;
    const int32_t after = static_cast<int32_t>(DLBarIndexAfterTime(destination, t + length));
    ScriptShiftBarIndices(FepIdOfTrack(track), static_cast<uint32_t>(std::max(0, after)),
                           static_cast<int32_t>(added));
    DLSortBarLines(destination, 0, -1);
}

// Removes the source block's inner bar lines and closes its time after a move to another track.
void RemoveBlockTime(int32_t track, float start, float end) {
    int32_t first = 0;
    int32_t last = 0;
    DLBarLinesInsideRange(track, &first, &last, start, end);
    DLTrack& record = DLTracks[track];
    if (last != kNoInnerLine) {
        ScriptShiftBarIndices(FepIdOfTrack(track), static_cast<uint32_t>(first + 1), -(last - first + 1));
        const uint32_t from = static_cast<uint32_t>(std::max(first, 0));
        const uint32_t gone = static_cast<uint32_t>(last + 1) - from;
        if (gone > 0) {
            float* lines = record.tables->barLineTimes;
            std::memmove(&lines[from], &lines[from + gone], sizeof(float) * (record.barCount - from - gone));
            record.barCount -= gone;
        }
    }
    // A start time inside the block goes with it: the track then begins where the block began, so
    // the lines that close up behind it stay after it.
    if (first == kStartTimeLine) record.startTime = std::max(std::min(record.startTime, start), 0.0f);
    DLShiftTime(track, start, start - end);
}

uint32_t CopyOrMoveAcross(NoteSet* set, int32_t track, int32_t destination, bool shiftTime, bool copy, bool splitCopy,
                          float t) {
    NoteSet* placed = NoteSetAppendNew(static_cast<int16_t>(destination), set->capacity, false);
    if (placed == nullptr) return kNoteSetNoId;
    const float length = set->end - set->start;
    if (shiftTime) {
        // A copy placed before its own block moves the block too: the set keeps its notes in step.
        NoteSet* keep = copy && t <= set->start + kTimeTolerance ? set : nullptr;
        DLSplitNotesAtTime(destination, keep, kSplitRoundNearest, nullptr, nullptr, t);
        DLShiftTime(destination, t, length);
    }
    const float start = set->start;
    const float end = set->end;
    const float delta = t - start;
    placed->start = t;
    placed->end = t + length;
    placed->lowerFrequency = set->lowerFrequency;
    placed->upperFrequency = set->upperFrequency;

    uint32_t mapCount = 0;
    NoteGroupMapEntry* map = NoteGroupMapFromNoteSet(set, &mapCount, destination, 0);
    NoteGroupsDeselectAll(-1);
    if (DLAddNotes(static_cast<uint32_t>(destination), 0, set->count) == 0) {
        std::free(map);
        return kNoteSetNoId;
    }
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        if (index >= ListOf(track).count) continue;
        const uint32_t copyIndex = AppendNoteCopy(track, index, destination, delta, false);
        if (copyIndex == kNoNoteIndex) continue;
        if (!NoteGroupJoinCopiedNote(copyIndex, map, mapCount, track, destination, nullptr, 0)) {
            ListOf(destination).notes[copyIndex].groupId = 0;
        }
        DLNote& note = ListOf(destination).notes[copyIndex];
        RangeEditApplyTimeEffects(&note, destination);
        const float sourceLength = note.sourceEnd - note.sourceStart;
        note.sourceStart = note.start;
        note.sourceEnd = note.start + sourceLength;
        AddLayerOf(copyIndex, destination, track, true, false);
        AppendIndex(placed, copyIndex);
    }
    if (map != nullptr) {
        NoteGroupMapMarkChanged(map, mapCount, destination);
        std::free(map);
    }
    if (shiftTime) CopyBlockLines(track, destination, start, end, delta, t, length);
    if (copy && splitCopy) NoteSetSplitAtRange(placed, true, true, true, 0, nullptr, true);
    DLTrackUpdateExtent(static_cast<uint16_t>(destination), placed->end);

    if (!copy) {
        while (set->count > 0) {
            const uint32_t index = set->indexes[0];
            if (index >= ListOf(track).count) {
                std::memmove(&set->indexes[0], &set->indexes[1], sizeof(uint32_t) * (set->count - 1));
                --set->count;
                continue;
            }
            // The deletion shifts every stored index, which drops this one from the set.
            DLDeleteNote(index, track, kOwnFepId, 0, true);
        }
        if (shiftTime) RemoveBlockTime(track, start, end);
        // The moved notes keep the set's id, so a script object holding it follows them. The selection
        // (id 0) is never removed; its copy then keeps an id of its own.
        const uint32_t oldId = set->id;
        if (NoteSetRemove(oldId) == 1) placed->id = oldId;
    }
    FinishTracks(track, destination, end);
    return placed->id;
}

}  // namespace

uint32_t NoteSetCopyMove(NoteSet* set, int32_t destination, bool shiftTime, bool copy, bool splitCopy, float t) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t track = DLTargetTrack(set);
    if (!ValidTrack(track)) return kNoteSetNoId;
    if (destination < 0) destination = track;
    if (!ValidTrack(destination)) return kNoteSetNoId;
    t = std::max(t, 0.0f);
    const bool sameTrack = destination == track;
    if (copy) {
        // A copy onto its own inside goes to the nearer edge of the block.
        if (sameTrack && set->start + kTimeTolerance - 0.0001f < t && t < set->end - kTimeTolerance + 0.0001f) {
            t = t >= (set->start + set->end) / 2.0f ? set->end : set->start;
        }
    } else {
        if (sameTrack && t == set->start) return set->id;
        NoteSetSplitAtRange(set, true, true, false, 0, nullptr, true);
    }
    const uint32_t result = sameTrack && !copy ? MoveWithinTrack(set, track, shiftTime, t)
                                               : CopyOrMoveAcross(set, track, destination, shiftTime, copy,
                                                                  splitCopy, t);
    // A move hands its id on to the set at the new place: no two linked sets may carry it.
    assert(NoteSetChainIsValid());
    assert(NoteListIsValid(static_cast<uint32_t>(destination), kNoteListOrderUnchecked));
    assert(TrackTableIsValid());
    return result;
}

uint32_t NoteSetCopyTo(uint32_t setId, int32_t destination, bool shiftTime, bool copy, bool splitCopy, float t) {
    NoteSet* set = NoteSetFind(setId);
    if (set == nullptr) return kNoteSetNoId;
    return NoteSetCopyMove(set, destination, shiftTime, copy, splitCopy, t);
}

// ---- Time-range, bar-range and single-note forms ----

uint32_t TimeRangeCopyTo(uint32_t setId, int32_t destination, bool copy, float t) {
    NoteSet* range = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(range);
    if (!ValidTrack(track)) return 0;
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         false, false, nullptr, 0, range->start, range->end);
    if (temporary == kNoteSetNoId) return 0;
    const uint32_t result = NoteSetCopyTo(temporary, destination, true, copy, true, t);
    if (result == temporary) {
        // A move: the range follows the moved notes.
        const NoteSet* moved = NoteSetFind(temporary);
        if (moved != nullptr) {
            range->start = moved->start;
            range->end = moved->end;
            range->track = moved->track;
            range->fepId = moved->fepId;
        }
    }
    NoteSetRemove(temporary);
    return result;
}

uint32_t BarRangeCopyTo(int32_t track, uint32_t first, uint32_t last, uint32_t target, int32_t destination,
                        bool copy) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || last < first) return 0;
    float start = 0.0f;
    float end = 0.0f;
    float barStart = 0.0f;
    float barEnd = 0.0f;
    if (DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    if (DLBarTimes(t, first, &barStart, &barEnd, 0.0f) == 0) return 0;
    if (destination < 0) destination = t;
    if (!ValidTrack(destination)) return 0;
    const bool existedLater = !copy && target > first && DLTracks[destination].barCount > target + last - first;
    float targetStart = 0.0f;
    float targetEnd = 0.0f;
    if (DLBarRangeTimes(destination, target, target + last - first, &targetStart, &targetEnd,
                        destination != t || copy, barEnd - barStart) == 0) {
        return 0;
    }
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(t), false, false, 0, false, false,
                                                         false, false, nullptr, 0, start, end);
    if (temporary == kNoteSetNoId) return 0;
    // Moving later within bars that exist: the block ends where the target bars end, the bars it
    // passes taking its place.
    const float at = existedLater ? targetEnd - (end - start) : targetStart;
    const uint32_t result = NoteSetCopyTo(temporary, destination, true, copy, true, at);
    if (copy && result != kNoteSetNoId) NoteSetRemove(result);
    NoteSetRemove(temporary);
    return result != kNoteSetNoId ? 1 : 0;
}

uint32_t NoteCopyTo(int32_t track, uint32_t noteIndex, int32_t destination, bool copy, float t) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t source = DLResolveTrack(track);
    if (source < 0 || noteIndex >= ListOf(source).count) return kNoNoteIndex;
    if (!copy && (destination < 0 || destination == source)) {
        DLNote& note = ListOf(source).notes[noteIndex];
        const float delta = t - note.start;
        note.start += delta;
        note.end += delta;
        RangeEditApplyTimeEffects(&note, source);
        DLTrackUpdateExtent(static_cast<uint16_t>(source), note.placementEnd);
        return noteIndex;
    }
    if (destination < 0) destination = source;
    const uint32_t copyIndex = CopySingleNote(source, noteIndex, destination, t);
    if (copyIndex == kNoNoteIndex) return kNoNoteIndex;
    DLTrackUpdateExtent(static_cast<uint16_t>(destination), ListOf(destination).notes[copyIndex].placementEnd);
    if (!copy) DLDeleteNote(noteIndex, source, kOwnFepId, 0, true);
    FinishTracks(source, destination, ListOf(destination).notes[copyIndex].placementEnd);
    return copyIndex;
}

uint32_t NoteSetCopyToTrack(uint32_t setId, int32_t destination, bool unmuteExisting, uint16_t layerId, bool split,
                            float t, float newEnd) {
    assert(MutexHeldByThisThread(&EditMutex));
    NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (!ValidTrack(track) || !ValidTrack(destination)) return kNoteSetNoId;
    NoteSet* placed = NoteSetAppendNew(static_cast<int16_t>(destination), set->count + kNoteSetGrowth, false);
    if (placed == nullptr) return kNoteSetNoId;
    uint32_t mapCount = 0;
    NoteGroupMapEntry* map = NoteGroupMapFromNoteSet(set, &mapCount, destination, 0);
    if (DLAddNotes(static_cast<uint32_t>(destination), 0, set->count) == 0) {
        std::free(map);
        return kNoteSetNoId;
    }
    const float delta = t - set->start;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        if (index >= ListOf(track).count) continue;
        const uint32_t copyIndex = AppendNoteCopy(track, index, destination, delta, false);
        if (copyIndex == kNoNoteIndex) continue;
        DLNoteData* body = ListOf(destination).notes[copyIndex].part.body;
        if (layerId != kKeepLayerId && body != nullptr) body->layerBlock[0].layerId = layerId;
        if (!NoteGroupJoinCopiedNote(copyIndex, map, mapCount, track, destination, nullptr, 0)) {
            ListOf(destination).notes[copyIndex].groupId = 0;
        }
        RangeEditApplyTimeEffects(&ListOf(destination).notes[copyIndex], destination);
        AddLayerOf(copyIndex, destination, track, unmuteExisting, true);
        AppendIndex(placed, copyIndex);
    }
    if (map != nullptr) {
        NoteGroupMapMarkChanged(map, mapCount, destination);
        std::free(map);
    }
    placed->start = t;
    placed->end = set->end + delta;
    placed->lowerFrequency = set->lowerFrequency;
    placed->upperFrequency = set->upperFrequency;
    if (split) NoteSetSplitAtRange(placed, true, true, true, 0, nullptr, true);
    if (newEnd >= 0.0f) NoteSetStretch(placed->id, false, true, false, true, newEnd);
    return placed->id;
}

// ---- Adding notes per range and bar ----

uint32_t TimeRangeAddGroup(uint32_t groupSetId, uint32_t rangeSetId) {
    const NoteSet* range = NoteSetFind(rangeSetId);
    const int32_t track = DLTargetTrack(range);
    if (!ValidTrack(track)) return kNoteSetNoId;
    return NoteSetCopyToTrack(groupSetId, track, true, kKeepLayerId, true, range->start, range->end);
}

uint32_t BarRangeAddGroup(uint32_t groupSetId, int32_t track, uint32_t first, uint32_t last) {
    const int32_t t = DLResolveTrack(track);
    float start = 0.0f;
    float end = 0.0f;
    if (t < 0 || DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return kNoteSetNoId;
    return NoteSetCopyToTrack(groupSetId, t, true, kKeepLayerId, true, start, end);
}

uint32_t NoteAddToTrack(int32_t sourceTrack, uint32_t noteIndex, int32_t destination, float t) {
    assert(MutexHeldByThisThread(&EditMutex));
    return CopySingleNote(DLResolveTrack(sourceTrack), noteIndex, DLResolveTrack(destination), t);
}

uint32_t TimeRangeAddNote(int32_t sourceTrack, uint32_t noteIndex, uint32_t rangeSetId) {
    const NoteSet* range = NoteSetFind(rangeSetId);
    const int32_t track = DLTargetTrack(range);
    if (!ValidTrack(track)) return kNoNoteIndex;
    return NoteAddToTrack(sourceTrack, noteIndex, track, range->start);
}

uint32_t BarAddNote(int32_t sourceTrack, uint32_t noteIndex, int32_t track, uint32_t bar) {
    float start = 0.0f;
    float end = 0.0f;
    if (DLBarTimes(track, bar, &start, &end, 0.0f) == 0) return kNoNoteIndex;
    return NoteAddToTrack(sourceTrack, noteIndex, track, start);
}

uint32_t BarRangeAddNote(int32_t sourceTrack, uint32_t noteIndex, int32_t destination, uint32_t first,
                         uint32_t last) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t target = DLResolveTrack(destination);
    float start = 0.0f;
    float end = 0.0f;
    if (target < 0 || last < first || DLBarRangeTimes(target, first, last, &start, &end, false, 0.0f) == 0) {
        return kNoteSetNoId;
    }
    NoteSet* copies = NoteSetAppendNew(static_cast<int16_t>(target), last - first + kNoteSetGrowth, false);
    if (copies == nullptr) return kNoteSetNoId;
    if (DLAddNotes(static_cast<uint32_t>(target), 0, last - first + 1) == 0) return copies->id;
    for (uint32_t bar = first; bar <= last; ++bar) {
        if (DLBarTimes(target, bar, &start, &end, 0.0f) == 0) break;
        const uint32_t copyIndex = NoteAddToTrack(sourceTrack, noteIndex, target, start);
        if (copyIndex == kNoNoteIndex) break;
        const DLNote& copy = ListOf(target).notes[copyIndex];
        if (copies->count == 0) copies->start = copy.placementStart;
        copies->end = copy.placementEnd;
        AppendIndex(copies, copyIndex);
    }
    return copies->id;
}
