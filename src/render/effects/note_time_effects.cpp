// Re-timing notes from their time effects (see note_time_effects.h).
#include "render/effects/note_time_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/timing/bar_count.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_beats.h"
#include "document/tracks/track_table.h"
#include "render/bar_tables.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"

namespace {

// Reverse entries longer than this move no note.
constexpr float kLongestReverse = 300.0f;
// The "any key" of the sound preview test.
constexpr uint64_t kAnyPreviewKey = 65533;
// Quantize Time's full-scale note value: the grid has 2^(6 - n) divisions per bar.
constexpr int32_t kQuantizeFullScale = 6;
// Slack on the lower bound of the time-range tests, so a note a rounding error before the bound is
// still re-timed. The upper bound gets none.
constexpr float kTimeTolerance = 0.001f;

// Quantize Time's grid: each bar of the current track cut into `divisions` equal parts; past the last
// bar line the last bar's parts go on.
void SnapToBarDivisions(float* time, uint32_t divisions) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->tables == nullptr || divisions == 0) return;
    float previous = record->startTime;
    for (uint32_t k = 0; k < record->barCount && k < kMaxBarLines; ++k) {
        const float line = record->tables->barLineTimes[k];
        // The last bar takes whatever no earlier bar claimed, which is how times past the last
        // line still get a grid.
        if (*time < line || k + 1 == record->barCount) {
            // A bar from 2.0 to 4.0 in 16 divisions has a step of 0.125; a time of 2.30 is 2.4
            // steps in, rounds to 2 and becomes 2.25.
            const float step = (line - previous) / static_cast<float>(divisions);
            // Written as a negation so that a NaN step is refused along with a zero or negative
            // one.
            if (!(step > 0.0f)) return;
            *time = previous + step * std::round((*time - previous) / step);
            return;
        }
        previous = line;
    }
}

// The frame durations every re-timing works in; grown on demand, never shrunk. Main thread.
std::vector<float> durationBuffer;

// The Warp Time stretch of a value: 1 + v, or 1 / (1 - v) below 0.
double WarpFactor(double v) { return v >= 0.0 ? 1.0 + v : 1.0 / (1.0 - v); }

// The entry's values at the note's edited start (its constants when it has no envelope).
void ValuesAtStart(const DLNote* note, const EffectEntry* entry, float* values) {
    // The two slots the callers read are cleared first, so one that the evaluation does not fill
    // counts as 0. The envelope is read at the edited start, not the placement, so earlier moves
    // do not change which value applies.
    values[0] = values[1] = 0.0f;
    EffectEnvelopeEvaluate(entry, values, kEvaluateAllSlots, false, note->start, 1.0f);
}

// Moves the placement by delta, keeping its length.
void MovePlacement(DLNote* note, float delta) {
    note->placementStart += delta;
    note->placementEnd += delta;
}

// Warp Time's factor over [0, d] after the entry's start: the constant's factor, or the mean of the
// factor over the envelope's points up to d.
double AverageWarpFactor(const EffectEntry* entry, double d) {
    // Sums trapezoids between the points, starting from the constant's factor at time 0. With
    // constant 0 and one point of value 1 at 2 s, the factor runs from 1 to 2; for d = 1 it
    // reaches 1.5, the area is 1.25 and so is the mean. The caller must pass a d above 0.
    const EffectSlot& slot = entry->currentSlots[0];
    const double c = slot.value;
    if (slot.envelope == nullptr || slot.envelope->count == 0) return WarpFactor(c);
    double previousTime = 0.0;
    double previousFactor = WarpFactor(c);
    double area = 0.0;
    double covered = 0.0;
    for (uint32_t i = 0; i < slot.envelope->count; ++i) {
        const EffectPoint& point = slot.envelope->points[i];
        // Point values are offsets on the constant. They are turned into factors before
        // interpolating, so it is the factor, not the value, that runs linearly between points.
        const double factor = WarpFactor(c + point.value);
        if (point.time >= d) {
            const double span = point.time - previousTime;
            const double atD = span > 0.0 ? previousFactor + (factor - previousFactor) * (d - previousTime) / span
                                           : factor;
            area += (d - previousTime) * (previousFactor + atD) * 0.5;
            covered = d;
            break;
        }
        area += (point.time - previousTime) * (previousFactor + factor) * 0.5;
        // If the points end before d, the mean covers only the time up to the last point, and the
        // caller still applies it to all of d.
        covered = point.time;
        previousTime = point.time;
        previousFactor = factor;
    }
    return covered > 0.0 ? area / covered : area;
}

// Bar line i of the current track (0-based; -1 = the track's start).
float BarLine(const DLTrack* record, int32_t i) {
    return i < 0 ? record->startTime : record->tables->barLineTimes[i];
}

// Moves the note as if the entry's span were stretched or squeezed to n bars, counted from the
// start of the bar that holds the entry's start. A note d after the entry's start lands d * length
// / span after it: for a 2 s span and 3 s of bars, a note 1 s in moves by 0.5 s. Notes at or
// before the entry's start stay put.
void FitToBars(DLNote* note, const EffectEntry* entry, float d) {
    const DLTrack* record = DLTrackRecord(-1);
    if (d <= 0.0f || record == nullptr || record->tables == nullptr || record->barCount == 0) return;
    float values[kEffectValueSlotLimit];
    ValuesAtStart(note, entry, values);
    const auto n = static_cast<int32_t>(std::trunc(values[0] + 0.5f));
    if (n < 1) return;
    const auto k = static_cast<int32_t>(DLTrackBarIndexAt(-1, entry->start));
    // A bar line closes its bar: bar k runs from line k - 1 to line k, and bar 0 begins at the
    // track's start.
    const float barStart = BarLine(record, k - 1);
    const auto last = static_cast<int32_t>(std::min<uint32_t>(record->barCount, kMaxBarLines)) - 1;
    const int32_t target = k - 1 + n;
    float length = 0.0f;
    if (target <= last) {
        length = BarLine(record, target) - barStart;
    } else {
        // Beyond the last line the last bar's length is repeated: with last = 7 and target = 9,
        // two more such bars are added.
        const float lastBar = BarLine(record, last) - BarLine(record, last - 1);
        length = (BarLine(record, last) - barStart) + lastBar * static_cast<float>(target - last);
    }
    const float span = SpanDurationClamped(entry->start, entry->end);
    // An entry clamped to nothing (or less) has no factor to stretch by.
    if (!(span > 0.0f)) return;
    MovePlacement(note, (length / span - 1.0f) * d);
}

// The context DLVisitComboSteps carries to ApplyComboStep. depth is the combo's own level, and its
// steps run one level deeper.
struct ComboWalk {
    DLNote* note;
    uint32_t depth;
    int32_t* snapState;
};

// Sends a combo's step back through DLApplyPlacementEffect, so a combo inside a combo recurses
// until the depth limit there ends it. Steps that do not alter time, or do not act on a percussion
// body, are passed over.
void ApplyComboStep(void* context, EffectKey stepKey, const EffectEntry* step) {
    const ComboWalk& walk = *static_cast<const ComboWalk*>(context);
    if (step == nullptr || !DLEffectAltersTime(stepKey, false)) return;
    if (NoteDataIsPercussion(walk.note->part.body) && !EffectKeyAppliesToPercussion(stepKey)) return;
    DLApplyPlacementEffect(walk.note, step, walk.depth + 1, walk.snapState);
}

// Lets through just the types DLApplyPlacementEffect has a case for. The entry's span must be
// filled in beforehand, because the Reverse test measures it.
bool TakesPart(const EffectEntry& entry) {
    const uint32_t type = EffectKeyType(entry.key);
    if (type == kEffectReverse) return SpanDurationClamped(entry.start, entry.end) <= kLongestReverse;
    return type == kEffectQuantizeTime || type == kEffectWarpTime || type == kEffectShiftTime ||
           type == kEffectFitToBars || type == kEffectTypeCombo;
}

// Rebuilds the placement from the edited start and end, so calling it again does not pile up
// moves. The length comes first, from the summed frame durations, and the moves second, because
// Reverse and Shift Time read placementEnd. A note without frames keeps its edited times as its
// placement.
void RetimeNote(DLNote* note, int32_t track, int32_t* snapState) {
    if (note == nullptr) return;
    note->placementStart = note->start;
    note->placementEnd = note->end;
    DLNoteData* body = note->part.body;
    const int32_t frames = body != nullptr ? NoteDataFrameCount(body) : 0;
    if (DLResolveTrack(track) < 0 || frames <= 0) return;
    // Must come before data() is taken below, since growing the vector can move its storage.
    if (durationBuffer.size() < static_cast<size_t>(frames)) durationBuffer.resize(static_cast<size_t>(frames));
    // The body's own entries span the whole edited note; they are brought up to date before the
    // durations and moves read them.
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        body->effects[i].start = note->start;
        body->effects[i].end = note->end;
    }
    float* own = body->stepArray;
    // Lends the shared buffer to the body so that DLNoteFrameDurations fills it instead of
    // allocating an array that would have to be freed. The body's own pointer goes back straight
    // after the call, while the result still points into the buffer.
    body->stepArray = durationBuffer.data();
    float* durations = DLNoteFrameDurations(note, track);
    body->stepArray = own;
    double sum = 0.0;
    if (durations != nullptr) {
        for (int32_t i = 0; i < frames; ++i) sum += durations[i];
    } else {
        // Without durations the note keeps its unwarped length, frames times the time step.
        sum = static_cast<double>(body->timeStep) * frames;
    }
    note->placementEnd = static_cast<float>(note->placementStart + sum);
    DLNoteApplyPlacementEffects(note, snapState, track);
}

// The callers sort after their loops, not inside them, because they reach notes by list index and
// sorting reorders the list. During a preview or a palette drag the list keeps its old order.
void SortUnlessPreviewOrDrag(int32_t track) {
    if (EffectServiceSoundPreviewing(kAnyPreviewKey) || DLPaletteDragActive()) return;
    DLSortNotes(0, track, 0, 0, 0, true);
}

// Visits a group's notes and, by recursion, those of its subgroups. The depth cap ends the walk if
// groups contain each other in a circle.
void GroupWalk(DLTrack* record, int32_t track, NoteGroupNode* group, bool retime, int32_t* snapState, int32_t depth) {
    if (group == nullptr || depth > static_cast<int32_t>(kEffectDepthLimit) * 8) return;
    if (retime) NoteGroupSortMembers(group);
    DLNoteList& list = record->noteLists[0];
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        const uint32_t member = group->members[m];
        // Tested before the group bit and the index, so a removed entry is never looked up as a
        // group or a note.
        if (member == kGroupMemberRemoved) continue;
        if ((member & kGroupMemberIsGroup) != 0) {
            GroupWalk(record, track, NoteGroupFind(record, member & ~kGroupMemberIsGroup), retime, snapState, depth + 1);
            continue;
        }
        // Skips an index past the end of the note list, which would otherwise read outside it.
        if (member >= list.count) continue;
        DLNote* note = &list.notes[member];
        if (retime) RetimeNote(note, track, snapState);
        // Notes are marked even when retime is false; that is all such a walk does to them.
        NoteLayerMarkDirty(note);
    }
}

}  // namespace

void DLNoteApplyTimeEffects(DLNote* note, int32_t track, const float* workValue, uint32_t flag) {
    (void)workValue;
    (void)flag;
    int32_t snapState = -1;
    RetimeNote(note, track, &snapState);
}

// Starts from even frame steps, then lets the gathered track effects and after them the body's own
// entries warp the result. If the body has a step array, that array is filled and returned and
// stays the body's. Otherwise the returned array is newly allocated and the caller must release it
// with std::free.
float* DLNoteFrameDurations(DLNote* note, int32_t track) {
    if (note == nullptr || note->part.body == nullptr || DLResolveTrack(track) < 0) return nullptr;
    DLNoteData* body = note->part.body;
    const int32_t frames = NoteDataFrameCount(body);
    if (frames <= 0) return nullptr;
    const bool ownArray = body->stepArray != nullptr;
    if (!ownArray) {
        body->stepArray = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(frames)));
        if (body->stepArray == nullptr) return nullptr;
    }
    // Resetting to the plain time step keeps warps of an earlier call from being applied twice.
    for (int32_t i = 0; i < frames; ++i) body->stepArray[i] = body->timeStep;
    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(body, note, track, &gathered, true, true);
    if (gatheredCount != 0) DLApplyTimeEffects(body, note, gathered, gatheredCount, false);
    std::free(gathered);
    DLApplyTimeEffects(body, note, body->effects, body->effectCount, false);
    float* durations = body->stepArray;
    // Detaches the temporary array so the body does not hold a pointer the caller is going to
    // free.
    if (!ownArray) body->stepArray = nullptr;
    return durations;
}

// Does the same warping as DLNoteFrameDurations, but into the caller's vector and without changing
// the body's step array. False means bad input or nothing changed; after the early returns *steps
// is left as it was.
bool DLNoteEffectFrameSteps(const DLNote* note, int32_t track, std::vector<float>* steps) {
    if (note == nullptr || steps == nullptr || note->part.body == nullptr || DLResolveTrack(track) < 0) return false;
    const DLNoteData* body = note->part.body;
    const int32_t frames = NoteDataFrameCount(body);
    if (frames <= 0) return false;
    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(body, note, track, &gathered, true, true);
    if (gatheredCount == 0 && body->effectCount == 0) return false;
    // The warps act on a copy of the body's record whose duration array is *steps, and on
    // copies of its own entries (giving an unset entry the note's span writes to the entry).
    static std::vector<EffectEntry> ownEntries;
    // The static list is refilled on each call and shared by all of them, so two calls must not
    // overlap.
    ownEntries.assign(body->effects, body->effects + body->effectCount);
    steps->assign(static_cast<size_t>(frames), body->timeStep);
    DLNoteData view = *body;
    view.stepArray = steps->data();
    bool changed = false;
    if (gatheredCount != 0) changed = DLApplyTimeEffects(&view, note, gathered, gatheredCount, false);
    std::free(gathered);
    // The call stands in the condition rather than behind a test of changed, so the own entries
    // are applied even when the gathered ones already changed something.
    if (!ownEntries.empty() &&
        DLApplyTimeEffects(&view, note, ownEntries.data(), static_cast<uint16_t>(ownEntries.size()), false)) {
        changed = true;
    }
    return changed;
}

// Applies the gathered entries first and the body's own second, each moving the placement the
// previous one left, so the order affects the result.
void DLNoteApplyPlacementEffects(DLNote* note, int32_t* snapState, int32_t track) {
    if (note == nullptr || note->part.body == nullptr) return;
    DLNoteData* body = note->part.body;
    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(body, note, track, &gathered, true, true);
    for (uint16_t i = 0; i < gatheredCount; ++i) {
        EffectEntry entry = gathered[i];
        // Two negative times mark an entry without a span; the local copy takes the note's. Its
        // start then equals the note's, so Warp Time, Fit to Bars and Reverse leave the placement
        // alone, while Quantize Time and Shift Time still move it.
        if (entry.start < 0.0f && entry.end < 0.0f) {
            entry.start = note->start;
            entry.end = note->end;
        }
        if (TakesPart(entry)) DLApplyPlacementEffect(note, &entry, 0, snapState);
    }
    std::free(gathered);
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        if (TakesPart(body->effects[i])) DLApplyPlacementEffect(note, &body->effects[i], 0, snapState);
    }
}

// Changes only the placement; the edited start and end are read but not written. The depth check
// is what stops combos nested too deeply or in a circle.
void DLApplyPlacementEffect(DLNote* note, const EffectEntry* entry, uint32_t depth, int32_t* snapState) {
    if (note == nullptr || entry == nullptr || depth >= kEffectDepthLimit || entry->currentSlots == nullptr) return;
    if (EffectEntryIsNeutral(entry, false)) return;
    // How far into the entry the note begins, by its edited start. Warp Time and Fit to Bars do
    // nothing when it is 0 or less.
    const float d = note->start - entry->start;
    const uint32_t type = EffectKeyType(entry->key);
    float values[kEffectValueSlotLimit];
    switch (type) {
        case kEffectReverse: {
            // An entry that spans exactly this note has nothing to mirror it within, and a value
            // below 50 counts as off.
            if ((entry->start == note->start && entry->end == note->end) || entry->currentSlots[0].value < 50.0f) {
                return;
            }
            const float s = entry->start;
            const float e = s + SpanDurationClamped(entry->start, entry->end);
            // Saved because the next line overwrites it. In an entry from 10 to 20, a placement of
            // 12 to 15 becomes 15 to 18: the length stays and the old end gives the new start.
            const float start = note->placementStart;
            note->placementStart = s + e - note->placementEnd;
            note->placementEnd = s + e - start;
            return;
        }
        case kEffectQuantizeTime: {
            ValuesAtStart(note, entry, values);
            const auto n = static_cast<int32_t>(std::trunc(values[0] + 0.5f));
            if (n < 1) return;
            float snapped = note->placementStart;
            // n = 2 gives 16 divisions per bar and n = 6 gives 1; the max keeps larger n at 1
            // instead of shifting by a negative amount.
            SnapToBarDivisions(&snapped, 1u << std::max(0, kQuantizeFullScale - n));
            // The strength is a percentage of the way to the grid: at 50, a start of 2.30 with its
            // grid point at 2.25 moves to 2.275.
            const float strength = values[1] / 100.0f;
            MovePlacement(note, strength * (snapped - note->placementStart));
            return;
        }
        case kEffectWarpTime:
            if (d <= 0.0f) return;
            // A constant of 1 gives factor 2, so a note 3 s into the entry moves 3 s later.
            MovePlacement(note, static_cast<float>((AverageWarpFactor(entry, d) - 1.0) * d));
            return;
        case kEffectShiftTime: {
            ValuesAtStart(note, entry, values);
            const double middle = (note->placementStart + note->placementEnd) * 0.5;
            // The value counts beats, measured where the middle of the placement lies: half a beat
            // at 0.5 s per beat moves the note 0.25 s.
            const auto shift = static_cast<float>(values[0] * DLTrackBeatDuration(middle, -1));
            if (shift == 0.0f) return;
            // Limits the move so the start does not fall below 0, and keeps the length: a shift of
            // -2 s from 1.5 s moves both ends by -1.5 s.
            MovePlacement(note, std::max(0.0f, note->placementStart + shift) - note->placementStart);
            return;
        }
        case kEffectFitToBars:
            FitToBars(note, entry, d);
            return;
        case kEffectTypeCombo: {
            if (note->part.body == nullptr) return;
            ComboWalk walk{note, depth, snapState};
            DLVisitComboSteps(entry, nullptr, 0, kComboStepsActiveOnly | kComboStepsUntilSound, ApplyComboStep, &walk);
            return;
        }
        default:
            return;
    }
}

// Picks notes by their edited start in [t0, t1), so earlier re-timing does not change which notes
// are chosen. A negative track is refused here rather than taken as the current one.
void DLTrackApplyTimeEffectsInRange(int32_t track, float t0, float t1) {
    if (track < 0) return;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    int32_t snapState = -1;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (note.start >= t0 - kTimeTolerance && note.start < t1) RetimeNote(&note, track, &snapState);
    }
    SortUnlessPreviewOrDrag(track);
}

void DLTrackApplyTimeEffectsFrom(int32_t track, float t) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    int32_t snapState = -1;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        // Tests the edited end, so a note that began before t but still sounds there is included.
        if (note.end >= t - kTimeTolerance) RetimeNote(&note, track, &snapState);
    }
    // Sorts even during a preview or a palette drag, unlike the range form.
    DLSortNotes(0, DLResolveTrack(track), 0, 0, 0, true);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
}

void DLTrackMarkNotesForRerender(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    EditLockGuard lock;
    DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNoteData* body = list.notes[i].part.body;
        // A body without render caches has nothing to refresh and is left unflagged.
        if (body != nullptr && body->renderCacheCount != 0) {
            body->flags = static_cast<int16_t>(body->flags | kNoteDataRefreshRender);
        }
    }
}

// With retime, re-times the group's notes, marks them dirty and sorts the track's list once at the
// end. Without it, notes are only marked, so their order cannot have changed and no sort is
// needed.
void DLGroupApplyTimeEffects(NoteGroupNode* group, int32_t track, bool retime) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || group == nullptr) return;
    int32_t snapState = -1;
    GroupWalk(record, track, group, retime, &snapState, 0);
    if (retime) SortUnlessPreviewOrDrag(DLResolveTrack(track));
}

bool DLPaletteDragActive() { return EffectServicePaletteDragActive(); }
