// Stretching blocks of notes in time (see range_stretch.h). Main thread.
#include "document/selection/range_stretch.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "document/timing/bar_ranges.h"
#include "document/notes/body_from_summary.h"
#include "document/selection/edit_lock.h"
#include "document/effects/effect_envelope.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/timing/time_shifting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

// Rescales the times of a block's notes linearly about one fixed edge: the start when the end is
// moved, the end when the start is moved. The time-range and bar-range forms reduce their input to
// a start and an end, collect a temporary set and hand it to one of the two set operations. Those
// clamp the new edge, cut the notes, pick them by start time, rewrite times and bodies, and then
// derive placements from the time effects. The order matters, because the set's old edge is still
// needed until the last step. Comparisons of times allow this tolerance for rounding.
constexpr float kTimeTolerance = 0.001f;

// The set and its valid target track, or null.
NoteSet* SetOnValidTrack(uint32_t setId, int32_t* track) {
    NoteSet* set = NoteSetFind(setId);
    const int32_t t = DLTargetTrack(set);
    if (t < 0 || static_cast<uint32_t>(t) >= DLNumTracks) return nullptr;
    *track = t;
    return set;
}

// Whether the note keeps its length in a stretch: its body shifts its harmonics, or it fits to bars.
bool MovesOnly(const DLNote& note) {
    const DLNoteData* body = note.part.body;
    if (body == nullptr) return false;
    // The flag is tested first, so the effect-list service is called only for bodies without it.
    return (body->flags & kNoteDataShiftFrequencies) != 0 || RangeEditEffectListHasType(body, kEffectTypeFitToBars);
}

// The new times of one note of a stretched block.
struct NoteTimes {
    float start;
    float end;
};

// Writes the new times into the note and stretches its body: newTimes maps an old time to its new one.
// fromStart: the end stays (the start moved). The pre-edit copy of the body lets the phases be re-linked.
template <typename Map>
void StretchOneNote(int32_t track, uint32_t index, const NoteSet* set, float ratio, bool fromStart, bool wholeList,
                    bool follow, Map newTime) {
    DLNote& note = DLTracks[track].noteLists[0].notes[index];
    // Logged before the first write, so that the undo step holds the old times and body.
    RangeEditLogNote(track, index);
    const bool movesOnly = MovesOnly(note);
    const float s = note.start;
    const float e = note.end;
    const float start = newTime(s);
    // A note that only moves takes its old length along. With the block starting at 10 and ratio
    // 2, a note at 12 to 13 goes to 14 to 15, where a stretched one would end at 16.
    const float end = movesOnly ? e - s + start : newTime(e);
    DLNoteData* body = note.part.body;
    DLNoteData* preEdit = nullptr;
    if (!movesOnly && body != nullptr) {
        // The copy has to be taken now, because the stretch below scales the body in place and the
        // old phases could not be read afterwards.
        NoteDataCopy(body, &preEdit, false, false, true, 0, nullptr, true, -1.0f, -1.0f, true);
    }
    // Placement is set to the plain times for now; the callers run the time effects over it once
    // the notes have been rewritten.
    note.start = note.placementStart = start;
    note.end = note.placementEnd = end;
    // The times are already written at this point because a sampled sound body is resized to the
    // note's new length. A result of 1 skips the re-link, as does a missing copy.
    if (!movesOnly && NoteStretchByEffects(&note, body, fromStart ? 0 : 1, track, ratio) != 1 && preEdit != nullptr) {
        NoteLinkPhases(index, false, preEdit, fromStart ? true : follow, track, fromStart ? true : wholeList, set, -1);
    }
    if (preEdit != nullptr) {
        // The copy belongs to this function: its contents are destroyed first, then the structure
        // itself is deleted.
        DLNoteDataDestroy(preEdit);
        delete preEdit;
    }
}

// The set's entries in placement-start order whose notes start inside [from - 0.001, to - 0.001).
std::vector<uint32_t> NotesStartingIn(const NoteSet* set, int32_t track, float from, float to) {
    std::vector<uint32_t> picked;
    // The order array is handed over to this function, which releases it with free once the walk
    // is done. A null array gives an empty result.
    uint32_t* order = NoteSetStartOrder(set);
    if (order == nullptr) return picked;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[order[k]];
        if (index >= list.count) continue;
        const float s = list.notes[index].start;
        // Both bounds are shifted down by the tolerance. For 10 to 14, a note at 9.9995 still
        // counts as inside, while one at 13.9995 belongs to whatever follows.
        if (s >= from - kTimeTolerance && s < to - kTimeTolerance) picked.push_back(index);
    }
    std::free(order);
    return picked;
}

// Collects the notes of [start, end) of the track (hidden ones with includeHidden) into a temporary set.
uint32_t CollectRange(int32_t track, float start, float end, bool includeHidden) {
    return NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, includeHidden, false,
                                     nullptr, 0, start, end);
}

// The range of a time-range set on a valid track; false when there is none.
bool TimeRangeOf(uint32_t setId, int32_t* track, float* start, float* end) {
    const NoteSet* set = SetOnValidTrack(setId, track);
    if (set == nullptr) return false;
    *start = set->start;
    *end = set->end;
    return true;
}

// Runs a stretch on a temporary set of the range's notes (hidden ones too) and removes the set.
template <typename Stretch>
uint32_t StretchCollected(int32_t track, float start, float end, Stretch stretch) {
    // Hidden notes are collected too, since they would otherwise stay behind while the bar lines
    // around them move.
    const uint32_t temporary = CollectRange(track, start, end, true);
    if (temporary == kNoteSetNoId) return 0;
    const uint32_t result = stretch(temporary);
    // The stretch wrote its new edge into the temporary set, so that edge goes with it; the set
    // the caller named keeps its old range.
    NoteSetRemove(temporary);
    return result;
}

}  // namespace

uint32_t NoteSetStretch(uint32_t setId, bool moveBars, bool wholeList, bool follow, bool split, float newEnd) {
    assert(MutexHeldByThisThread(&EditMutex));
    int32_t track = -1;
    NoteSet* set = SetOnValidTrack(setId, &track);
    if (set == nullptr) return 0;
    const float step = static_cast<float>(DLTracks[track].timeStep);
    // With a step of 0.01 and a start of 10, the end cannot come below 10.009, which keeps the
    // ratio from reaching zero or turning negative.
    newEnd = std::max(newEnd, set->start + step - kTimeTolerance);
    // An unchanged end returns before the split, so nothing is cut or logged.
    if (newEnd == set->end) return 1;
    if (split) NoteSetSplitAtRange(set, true, true, false, 0, nullptr, true);
    const float start = set->start;
    const float end = set->end;
    // Written as a negation so that a NaN edge also lands here, ahead of the division by the
    // length.
    if (!(end > start)) {
        // An empty block has no length to scale; only its end moves.
        set->end = newEnd;
        return 1;
    }
    const float ratio = (newEnd - start) / (end - start);
    // Room is made before anything grows. Taking 10 to 14 out to 18 first moves the time from 14
    // on by 4, so the stretched notes do not run into later material.
    if (moveBars && newEnd > end) DLShiftTime(track, end, newEnd - end);

    // The indexes are fixed once, before times change. A stretched note may start beyond the old
    // end, so picking again for the later pass would miss it.
    const std::vector<uint32_t> notes = NotesStartingIn(set, track, start, set->end);
    for (uint32_t index : notes) {
        // With start 10 and ratio 2, a note at 11 to 12 becomes 12 to 14.
        StretchOneNote(track, index, set, ratio, false, wholeList, follow,
                       [&](float time) { return start + ratio * (time - start); });
    }
    if (moveBars) {
        DLTrack& record = DLTracks[track];
        for (uint32_t i = 0; i < record.barCount; ++i) {
            float& line = record.tables->barLineTimes[i];
            // The loop relies on ascending lines and tests the old time before rewriting it. The
            // line at the block's start and the one at its end are left alone; with start 10 and
            // ratio 2, a line at 12 goes to 14.
            if (line > set->end - kTimeTolerance) break;
            if (line > start + kTimeTolerance) line = start + ratio * (line - start);
        }
        // Closing waits until the block has shrunk, otherwise later material would be moved onto
        // notes that still have their old length.
        if (newEnd < set->end) DLShiftTime(track, set->end, newEnd - set->end);
    }
    DLNoteList& list = DLTracks[track].noteLists[0];
    // A separate pass, so that placements are derived after notes, bar lines and later time have
    // reached their final positions.
    for (uint32_t index : notes) RangeEditApplyTimeEffects(&list.notes[index], track);
    if (moveBars) DLTrackUpdateFrameCount(track);
    // Written last, because the steps above still read set->end as the old edge.
    set->end = newEnd;
    return 1;
}

uint32_t NoteSetStretchStart(uint32_t setId, bool moveBars, bool split, float newStart) {
    assert(MutexHeldByThisThread(&EditMutex));
    int32_t track = -1;
    NoteSet* set = SetOnValidTrack(setId, &track);
    if (set == nullptr) return 0;
    DLTrack& record = DLTracks[track];
    const double step = record.timeStep;
    newStart = std::max(newStart, 0.0f);
    newStart = std::min(newStart, set->end - static_cast<float>(step) + kTimeTolerance);
    // The upper limit is applied after the floor of 0, so a block ending within about one step of
    // time 0 can give a negative value; it is then left unchanged, with result 1.
    if (newStart < 0.0f || newStart == set->start) return 1;
    if (moveBars && newStart < set->start) {
        // The start may not pass the bar line in front of the block.
        const float p = set->start - kTimeTolerance;
        float previous = 0.0f;
        if (record.startTime < p) {
            previous = record.startTime;
            // Walks the ascending lines to the last one in front of the block, beginning from the
            // track's start time. If that start time is not before the block, previous stays 0.
            for (uint32_t i = 0; i < record.barCount && record.tables->barLineTimes[i] < p; ++i) {
                previous = record.tables->barLineTimes[i];
            }
        }
        // One step less 0.001 s is kept clear after the previous line: with a line at 8 and a step
        // of 0.01, the start stops at 8.009.
        const float floor = previous >= record.startTime ? static_cast<float>(previous + (step - 0.001)) : previous;
        newStart = std::max(newStart, floor);
    }
    if (split) NoteSetSplitAtRange(set, true, true, false, 0, nullptr, true);
    const float start = set->start;
    const float end = set->end;
    if (!(end > start)) {
        set->start = newStart;
        return 1;
    }
    const float ratio = (end - newStart) / (end - start);
    // The end is the fixed point. Moving the start of 10 to 14 back to 8 gives ratio 1.5, so 11
    // becomes 14 - 1.5 * 3 = 9.5 and 14 stays.
    const auto newTime = [&](float time) { return end - ratio * (end - time); };

    const std::vector<uint32_t> notes = NotesStartingIn(set, track, start, end);
    for (uint32_t index : notes) StretchOneNote(track, index, set, ratio, true, true, true, newTime);
    DLNoteList& list = record.noteLists[0];
    for (uint32_t index : notes) RangeEditApplyTimeEffects(&list.notes[index], track);
    if (moveBars) {
        // A track that begins inside the block has its start time rescaled by the same mapping as
        // the lines.
        if (record.startTime > start - kTimeTolerance && record.startTime < end - kTimeTolerance) {
            record.startTime = newTime(record.startTime);
        }
        for (uint32_t i = 0; i < record.barCount; ++i) {
            float& line = record.tables->barLineTimes[i];
            if (line > end - kTimeTolerance) break;
            // Here the line at the block's start moves along with it, unlike in NoteSetStretch,
            // where the start is the fixed edge.
            if (line > start - kTimeTolerance) line = newTime(line);
        }
    }
    set->start = newStart;
    return 1;
}

uint32_t NoteSetStretchDuration(uint32_t setId, bool moveBars, float duration) {
    int32_t track = -1;
    const NoteSet* set = SetOnValidTrack(setId, &track);
    if (set == nullptr) return 0;
    // A zero or negative duration is raised to this minimum, the same one NoteSetStretch applies
    // to the end.
    const float frame = static_cast<float>(DLTracks[track].timeStep) - kTimeTolerance;
    return NoteSetStretch(setId, moveBars, true, false, true, set->start + std::max(duration, frame));
}

uint32_t TimeRangeStretchStart(uint32_t setId, float newStart) {
    int32_t track = -1;
    float start = 0.0f;
    float end = 0.0f;
    if (!TimeRangeOf(setId, &track, &start, &end)) return 0;
    return StretchCollected(track, start, end,
                            [&](uint32_t id) { return NoteSetStretchStart(id, true, true, newStart); });
}

uint32_t TimeRangeStretchEnd(uint32_t setId, float newEnd) {
    int32_t track = -1;
    float start = 0.0f;
    float end = 0.0f;
    if (!TimeRangeOf(setId, &track, &start, &end)) return 0;
    return StretchCollected(track, start, end,
                            [&](uint32_t id) { return NoteSetStretch(id, true, true, false, true, newEnd); });
}

uint32_t TimeRangeStretchDuration(uint32_t setId, float duration) {
    int32_t track = -1;
    float start = 0.0f;
    float end = 0.0f;
    if (!TimeRangeOf(setId, &track, &start, &end)) return 0;
    // The duration is not limited here; NoteSetStretch raises an end that comes too close to the
    // start.
    return StretchCollected(track, start, end,
                            [&](uint32_t id) { return NoteSetStretch(id, true, true, false, true, start + duration); });
}

uint32_t BarRangeStretchStart(int32_t track, uint32_t first, uint32_t last, float newStart) {
    const int32_t t = DLResolveTrack(track);
    float start = 0.0f;
    float end = 0.0f;
    // An invalid track is refused before the bars are measured, and no set has been made yet on
    // either failure.
    if (t < 0 || DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    return StretchCollected(t, start, end, [&](uint32_t id) { return NoteSetStretchStart(id, true, true, newStart); });
}

uint32_t BarRangeStretchEnd(int32_t track, uint32_t first, uint32_t last, float newEnd) {
    const int32_t t = DLResolveTrack(track);
    float start = 0.0f;
    float end = 0.0f;
    if (t < 0 || DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    return StretchCollected(t, start, end,
                            [&](uint32_t id) { return NoteSetStretch(id, true, true, false, true, newEnd); });
}

uint32_t BarRangeStretchDuration(int32_t track, uint32_t first, uint32_t last, bool split, float duration) {
    const int32_t t = DLResolveTrack(track);
    float start = 0.0f;
    float end = 0.0f;
    if (t < 0 || DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    return StretchCollected(t, start, end,
                            [&](uint32_t id) {
                                // Without split, notes are still chosen by their start: one that
                                // begins before the block is not touched, and one that begins
                                // inside but reaches over the end is scaled whole.
                                return NoteSetStretch(id, true, true, false, split, start + duration);
                            });
}

int32_t NoteStretchByEffects(DLNote* note, DLNoteData* body, uint32_t /*flag*/, int32_t track, float ratio) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || note == nullptr || body == nullptr) return 1;
    // The service's result is returned as it is, so a 1 from it makes StretchOneNote skip the
    // re-link.
    if ((body->flags & kNoteDataNoJoin) != 0) return RangeEditResizeSoundFrames(note, t, body->timeStep);
    // The frame count stays the same and each frame lasts longer or shorter: at ratio 2, a step of
    // 0.01 becomes 0.02. The envelope points need the same factor to stay on the same frames.
    body->timeStep *= ratio;
    DLEffectListScaleTimes(body->effects, body->effectCount, ratio);
    return 0;
}
