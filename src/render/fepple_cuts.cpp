// Fepple FepCuts (see fepple_cuts.h).
// Main thread; the pass end on the playback thread under RenderCacheMutex.
#include "render/fepple_cuts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_mutexes.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "platform/required_hook.h"
#include "document/feps/fep_list_table.h"
#include "render/deferred_note_frees.h"
#include "render/fepple_items.h"
#include "render/playback_render_state.h"
#include "render/render_bodies.h"
#include "document/render_cache_lock.h"
#include "storage/undo_store.h"

// Turns what was collected during a loop pass into a numbered cut with a track of its own.
// DLFeppleFinishLoopPass takes the locks and calls FinishLoopPass, which finds or adds the cut,
// moves the items' bodies onto its track, then frees the items and releases played bodies. A call
// with a negative time also leaves the track in FeppleTrack, where DLFeppleFinishTrack later picks
// it up to measure, sort and mark it. The other functions number, name and delete such cuts. The
// layer hook has to be set before a track is filled.
uint8_t FeppleExpandedSetting = 0;
// The track waiting for DLFeppleFinishTrack, or -1 when none is.
int32_t FeppleTrack = -1;

namespace {

bool IsFepple(const FepCutEntry& cut) { return (cut.flags & kFepCutKindMask) == kFepCutKindFepple; }

FeppleAddLayerHook addLayerHook = nullptr;

void DestroyBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

// Whether frame t of the body is silent in every harmonic and layer.
bool FrameSilent(const DLNoteData* body, int32_t t) {
    // Each harmonic stores one row of this many frames per layer: with 100 frames, frame 5 of
    // layer 2 is at 205. A harmonic without amplitudes counts as silent, and any non-zero value as
    // sound.
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            if (harmonic->amplitude[l * frames + static_cast<size_t>(t)] != 0) return false;
        }
    }
    return true;
}

// Moves the body's frames from `cut` on down to frame 0 and shortens it by `cut` frames.
bool DropLeadingFrames(DLNoteData* body, int32_t cut) {
    // Needs 0 < cut < frames. With 100 frames and a cut of 30, frames 30 to 99 move to 0 to 69 and
    // left is 70.
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    const int32_t left = frames - cut;
    // Pitch, formant and frequency are shifted only when the pitch data has as many frames as the
    // amplitudes; otherwise the same index would not mean the same frame.
    const bool pitched = pitchFrames == frames;
    // Going upwards reads each sample before its place is overwritten.
    for (int32_t t = 0; pitched && t < left; ++t) {
        if (body->pitch != nullptr) body->pitch[t] = body->pitch[t + cut];
        if (body->formant != nullptr) body->formant[t] = body->formant[t + cut];
    }
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            // Rows keep their old width until the rebuild, so offsets use frames, not left; source
            // and target overlap, hence memmove.
            const size_t row = size_t{l} * static_cast<size_t>(frames);
            std::memmove(&harmonic->amplitude[row], &harmonic->amplitude[row + cut], sizeof(uint16_t) * left);
            std::memmove(&harmonic->phase[row], &harmonic->phase[row + cut], sizeof(uint32_t) * left);
            std::memmove(&harmonic->pan[row], &harmonic->pan[row + cut], sizeof(int16_t) * left);
            if (pitched) {
                std::memmove(&harmonic->frequency[row], &harmonic->frequency[row + cut], sizeof(float) * left);
            }
        }
    }
    // The rebuild keeps each layer's leading frames, which now hold the moved samples.
    if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(left), kKeepHarmonicCount, nullptr, kKeepPercussion,
                                 0.0) == 0) {
        // The samples have already been shifted at this point, so the caller has to discard the
        // body on failure.
        return false;
    }
    body->endFrame = body->firstFrame + left;
    return true;
}

// Makes the items' bodies the notes of the Fepple track, then copies the loop's bar lines into it.
void FillFeppleTrack(int32_t target, int32_t loopTrack, float t0, float t1) {
    const float shift = -t0;  // a Fepple track starts at the loop start
    // Notes are appended in item order, so this puts them on the track by start time.
    FeppleItemsSortByStart();
    for (uint32_t i = 0; i < FeppleItemCount; ++i) {
        FeppleItem* item = FeppleItems[i];
        DLNoteData* body = item != nullptr ? item->renderBody : nullptr;
        if (body == nullptr) continue;
        // The owner must stop listing the body before a note takes it over, or two places would
        // hold it.
        if (item->owner != nullptr) {
            DLNoteDataRemoveRenderBody(item->owner, body);
            item->owner->feppleItem = nullptr;
            item->owner = nullptr;
        }
        // The item lets go as well; from here the body is either destroyed or handed to a note.
        item->renderBody = nullptr;
        // Only frames that were really filled count; the body may be longer.
        const int32_t frames = std::min<int32_t>(NoteDataFrameCount(body), static_cast<int32_t>(item->framesFilled));
        const float step = item->frameStepSeconds;
        int32_t cut = 0;
        // Skips frames before the loop start and then silent ones. With t0 = 4, a start of 3.95
        // and a step of 0.01, frames 0 to 4 go for time alone; the small tolerance keeps a frame
        // that rounding puts just under t0.
        while (cut < frames && (item->startSeconds + static_cast<float>(cut) * step < t0 - 0.0001f ||
                                FrameSilent(body, cut))) {
            ++cut;
        }
        // Nothing audible is left, or the shift failed with the samples half moved.
        if (cut >= frames || (cut > 0 && !DropLeadingFrames(body, cut))) {
            DestroyBody(body);
            continue;
        }
        // Cuts off the unfilled tail: 100 frames with 80 filled and a cut of 5 leave 95, trimmed
        // to 75. If the rebuild fails, the length and end frame stay unchanged.
        if (NoteDataFrameCount(body) > frames - cut &&
            NoteDataRebuildHarmonics(body, static_cast<uint32_t>(frames - cut), kKeepHarmonicCount, nullptr,
                                     kKeepPercussion, 0.0) != 0) {
            body->endFrame = body->firstFrame + frames - cut;
        }
        if (DLAddNotes(static_cast<uint32_t>(target), 0, 1) == 0) {
            DestroyBody(body);
            continue;
        }
        // Read after DLAddNotes, so the list is seen as that call left it.
        DLNoteList& list = DLTracks[target].noteLists[0];
        DLNote& note = list.notes[list.count++];
        DLNoteInit(&note, 1);
        // The skipped frames move the start along: 3.95 with a cut of 5, a step of 0.01 and t0 = 4
        // gives 0, the start of the new track.
        const float start = item->startSeconds + static_cast<float>(cut) * step + shift;
        const float end = start + static_cast<float>(NoteDataFrameCount(body)) * step;
        note.sourceStart = note.start = note.placementStart = note.sortedStart = start;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = end;
        note.part.body = body;
        const uint16_t layerId = body->layerBlock[0].layerId;
        RequiredHook(addLayerHook, "FeppleAddLayerHook")(layerId == 65535 ? 0 : layerId, target);
    }
    const DLTrack* loop = DLTrackRecord(loopTrack);
    uint32_t lines = 0;
    if (loop != nullptr && loop->tables != nullptr) {
        // One place is held back for the closing line set after the loop.
        for (uint32_t k = 0; k < loop->barCount && lines + 1 < kMaxBarLines; ++k) {
            const float time = loop->tables->barLineTimes[k];
            // Lines within a millisecond of either end are left out. For a loop from 4 to 8 with
            // lines at 4, 6 and 8, this sets 2 and the closing line adds 4.
            if (time > t0 + 0.001f && time < t1 - 0.001f) DLSetBarLine(lines++, target, time + shift);
        }
    }
    DLSetBarLine(lines++, target, t1 + shift);
    DLTracks[target].barCount = lines;
}

void FreeHistory(FepUndoHistory* history) {
    if (history == nullptr) return;
    for (FepUndoSlot& slot : history->slots) std::free(slot.selection);
    std::free(history);
}

}  // namespace

const char16_t* OrdinalSuffix(uint32_t n) {
    // One unsigned test covers 4 to 20, since 0 to 3 wrap round to huge values and fall through to
    // the last digit.
    if (n - 4u < 17u) return u"th";
    switch (n % 10) {
        case 3:
            return u"rd";
        case 2:
            return u"nd";
        case 1:
            return u"st";
        default:
            return u"th";
    }
}

// dest needs at most 20 units: ten digits, two for the suffix, seven for the word with its space,
// and the terminator. 3 gives "3rd Fepple".
void FeppleName(char16_t* dest, uint32_t n) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%u", n);
    uint32_t out = 0;
    for (int i = 0; i < length; ++i) dest[out++] = static_cast<char16_t>(digits[i]);
    for (const char16_t* s = OrdinalSuffix(n); *s != 0; ++s) dest[out++] = *s;
    for (const char16_t* s = u" Fepple"; *s != 0; ++s) dest[out++] = *s;
    dest[out] = 0;
}

uint16_t DLNextFeppleNumber(int32_t track) {
    int32_t entryIndex = -1;
    DLTrackOwner(&entryIndex, nullptr, track);
    const FepListEntry* entry = FepListEntryAt(entryIndex);
    // currentCut counts from 1, with 0 for no cut, so it is lowered by one before indexing. With
    // Fepple number 2 current the answer is 3; with any other cut it is 1.
    if (entry == nullptr || entry->currentCut == 0) return 1;
    const int32_t current = entry->currentCut - 1;
    if (!FepCutIsFepple(entryIndex, current)) return 1;
    return static_cast<uint16_t>(entry->cuts[current].feppleNumber + 1);
}

void DLDeleteFeppleCutsFrom(int32_t track, uint16_t firstNumber) {
    int32_t entryIndex = -1;
    DLTrackOwner(&entryIndex, nullptr, track);
    FepListEntry* entry = FepListEntryAt(entryIndex);
    if (entry == nullptr || entry->cuts == nullptr) return;
    // Kept cuts close up towards the front while current follows its cut. With cuts A, F1, F2, B,
    // where F1 and F2 are Fepples, current 4 and firstNumber 1, A and B remain and current becomes
    // 2.
    uint32_t kept = 0;
    uint32_t current = entry->currentCut;
    for (uint32_t i = 0; i < entry->cutCount; ++i) {
        FepCutEntry& cut = entry->cuts[i];
        if (!IsFepple(cut) || cut.feppleNumber < firstNumber) {
            if (kept != i) std::memmove(static_cast<void*>(&entry->cuts[kept]), &cut, sizeof cut);
            if (entry->currentCut == i + 1) current = kept + 1;
            ++kept;
            continue;
        }
        // The current cut itself is being deleted, so the list falls back to no cut.
        if (entry->currentCut == i + 1) current = 0;
        if (cut.track >= 0 && static_cast<uint32_t>(cut.track) < DLNumTracks) {
            // The stored selection sets and the undo files go with the track; both are found through
            // the cut, so this happens before the track is freed.
            if (cut.selectionSetId != 0) NoteSetRemove(cut.selectionSetId);
            if (cut.rangeSetId != 0) NoteSetRemove(cut.rangeSetId);
            cut.selectionSetId = 0;
            cut.rangeSetId = 0;
            UndoClearFep(cut.track);
            DLRemoveTrack(static_cast<uint32_t>(cut.track), 0);
        }
        FreeHistory(cut.undo);
    }
    entry->cutCount = static_cast<uint8_t>(kept);
    entry->currentCut = static_cast<uint8_t>(current > kept ? 0 : current);
}

// No number is below 0, so every Fepple cut goes while cuts of other kinds stay.
void DLDeleteFeppleCuts(int32_t track) { DLDeleteFeppleCutsFrom(track, 0); }

namespace {
void FinishLoopPass(int32_t track, float t0, float t1, bool listLocked);
}  // namespace

// Returns the previous hook so that a caller can put it back.
FeppleAddLayerHook SetFeppleAddLayerHook(FeppleAddLayerHook hook) {
    const FeppleAddLayerHook previous = addLayerHook;
    addLayerHook = hook;
    return previous;
}

void DLFeppleRememberExpanded(int32_t fep) {
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return;
    bool anyFepple = false;
    for (uint32_t i = 0; i < entry->cutCount && !anyFepple; ++i) anyFepple = IsFepple(entry->cuts[i]);
    // A list without Fepples says nothing about this choice, so the remembered setting stays.
    // FinishLoopPass applies it when it adds a cut.
    if (!anyFepple) return;
    FeppleExpandedSetting = (entry->flags & kFepShowCuts) != 0 ? 1 : 0;
    AnnounceDocumentChange({DocumentChange::SessionStatusChanged});
}

void DLFeppleFinishLoopPass(int32_t track, float t0, float t1) {
    if (PlaybackLoop.active == 0) return;
    // The FepList lock ranks below the render-cache lock: it can be taken only when the caller does not
    // hold the render-cache lock already, as the mixer does at a wrap.
    const bool listLockable = !MutexHeldByThisThread(&RenderCacheMutex);
    if (listLockable) LockFepList();
    MutexGuard guard(&RenderCacheMutex);
    // The flag tells the pass whether it may add a cut; without the list lock it can only fill one
    // that exists.
    FinishLoopPass(track, t0, t1, listLockable);
    if (listLockable) ReleaseMutex(&FepListMutex);
}

namespace {

void FinishLoopPass(int32_t track, float t0, float t1, bool listLocked) {    if (track < 0) track = PlaybackLoop.track;
    // A negative time means the whole loop, and it also selects the closing steps: clearing the
    // wrap flag and announcing the cut.
    const bool atEnd = t0 < 0.0f || t1 < 0.0f;
    if (atEnd) {
        t0 = PlaybackLoop.startSeconds;
        t1 = PlaybackLoop.endSeconds;
    }
    int32_t entryIndex = -1;
    DLTrackOwner(&entryIndex, nullptr, track);
    FepListEntry* entry = FepListEntryAt(entryIndex);
    // Even with no list to add to, the items and played bodies are released, so nothing carries
    // over into the next pass.
    if (entry == nullptr) {
        DLFeppleItemsFree();
        DLReleasePlayedRenderBodies(t1, t1);
        return;
    }
    // The number follows from the current cut, so a cut already made for this pass, for instance
    // at a wrap, is found again and not added twice.
    const uint16_t number = DLNextFeppleNumber(track);
    int32_t found = -1;
    for (uint32_t i = 0; i < entry->cutCount && found < 0; ++i) {
        if (IsFepple(entry->cuts[i]) && entry->cuts[i].feppleNumber == number) found = static_cast<int32_t>(i);
    }
    if (found >= 0 && atEnd) entry->cuts[found].flags &= static_cast<uint16_t>(~kFepCutFeppleAtWrap);
    if (PlaybackLoop.rerender != 0 && FeppleItemCount > 0) {
        int32_t target = -1;
        if (found >= 0) {
            target = entry->cuts[found].track;
            // Clearing the flag keeps later passes from trying this cut again.
            if (target < 0) PlaybackLoop.rerender = 0;
        } else {
            char16_t name[kFepCutNameCapacity];
            FeppleName(name, number);
            int32_t cutIndex = -1;
            target = listLocked ? FepCutAdd(entryIndex, name, 0, &cutIndex, 0, 0) : -1;
            // Looked up again because adding a cut may have changed the list; the old pointer is
            // not used after this.
            entry = FepListEntryAt(entryIndex);
            if (target < 0 || cutIndex < 0 || entry == nullptr) {
                target = -1;
                PlaybackLoop.rerender = 0;
            } else {
                FepCutEntry& cut = entry->cuts[cutIndex];
                // Only the kind bits are replaced; the other flags given by FepCutAdd are kept.
                cut.flags = static_cast<uint16_t>((cut.flags & ~kFepCutKindMask) | kFepCutKindFepple);
                if (!atEnd) cut.flags |= kFepCutFeppleAtWrap;
                cut.feppleNumber = number;
                DLTracks[target].barCount = 0;
                if (FeppleExpandedSetting != 0) entry->flags |= kFepShowCuts;
                found = cutIndex;
            }
        }
        if (target >= 0) {
            FillFeppleTrack(target, track, t0, t1);
            PlaybackLoop.rerender = 0;
        }
    }
    if (atEnd && found >= 0 && entry != nullptr) {
        FeppleTrack = entry->cuts[found].track;
        AnnounceDocumentChange({DocumentChange::FepCutFlyIn, -1, static_cast<int32_t>(entry->cuts[found].fepId)});
    }
    DLFeppleItemsFree();
    DLReleasePlayedRenderBodies(t1, t1);
}

}  // namespace

void DLFeppleFinishTrack() {
    const DLTrack* record = DLTrackRecord(FeppleTrack);
    // The track may have been removed since the pass ended, so its slot has to be in use still;
    // otherwise the request is dropped.
    if (FeppleTrack < 0 || record == nullptr || (record->flags & kTrackSlotInUse) == 0) {
        FeppleTrack = -1;
        return;
    }
    const int32_t track = FeppleTrack;
    AnnounceDocumentChange({DocumentChange::SessionStatusChanged});
    {
        // The lock covers measuring, sorting and the extent together, and is released before the
        // cut is marked modified.
        EditLockGuard lock;
        DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t n = 0; n < list.count; ++n) {
            DLNote& note = list.notes[n];
            if (note.part.body == nullptr) continue;
            const float frequency = NoteFormantAtFrame(&note, -1, -1, true, track);
            note.part.frequency = frequency;
            // Pitch is derived from the frequency just measured, with 440 as reference, so the two
            // stored values agree.
            note.part.pitch = static_cast<float>(DLFrequencyToPitch(frequency, 440.0));
            note.part.volume = static_cast<uint32_t>(NoteVolumeAtFrame(&note, -1, -1, nullptr));
        }
        DLSortNotes(0, track, 0, 0, 0, true);
        DLTrackRecomputeExtent(track);
    }
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, track);
    // DLTrackOwner counts cuts from 0 while this call gets them from 1, so a track that is no cut
    // (-1) passes 0.
    if (entry >= 0) FepMarkModified(entry, cut + 1);
    // With the request cleared, another call returns at the first check.
    FeppleTrack = -1;
}
