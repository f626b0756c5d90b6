// Cutting notes apart in time and in frequency, and duplicating notes (see note_splitting.h).
// Note pointers are taken again after every insertion, since growing the list may move it.
#include "document/notes/note_splitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio_io/playback/preview_playback.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_sorting.h"
#include "document/selection/saved_selection.h"
#include "document/selection/selection.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/selection_range.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "document/effects/effect_entry.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/view_pointer_state.h"
#include "storage/undo_change_set.h"

namespace {

constexpr uint32_t kFepOfTrack = 0x7FFFFFFF;
// Effects that alter a note's time (Fit To Bars, Warp Time, Quantize Time, Shift Time): a note
// carrying one is not split, since its parts could not keep the effect's timing.
constexpr uint32_t kTimeAlteringEffects[] = {32, 18, 17, 25};

// One matching effect is enough, and DLSplitNote then returns 0 with the note uncut.
bool HasTimeAlteringEffect(const DLNoteData* body) {
    for (uint32_t e = 0; e < body->effectCount; ++e) {
        const uint32_t type = EffectKeyType(body->effects[e].key);
        for (uint32_t altering : kTimeAlteringEffects) {
            if (type == altering) return true;
        }
    }
    return false;
}

// The cut c moved onto the frame grid from s0 by `rounding`.
float SnapCut(float c, float s0, float step, int32_t rounding) {
    // f is the cut's distance from s0 in frames. The 0.001 of a frame absorbs float error: with s0
    // 1.0 and step 0.1, a cut at 1.29999 gives f = 2.9999, and the floor still lands on frame 3
    // instead of falling back to 2. The ceiling does the same from the other side, and a rounding
    // of 0 takes the nearest frame.
    const float f = (c - s0) / step;
    float whole;
    if (rounding < 0) {
        whole = std::floor(f + 0.001f);
    } else if (rounding > 0) {
        whole = std::ceil(f - 0.001f);
    } else {
        whole = std::trunc(f + 0.5f);
    }
    return s0 + step * std::trunc(whole);
}

// The track must already be resolved and in range, as nothing is tested here.
DLNoteList& ListOf(int32_t track) { return DLTracks[track].noteLists[0]; }

// Drops entry j of the set, keeping the order of the others.
void DropEntry(NoteSet* set, uint32_t j) {
    if (j >= set->count) return;
    std::memmove(set->indexes + j, set->indexes + j + 1, sizeof(uint32_t) * (set->count - j - 1));
    --set->count;
}

// The range is half open, so an empty run such as 0 to 0 silences nothing; the frequency pass of
// NoteSetSplitAtRange relies on that for the runs it leaves unset.
void SilenceHarmonics(DLNoteData* body, uint32_t from, uint32_t to) {
    for (uint32_t h = from; h < to; ++h) NoteDataSilenceHarmonic(body, h);
}

}  // namespace

// Maps a time on the track linearly to the note's own time. With a placement of 10 to 12 and own
// times of 4 to 5, t = 11 gives 4.5. Times outside the placement are extrapolated, not clamped,
// which lets callers see that a range edge lies before or after the note. A placement of zero
// length falls back to a plain offset, avoiding a division by zero.
float NoteMapPlacementTime(const DLNote* note, float t) {
    const float placementLength = note->placementEnd - note->placementStart;
    if (placementLength == 0.0f) return note->start + (t - note->placementStart);
    return note->start + (t - note->placementStart) * (note->end - note->start) / placementLength;
}

DLNote* DLDuplicateNote(uint32_t noteIndex, int32_t track, bool append, bool copyBody) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || noteIndex >= ListOf(t).count) return nullptr;
    // The body copy is made first so that a failure leaves the list untouched.
    DLNoteData* bodyCopy = nullptr;
    const DLNoteData* sourceBody = ListOf(t).notes[noteIndex].part.body;
    if (copyBody && sourceBody != nullptr &&
        NoteDataCopy(sourceBody, &bodyCopy, false, true, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
        return nullptr;
    }
    // This only makes room: the count is still the old one below and is raised by hand once the
    // record is in place. On failure the body copy belongs to nobody yet and must be freed here.
    if (DLAddNotes(static_cast<uint32_t>(t), 0, 1) == 0) {
        if (bodyCopy != nullptr) {
            DLNoteDataDestroy(bodyCopy);
            delete bodyCopy;
        }
        return nullptr;
    }
    DLNoteList& list = ListOf(t);
    uint32_t copyIndex;
    if (append) {
        copyIndex = list.count;
        list.notes[copyIndex] = list.notes[noteIndex];
    } else {
        copyIndex = noteIndex + 1;
        // The move starts at the source itself, so the source's record ends up in both places.
        // With 5 notes and noteIndex 2, records 2 to 4 go to 3 to 5; slot 2 keeps the original and
        // slot 3 is the copy. The length uses the old count, so the count may only be raised
        // afterwards.
        std::memmove(list.notes + copyIndex, list.notes + noteIndex, sizeof(DLNote) * (list.count - noteIndex));
    }
    ++list.count;
    DLNote* copy = &list.notes[copyIndex];
    copy->flags &= ~(kNoteUndoMark | kNoteNoAutoPhase);
    // The record was copied bytewise, pointers included, so this one is cleared to leave the
    // attributes with the source note alone.
    copy->scriptAttributes = nullptr;
    // The undo store's carried copy belongs to the source note alone.
    copy->undoEffects = nullptr;
    copy->undoEffectCount = 0;
    // Both records would otherwise own the same notation lists.
    DLNoteDuplicateNotation(copy);
    // An insertion in the middle moves the later notes up by one, so stored indexes from copyIndex
    // on must follow; an appended copy moves nothing. This runs before the group receives
    // copyIndex, which is already the final position.
    if (!append) NoteIndexesShift(t, copyIndex, 1);
    // Without copyBody the copy still holds the source's body pointer, so both notes then share
    // one body.
    if (copyBody && bodyCopy != nullptr) copy->part.body = bodyCopy;
    if (copy->groupId != 0) NoteGroupAddNote(copy->groupId, copyIndex, t);
    return copy;
}

DLNote* DLDuplicateNoteToEnd(uint32_t noteIndex, int32_t track, bool silence) {
    DLNote* copy = DLDuplicateNote(noteIndex, track, true, true);
    if (copy == nullptr || !silence || copy->part.body == nullptr) return copy;
    DLNoteData* body = copy->part.body;
    // The body was duplicated with the note, so silencing it leaves the source note audible.
    for (uint32_t k = 0; k < body->harmonicCount; ++k) NoteDataSilenceHarmonic(body, k);
    return copy;
}

// Works out all cut times first, checks them, and only then changes the note. Each cut duplicates
// the note and trims the tail off the original and the front off the copy. A cutTime of zero or
// more is a placement time and overrides `parts`; otherwise the cut is the view pointer, the
// middle or equal divisions. Except for noteIndex -1, the caller has to sort the list and update
// its sets.
int32_t DLSplitNote(int32_t parts, int32_t noteIndex, bool lock, int32_t track, bool append, bool snap,
                    int32_t rounding, float cutTime) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return 0;
    bool selectedSplit = false;
    // An index of -1 means the one selected note and is refused unless exactly one is selected.
    // Only this path stores an undo step and, at the end, reselects and sorts.
    if (noteIndex == -1) {
        if (NoteSelectionSet == nullptr || NoteSelectionSet->count != 1 || !(DLTrackDuration(t) > 0.0)) return 0;
        noteIndex = static_cast<int32_t>(NoteSelectionSet->indexes[0]);
        selectedSplit = true;
        DLStopPreviewPlayback(true, false);
        UndoChangeSet changes;
        UndoChangeSetInitOne(&changes, t, static_cast<uint32_t>(noteIndex));
        DLStoreUndoStep(&changes, 0, t, 0, 0);
    }
    if (noteIndex < 0 || static_cast<uint32_t>(noteIndex) >= ListOf(t).count) return 0;
    const uint32_t i = static_cast<uint32_t>(noteIndex);
    DLNote* note = &ListOf(t).notes[i];
    if (note->part.body == nullptr || HasTimeAlteringEffect(note->part.body)) return 0;

    if (lock) EditLock();
    // From here on every return has to go through `finish`, or the edit lock would stay held when
    // `lock` is true.
    auto finish = [lock](int32_t result) {
        if (lock) EditUnlock();
        return result;
    };
    NoteLayerMarkDirty(note);

    const float s0 = note->start;
    const float e0 = note->end;
    const float step = DLNoteTimeStep(note, t);
    // Written as a negation so that a NaN step is refused along with zero and negative ones; the
    // step is a divisor in SnapCut.
    if (!(step > 0.0f)) return finish(0);
    // A part may be as short as one frame less a small tolerance: a step of 0.01 gives 0.009. Very
    // small steps are held at 0.001.
    const float minPart = std::max(0.001f, step - 0.001f);
    // The limit keeps the cuts inside the array, since n parts need only n - 1 cuts.
    int32_t n = std::min(parts, kMaxSplitParts);
    float cuts[kMaxSplitParts];
    int32_t cutCount = 0;
    const float middle = s0 + (e0 - s0) / 2.0f;
    if (cutTime >= 0.0f) {
        cuts[cutCount++] = NoteMapPlacementTime(note, cutTime);
    } else if (n <= 2 && noteIndex == CurrentNoteIndex && t == DLCurrentTrack) {
        const float pointer = static_cast<float>(ViewPointerTime());
        cuts[cutCount++] = (s0 + minPart <= pointer && pointer <= e0 + minPart) ? pointer : middle;
    } else if (n == 2) {
        cuts[cutCount++] = middle;
    } else if (n > 2) {
        for (int32_t k = 1; k < n; ++k) {
            // Equal divisions: a note from 0 to 3 cut into 3 parts gets cuts at 1 and 2.
            cuts[cutCount++] = s0 + (e0 - s0) * static_cast<float>(k) / static_cast<float>(n);
        }
    }
    for (int32_t k = 0; k < cutCount; ++k) {
        if (snap) cuts[k] = SnapCut(cuts[k], s0, step, rounding);
        // All cuts are tested against the note's two ends before anything is edited, so a refusal
        // leaves the note whole. The test follows the snapping because snapping can push a cut too
        // close to an end.
        if (!(cuts[k] - s0 >= minPart) || !(e0 - cuts[k] >= minPart)) return finish(0);
    }

    RangeEditLogNote(t, i);
    // Cutting runs from the last cut to the first, so the original always holds what is still to
    // be cut. For 0 to 3 with cuts at 1 and 2, the first round leaves 0 to 2 and a copy 2 to 3,
    // the second 0 to 1 and a copy 1 to 2. In place, each copy goes in at i + 1 and pushes the
    // earlier ones on, so the parts lie in time order; appended copies lie in reverse order.
    for (int32_t k = cutCount - 1; k >= 0; --k) {
        if (DLDuplicateNote(i, t, append, true) == nullptr) return finish(0);
        DLNoteList& list = ListOf(t);
        const uint32_t copyIndex = append ? list.count - 1 : i + 1;
        DLNote* original = &list.notes[i];
        DLNote* copy = &list.notes[copyIndex];
        // The original loses everything after the cut and the copy everything before it. The copy
        // was taken from the already shortened original, so it ends at the next later cut.
        NoteRemoveFrames(original, true, t, 0.0f, original->end - cuts[k]);
        NoteRemoveFrames(copy, false, t, 0.0f, cuts[k] - copy->start);
    }

    DLNoteList& list = ListOf(t);
    NoteRefreshPartSummary(&list.notes[i], 0, t);
    for (int32_t k = 1; k <= cutCount; ++k) {
        // The new parts are the last cutCount notes when appended, and the cutCount notes right
        // after i otherwise.
        const uint32_t part = append ? list.count - static_cast<uint32_t>(k) : i + static_cast<uint32_t>(k);
        NoteRefreshPartSummary(&list.notes[part], 0, t);
    }

    if (selectedSplit) {
        NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, kSelectOptionsNone);
        RefreshNoteSetImages(true, nullptr);
        if (SelectionByTimeRange) SelectionRangeFromNotes(false);
        // Sorting comes after the selection by i, because it may move notes and i would then name
        // another one. DLSortNotes takes the edit lock itself while this thread may already hold
        // it, so that lock has to be re-entrant.
        DLSortNotes(0, t, 0, 0, 0, false);
        DLTrackMarkChanged(0, t);
    }
    return finish(1);
}

// Cuts the set's notes at the edges of its time range, then at its frequency band, and leaves in
// the set only the entries of the parts inside the time range. Parts outside stay on the track, or
// are deleted with deleteOutside. With `collect` no note is cut or deleted; the notes that would
// change are added to the change set instead, so a caller can store them for undo beforehand.
int32_t NoteSetSplitAtRange(NoteSet* set, bool atStart, bool atEnd, bool deleteOutside, uint32_t ignored,
                            UndoChangeSet* collect, bool noPixelTolerance) {
    (void)ignored;
    if (set == nullptr) set = NoteSelectionSet;
    const int32_t t = DLTargetTrack(set);
    if (t < 0 || t >= static_cast<int32_t>(DLNumTracks)) return 0;
    // An empty set or a negative end means there is nothing to cut, which counts as success.
    if (set->count == 0 || set->end < 0.0f) return 1;
    const bool isSelection = set == NoteSelectionSet;
    if (isSelection) EditLock();
    // When the track's selection is a different set, it is given the new part of each note it
    // contains, so it goes on covering the whole of what was selected.
    NoteSet* other = NoteSelectionOfTrack(t);
    if (other == set) other = nullptr;
    bool otherGained = false;
    bool changed = false;
    const bool collecting = collect != nullptr;
    const double pixel = (t == DLCurrentTrack && !noPixelTolerance) ? ViewSecondsPerPixel() : 0.0;

    // Time pass.
    uint32_t j = 0;
    // j advances only when the entry stays: DropEntry brings the next entry down to j, and
    // advancing then would skip it.
    while (j < set->count) {
        uint32_t x = set->indexes[j];
        if (x >= ListOf(t).count) {
            ++j;
            continue;
        }
        const DLNote* note = &ListOf(t).notes[x];
        const float step = DLNoteTimeStep(note, t);
        // The tolerance is the larger of a frame and a pixel, less 0.001. With a step of 0.01 it
        // is 0.009; zoomed out to 0.05 per pixel on the current track it is 0.049, so edges that
        // look aligned on screen cause no cut.
        float tol = step - 0.001f;
        if (pixel > step) tol = static_cast<float>(pixel) - 0.001f;
        // The range is in track time but is compared with the note's own start and end, so both
        // edges are mapped for each note separately.
        const float ts = NoteMapPlacementTime(note, set->start);
        float te = NoteMapPlacementTime(note, set->end);

        if (ts >= 0.0f && atStart && ts - tol > note->start && ts + tol < note->end) {
            if (collecting) {
                // Going on to the next entry here keeps a note that both edges would cut from
                // being added twice.
                RangeEditAddToChangeSet(collect, t, x);
                ++j;
                continue;
            }
            // DLSplitNote maps the time itself, so it gets set->start and not ts. Rounding up here
            // and down at the range's end keeps the inner part within the range: with a frame of
            // 0.1, a note starting at 1.0 and a range of 1.23 to 1.57, the cuts fall at 1.3 and
            // 1.5.
            if (DLSplitNote(2, static_cast<int32_t>(x), kSplitNoLock, t, kSplitInPlace, kSplitSnap, kSplitRoundCeiling,
                            set->start) != 0) {
                changed = true;
                if (CurrentNoteIndex == static_cast<int32_t>(x)) CurrentNoteIndex = static_cast<int32_t>(x + 1);
                // The later part of an in-place split is the copy at x + 1, and that is the one
                // inside the range, so the entry moves there.
                set->indexes[j] = x + 1;
                if (!deleteOutside) {
                    if (other != nullptr && NoteSetContains(other, x, -1, nullptr, 0) &&
                        NoteSetAddNote(other, static_cast<uint32_t>(t), x + 1, false, nullptr) != 0) {
                        otherGained = true;
                    }
                    x = x + 1;
                } else {
                    // Deleting the part before the range brings the inner part (and the entry) down to x.
                    const bool linked = NoteSetFind(set->id) == set;
                    DLDeleteNote(x, t, kFepOfTrack, 0, true);
                    if (!linked) set->indexes[j] = x;
                }
                x = set->indexes[j];
                // The split may have moved the list and changed the note's times, so the pointer
                // and the mapped end are taken afresh before the end test.
                note = &ListOf(t).notes[x];
                te = NoteMapPlacementTime(note, set->end);
                // Rounding the start cut up can leave less than about a frame before the range's
                // end; such a remainder does not stay in the set.
                if (note->start >= te - (step - 0.001f)) {
                    DropEntry(set, j);
                    if (deleteOutside) DLDeleteNote(x, t, kFepOfTrack, 0, true);
                    continue;
                }
            }
        } else if (atStart && ts - tol > note->start && ts + tol >= note->end) {
            // Entirely before the range.
            if (collecting) {
                // A note wholly outside changes only if it is to be deleted, so only then does it
                // belong in the change set.
                if (deleteOutside) RangeEditAddToChangeSet(collect, t, x);
                ++j;
                continue;
            }
            DropEntry(set, j);
            if (deleteOutside) DLDeleteNote(x, t, kFepOfTrack, 0, true);
            changed = changed || deleteOutside;
            continue;
        }

        // This also runs on the inner part of a note just cut at the start, so a note reaching
        // over both edges becomes three. The original at x keeps the inner part here, so the entry
        // needs no change.
        if (te >= 0.0f && atEnd && note->end > te + tol && te - tol > note->start) {
            if (collecting) {
                RangeEditAddToChangeSet(collect, t, x);
            } else if (DLSplitNote(2, static_cast<int32_t>(x), kSplitNoLock, t, kSplitInPlace, kSplitSnap,
                                   kSplitRoundFloor, set->end) != 0) {
                changed = true;
                if (!deleteOutside) {
                    if (other != nullptr && NoteSetContains(other, x, -1, nullptr, 0) &&
                        NoteSetAddNote(other, static_cast<uint32_t>(t), x + 1, false, nullptr) != 0) {
                        otherGained = true;
                    }
                } else {
                    DLDeleteNote(x + 1, t, kFepOfTrack, 0, true);
                }
            }
        } else if (atEnd && te + tol < note->end && te - tol <= note->start) {
            // Entirely after the range.
            if (collecting) {
                if (deleteOutside) RangeEditAddToChangeSet(collect, t, x);
                ++j;
                continue;
            }
            DropEntry(set, j);
            if (deleteOutside) DLDeleteNote(x, t, kFepOfTrack, 0, true);
            changed = changed || deleteOutside;
            continue;
        }
        ++j;
    }

    // Frequency pass: the band's harmonics stay in the note, the others go to a copy at the end.
    if (set->upperFrequency > 0.0f) {
        const float lower = set->lowerFrequency;
        const float upper = set->upperFrequency;
        // The copies made below go to the end of the list and are not entered in the set, so the
        // entries can be walked by a fixed count and the indexes stay valid.
        const uint32_t entries = set->count;
        for (uint32_t e = 0; e < entries; ++e) {
            const uint32_t x = set->indexes[e];
            if (x >= ListOf(t).count) continue;
            const DLNoteData* body = ListOf(t).notes[x].part.body;
            if (body == nullptr || body->pitch == nullptr || NoteDataFrameCount(body) <= 0) continue;
            const float df = NoteHarmonicSpacing(body, t);
            if (!(df > 0.0f)) continue;
            const float half = df / 2.0f;
            const int32_t harmonics = body->harmonicCount;
            // lo and hi are the outer edges of the note's harmonics, half a spacing beyond the
            // first and last, measured from the pitch of the first frame alone.
            const float lo = body->pitch[0] - half;
            const float hi = body->pitch[0] + half + df * static_cast<float>(harmonics - 1);
            // Harmonics kLo up to but not including kHi stay in the note. With a first pitch and
            // spacing of 100, 8 harmonics and a band of 250 to 650, lo is 50, kLo is 2 (from 2.5)
            // and kHi is 6 (from 6.5), which keeps 300 to 600.
            const int32_t kLo = std::clamp(static_cast<int32_t>((lower + half - lo) / df), 0, harmonics);
            const int32_t kHi = std::clamp(static_cast<int32_t>((upper - half - lo) / df + 1.0f), 0, harmonics);
            const uint32_t uLo = static_cast<uint32_t>(kLo);
            const uint32_t uHi = static_cast<uint32_t>(kHi);
            const uint32_t uH = static_cast<uint32_t>(harmonics);
            // copyFrom..copyTo and the note's two runs are silenced; a copy is made only when kept.
            uint32_t copyFrom = 0, copyTo = 0, noteA0 = 0, noteA1 = 0, noteB0 = 0, noteB1 = 0;
            bool act = false;
            // The three cases are a band with both edges within the note, one whose lower edge
            // alone cuts it, and one whose upper edge alone does. In the example above, the copy
            // loses harmonics 2 to 5 and the note loses 0, 1, 6 and 7. A note that fits no case is
            // left alone.
            if (lo < lower + half && lower + half < hi && lo < upper - half && upper - half < hi) {
                // A cut is made only if there is something audible to take out, which avoids
                // adding silent copies.
                act = (NoteDataHarmonicsBelowAudible(body, uLo) || NoteDataHarmonicsFromAudible(body, uHi)) &&
                      (kLo > 0 || kHi < harmonics);
                copyFrom = uLo, copyTo = uHi, noteA0 = 0, noteA1 = uLo, noteB0 = uHi, noteB1 = uH;
            } else if (lo < lower + half && hi > lower - half) {
                act = kLo > 0 && NoteDataHarmonicsBelowAudible(body, uLo);
                copyFrom = uLo, copyTo = uH, noteA0 = 0, noteA1 = uLo;
            } else if (lo < upper + half && hi > upper - half) {
                act = kHi < harmonics && NoteDataHarmonicsFromAudible(body, uHi);
                copyFrom = 0, copyTo = uHi, noteA0 = uHi, noteA1 = uH;
            }
            if (!act) continue;
            if (collecting) {
                RangeEditAddToChangeSet(collect, t, x);
                continue;
            }
            // With deleteOutside no copy is made, so silencing the note's outer harmonics removes
            // them altogether.
            if (!deleteOutside) {
                DLNote* copy = DLDuplicateNote(x, t, true, true);
                if (copy != nullptr && copy->part.body != nullptr) SilenceHarmonics(copy->part.body, copyFrom, copyTo);
            }
            // The note is looked up again because the duplication may have moved the list. The
            // copy had to be made first, while the note still held all its harmonics.
            DLNoteData* kept = ListOf(t).notes[x].part.body;
            SilenceHarmonics(kept, noteA0, noteA1);
            SilenceHarmonics(kept, noteB0, noteB1);
            changed = true;
        }
    }

    if (isSelection) {
        // Only the selection's track is sorted here; for another set the frequency copies stay at
        // the end of the list until a later sort.
        DLSortNotes(0, t, 0, 0, 0, set->count > 1024);
        if (changed) {
            AnnounceDocumentChange({DocumentChange::NotesReshaped});
            ChordTrackDirty = true;
        }
    }
    if (otherGained) NoteSetSortIndexes(other);
    if (isSelection) EditUnlock();
    return 1;
}

// Cuts each note of the track that reaches over t, whether or not it is in `set`, and adds the new
// parts to `set` and to the selection where they held the original. Given countOut or changeSet it
// only counts or collects. It neither takes the edit lock nor sorts the list.
int32_t DLSplitNotesAtTime(int32_t track, NoteSet* set, int32_t rounding, uint32_t* countOut,
                           UndoChangeSet* changeSet, float t) {
    const int32_t tr = DLResolveTrack(track);
    if (tr < 0) return 0;
    if (t < 0.0f) return 1;
    const bool onlyCount = countOut != nullptr || changeSet != nullptr;
    NoteSet* selection = NoteSelectionOfTrack(tr);
    // When the selection is the set itself it is cleared here, so a new part is not added to it
    // twice.
    if (selection == set) selection = nullptr;
    bool setGained = false;
    bool selectionGained = false;
    uint32_t counted = 0;
    // New parts are appended, so the indexes below this count stay valid during the loop and the
    // parts themselves are not visited.
    const uint32_t present = ListOf(tr).count;
    for (uint32_t i = 0; i < present; ++i) {
        const DLNote* note = &ListOf(tr).notes[i];
        const float margin = DLNoteTimeStep(note, tr) - 0.001f;
        // Both sides are placement times, so no mapping is needed. With a step of 0.01 and t = 2,
        // a note has to start before 1.991 and end after 2.009.
        if (!(note->placementStart < t - margin && t + margin < note->placementEnd)) continue;
        if (onlyCount) {
            ++counted;
            if (changeSet != nullptr) RangeEditAddToChangeSet(changeSet, tr, i);
            continue;
        }
        if (DLSplitNote(2, static_cast<int32_t>(i), kSplitNoLock, tr, kSplitAppend, kSplitSnap, rounding, t) == 0) {
            continue;
        }
        // The single cut appended exactly one note, so the new part is the last one.
        const uint32_t part = ListOf(tr).count - 1;
        if (set != nullptr && NoteSetContains(set, i, -1, nullptr, 0) &&
            NoteSetAddNote(set, static_cast<uint32_t>(tr), part, false, nullptr) != 0) {
            setGained = true;
        }
        if (selection != nullptr && NoteSetContains(selection, i, -1, nullptr, 0) &&
            NoteSetAddNote(selection, static_cast<uint32_t>(tr), part, false, nullptr) != 0) {
            selectionGained = true;
        }
    }
    if (countOut != nullptr) *countOut = counted;
    // Each set is ordered once after the loop, and only if it gained a part.
    if (setGained) NoteSetSortIndexes(set);
    if (selectionGained) NoteSetSortIndexes(selection);
    return 1;
}

