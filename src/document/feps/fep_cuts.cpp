// FepCut records and their operations (see fep_cuts.h). Relies on storage/fep_list.h (the entries and
// the id counter), the name tests of document/feps/fep_name_kinds.h (built-in palettes keep no history for
// their cuts), storage/status_file.h (default value slots), storage/undo_store.h, the track table and
// the FepCut services of document/feps/fep_cut_hooks.h. Main thread.
#include "document/feps/fep_cuts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/timing/bar_count.h"
#include "document/timing/bar_lines.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cut_array.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_display_texts.h"
#include "document/feps/fep_list_marks.h"
#include "document/feps/fep_list_mutexes.h"
#include "document/feps/fep_list_selection.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/feps/fep_undo_history.h"
#include "document/feps/fepple_kind.h"
#include "document/tracks/layer_render_state.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_set.h"
#include "document/panel_refresh.h"
#include "document/feps/previous_fep.h"
#include "document/selection/range_copy.h"
#include "document/script_index_notices.h"
#include "document/selection/selection.h"
#include "document/selection/selection_span.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "platform/collation.h"
#include "platform/editor_setting_values.h"
#include "platform/message_box.h"
#include "platform/task.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

namespace {

// The highest number a generated name tries; the last candidate stays when every one is taken.
constexpr int32_t kLastNameNumber = 255;

const char16_t kAllocationMessage[] = u"There is a problem allocating memory for the FepCut and it cannot be added.";

// The buffer FepCutTaggedName answers in; main thread.
char16_t taggedName[kTaggedNameCapacity];

// Whether the text differs from the names of the entry's FepCuts before index.
bool NameIsFree(const FepListEntry& entry, int32_t index, const char16_t* text) {
    // Stopping before index keeps the record being named from clashing with itself. The comparison
    // ignores case, so "Intro" and "intro" count as the same name.
    for (int32_t j = 0; j < index; ++j) {
        if (_wcsicoll(text, entry.cuts[j].name) == 0) return false;
    }
    return true;
}

// The first slot of the table not in use, or the one after the last.
uint32_t FirstFreeTrackSlot() {
    // Gaps are filled before the table grows: with four slots and slot 2 free the answer is 2,
    // with all four in use it is 4. The caller has to check the result against kMaxTracks.
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        if ((DLTracks[t].flags & kTrackSlotInUse) == 0) return t;
    }
    return DLNumTracks;
}

// Gives a new cut track the Fep track's analysis values, format, owner and time signature.
void CopyFepTrackValues(const DLTrack& fep, DLTrack* cut) {
    cut->timeStep = fep.timeStep;
    cut->frameSize = fep.frameSize;
    cut->frameCount = fep.frameCount;
    cut->startOffset = fep.startOffset;
    cut->bandOrigin = fep.bandOrigin;
    cut->bandStep = fep.bandStep;
    cut->lowFrequency = fep.lowFrequency;
    cut->highFrequency = fep.highFrequency;
    cut->frameSizeCopy = fep.frameSizeCopy;
    cut->sourceFormat = fep.sourceFormat;
    // FepCutRebuildFromTracks recognises the cut tracks of a Fep by this field holding the Fep's
    // track.
    cut->audioTrack = fep.audioTrack;
    cut->timeSigNumerator = fep.timeSigNumerator;
    cut->timeSigDenominator = fep.timeSigDenominator;
    cut->timeSigType = fep.timeSigType;
    // The setting decides this bit, not the Fep's track; both branches write it, so whatever the
    // slot held before does not matter.
    if (DLSettings.autoPitchToScale) {
        cut->flags |= kTrackFlagAutoScale;
    } else {
        cut->flags &= static_cast<uint8_t>(~kTrackFlagAutoScale);
    }
}

// Releases FepListMutex when asked, on every way out of an add.
class OptionalFepListLock {
public:
    explicit OptionalFepListLock(bool take) : taken_(take) {
        if (taken_) LockFepList();
    }
    ~OptionalFepListLock() {
        if (taken_) ReleaseMutex(&FepListMutex);
    }
    // A copy would release the mutex a second time.
    OptionalFepListLock(const OptionalFepListLock&) = delete;
    OptionalFepListLock& operator=(const OptionalFepListLock&) = delete;

private:
    bool taken_;
};

// The current FepCut's record, or null when the Fep itself (or nothing) is current.
FepCutEntry* CurrentCut(int32_t* cutIndex) {
    // The unsigned comparison turns a CurrentFep of -1 into a huge number, so one test covers both
    // ends of the range.
    if (static_cast<uint32_t>(CurrentFep) >= FepListCount || FepListEntries == nullptr) return nullptr;
    FepListEntry& entry = FepListEntries[CurrentFep];
    if (entry.currentCut == 0 || entry.currentCut > entry.cutCount || entry.cuts == nullptr) return nullptr;
    if (cutIndex != nullptr) *cutIndex = entry.currentCut - 1;
    // currentCut counts from 1 because 0 stands for the Fep itself: number 3 is record 2.
    return &entry.cuts[entry.currentCut - 1];
}

}  // namespace

// Puts a record into its starting state without freeing what it held, so a record that owns an
// undo history must have it freed first. Each call takes a new Fep id, even when the record is
// used again.
void FepCutEntryInit(FepCutEntry* cut, int32_t entryIndex) {
    if (cut == nullptr) {
        return;
    }
    // Clearing comes first, since the lines below set the fields whose empty value is not zero.
    memset(static_cast<void*>(cut), 0, sizeof(FepCutEntry));
    cut->track = -1;
    cut->fepId = TakeNextFepId();
    cut->selStart = -1.0f;
    cut->selEnd = -1.0f;
    cut->viewScale = 4.0f;
    memcpy(cut->values, DefaultFepValueSlots, sizeof(cut->values));
    cut->undoWord = -1;
    cut->scriptFirstNote = -1;
    cut->recordedBarCount = -1;
    // The FepCuts of a built-in palette are sounds, not edited documents: they keep no history.
    if (!FepListIsBuiltInPalette(entryIndex, nullptr, false)) {
        // undo stays null for a palette's cuts and when calloc fails; the free in FepCutDelete
        // accepts null.
        cut->undo = static_cast<FepUndoHistory*>(calloc(1, sizeof(FepUndoHistory)));
    }
}

// Takes a track slot first, then grows the array, fills and names the record, and only then counts
// it, so a failure on the way leaves cutCount unchanged. The return value is the new track, and
// thus -1 for a trackless FepCut as well as for a failure; *cutIndex tells the two apart.
int32_t FepCutAdd(int32_t fep, const char16_t* name, int32_t activate, int32_t* cutIndex, int32_t trackless,
                  int32_t lock) {
    if (cutIndex != nullptr) *cutIndex = -1;
    const OptionalFepListLock listLock(lock != 0);
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0) return -1;
    FepListEntry& entry = FepListEntries[index];
    if (entry.cutCount >= kMaxFepCuts) return -1;
    int32_t track = -1;
    if (trackless == 0) {
        // A cut track copies its values from the Fep's track, so the Fep must be loaded unless the
        // cut is trackless.
        if (entry.track < 0 || static_cast<uint32_t>(entry.track) >= DLNumTracks) return -1;
        const uint32_t position = FirstFreeTrackSlot();
        if (position >= kMaxTracks) return -1;
        track = DLAddTrack(position, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackDeleteTempFiles, kAddTrackInPlace,
                           kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        if (track < 0) return -1;
        CopyFepTrackValues(DLTracks[entry.track], &DLTracks[track]);
    }
    const int32_t newIndex = entry.cutCount;
    if (!FepCutArrayResize(index, newIndex + 1)) {
        // The track made for the FepCut goes again, so that no ownerless cut track is left behind.
        if (track >= 0) DLRemoveTrack(static_cast<uint32_t>(track), static_cast<uint32_t>(track) + 1 == DLNumTracks);
        ShowMessage(0, kAllocationMessage, 0);
        return -1;
    }
    // This reference is taken after the resize because realloc may have moved the array.
    FepCutEntry& cut = entry.cuts[newIndex];
    FepCutEntryInit(&cut, index);
    if (trackless != 0) {
        cut.separationState = kFepCutTrackless;
    } else {
        cut.track = track;
    }
    FepCutAssignName(index, newIndex, name, trackless);
    // The count goes up before the activation below, which refuses a cut number above the count.
    // The name was given before this, with only the earlier records to compare against.
    ++entry.cutCount;
    if (activate != 0) FepShowCuts(index, newIndex + 1);
    // A FepCut made at a loop wrap comes from the mixer's thread, where no script can hear of it.
    if (IsMainTask()) AnnounceDocumentChange({DocumentChange::FepDocumentAdded, -1, index, newIndex});
    if (cutIndex != nullptr) *cutIndex = newIndex;
    return track;
}

// Builds candidate names directly in the record until NameIsFree accepts one, then copies the
// result to the cut's track. A trackless cut keeps its first candidate without a comparison, so
// such names may repeat.
void FepCutAssignName(int32_t fep, int32_t cutIndex, const char16_t* name, int32_t trackless) {
    const int32_t index = FepListResolveIndex(fep);
    // The bound is kMaxFepCuts and not cutCount, because FepCutAdd names the record before it is
    // counted. The caller must make sure that the array already holds cutIndex.
    if (index < 0 || cutIndex < 0 || cutIndex >= kMaxFepCuts) return;
    FepListEntry& entry = FepListEntries[index];
    if (entry.cuts == nullptr) return;
    FepCutEntry& cut = entry.cuts[cutIndex];
    const bool named = name != nullptr && name[0] != 0;
    if (!named) {
        for (int32_t n = 1; n <= kLastNameNumber; ++n) {
            fb_swprintf(cut.name, kFepCutNameCapacity, u"FepCut %d", n);
            // If earlier cuts are named "FepCut 1" and "FepCut 2", the third candidate, "FepCut
            // 3", stays.
            if (trackless != 0 || NameIsFree(entry, cutIndex, cut.name)) break;
        }
    } else {
        char16_t given[kFepCutNameCapacity];
        // The copy keeps the given text apart from cut.name, which each candidate overwrites.
        // Numbers are therefore added to the original: "Intro" is followed by "Intro 2" and "Intro
        // 3", not by "Intro 2 3".
        WideCopy(given, kFepCutNameCapacity, name);
        WideCopy(cut.name, kFepCutNameCapacity, given);
        for (int32_t n = 2; trackless == 0 && !NameIsFree(entry, cutIndex, cut.name) && n <= kLastNameNumber; ++n) {
            fb_swprintf(cut.name, kFepCutNameCapacity, u"%s %d", given, n);
        }
    }
    if (trackless == 0 && cut.track >= 0 && static_cast<uint32_t>(cut.track) < DLNumTracks) {
        WideCopy(DLTracks[cut.track].name, kTrackNameUnits, cut.name);
    }
}

// Lets go of everything that refers to the cut before its record is overwritten: current indexes,
// preview, note sets, track, references and undo history. The later records then move down by one,
// and the entry's current cut number is adjusted to match.
void FepCutDelete(int32_t fep, int32_t cutIndex, int32_t quiet) {
    FepCutServiceLockDocuments();
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0 || cutIndex < 0 || cutIndex >= FepListEntries[index].cutCount) {
        FepCutServiceUnlockDocuments();
        return;
    }
    FepListEntry& entry = FepListEntries[index];
    const bool builtInPalette = FepListIsBuiltInPalette(index, nullptr, false);
    if (builtInPalette && entry.cutCount == 1) {
        // A built-in palette without FepCuts has nothing to show: the whole entry goes.
        FepCutServiceUnlockDocuments();
        FepCutServiceRemoveFep(index, false);
        return;
    }
    FepCutEntry& cut = entry.cuts[cutIndex];
    const int32_t track = cut.track;
    // The cut is current only when the Fep, its cut number and the track all agree. This is worked
    // out now because the block below resets two of the values it compares.
    const bool wasCurrent = index == CurrentFep && entry.currentCut == cutIndex + 1 && track == DLCurrentTrack;
    if (wasCurrent) {
        DLCurrentTrack = -1;
        CurrentFep = -1;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
        PreviousFep = -1;
    }
    if (track >= 0 && FepCutServicePlayingTrack() == track) TrackCommandStopPreview();
    // Kept for the end of the function: once the later records move down, cut no longer refers to
    // the deleted FepCut.
    const uint16_t flags = cut.flags;
    if (track >= 0) {
        // An id of 0 means that no set is stored.
        if (cut.selectionSetId != 0) NoteSetRemove(cut.selectionSetId);
        if (cut.rangeSetId != 0) NoteSetRemove(cut.rangeSetId);
        cut.selectionSetId = 0;
        cut.rangeSetId = 0;
        DLDeleteTrack(static_cast<uint32_t>(track), false, 0, true);
        FepListInvalidateReferences(index, cutIndex, true);
        AnnounceDocumentChange({DocumentChange::FepCutHistoryDropped, track});
    } else {
        FepListInvalidateReferences(index, cutIndex, true);
    }
    // The history must be freed before the move below overwrites the only pointer to it here.
    std::free(cut.undo);
    const int32_t later = entry.cutCount - cutIndex - 1;
    if (later > 0) {
        // Source and target overlap, hence memmove. With five cuts and cutIndex 1, records 2 to 4
        // move to 1 to 3.
        std::memmove(static_cast<void*>(&entry.cuts[cutIndex]), &entry.cuts[cutIndex + 1],
                     sizeof(FepCutEntry) * static_cast<size_t>(later));
    }
    --entry.cutCount;
    // The count is already lowered, so the resize clears nothing; at zero it frees the array. If
    // shrinking fails, the larger array stays usable.
    FepCutArrayResize(index, entry.cutCount);
    if (wasCurrent) {
        // Cut number 0 shows the Fep itself, which also replaces the current indexes reset above.
        FepViewActivate(index, 0, quiet);
    } else if (cutIndex + 1 < entry.currentCut) {
        // Deleting record 1 while cut number 4 is shown gives 2 < 4, so the number becomes 3 and
        // still means the same cut.
        --entry.currentCut;
    }
    // A current cut number past the count would make FepActivate(entry, -1) refuse the entry.
    if (entry.currentCut > entry.cutCount) entry.currentCut = 0;
    // The entry is not marked as changed only when a cut made by a script is deleted quietly.
    if (!((flags & kFepCutMadeByScript) != 0 && quiet != 0)) FepListSetChanged(index, true, -1);
    FepCutServiceSaveFepList();
    if ((flags & kFepCutMadeByScript) == 0 && builtInPalette) {
        AnnounceDocumentChange({DocumentChange::PaletteDocumentsChanged});
    }
    FepCutServiceUnlockDocuments();
}

// Lifts one record out, shifts those between from and to by one place and puts it back at to.
// currentCut follows the cut it named, so the same document stays current whichever records move.
void FepCutMove(int32_t /*ignored*/, int32_t fep, int32_t to, int32_t from, int32_t reveal) {
    LockFepList();
    if (fep >= 0 && static_cast<uint32_t>(fep) < FepListCount && FepListEntries[fep].cutCount > 0) {
        FepListEntry& entry = FepListEntries[fep];
        const int32_t count = entry.cutCount;
        // With the Fep itself current this gives -1 again, which the range test below rejects.
        if (from == -1) from = entry.currentCut - 1;
        // Targets outside the list go to its nearest end: with four cuts, 99 becomes 3.
        to = std::max(0, std::min(count - 1, to));
        if (from >= 0 && from < count && to != from) {
            const FepCutEntry moved = entry.cuts[from];
            // Must be read before the loops, which change currentCut.
            const bool wasCurrent = entry.currentCut == from + 1;
            if (to > from) {
                for (int32_t i = from; i < to; ++i) {
                    entry.cuts[i] = entry.cuts[i + 1];
                    // The record at index i + 1 had number i + 2 and now has i + 1. Moving 0 to 2
                    // with cut number 2 current changes the number to 1 in the first pass, and no
                    // later pass matches it.
                    if (entry.currentCut == i + 2) entry.currentCut = static_cast<uint8_t>(i + 1);
                }
            } else {
                for (int32_t i = from; i > to; --i) {
                    entry.cuts[i] = entry.cuts[i - 1];
                    // The mirror case: the record at index i - 1 had number i and now has i + 1.
                    // Moving 3 to 1 with number 2 current gives 3.
                    if (entry.currentCut == i) entry.currentCut = static_cast<uint8_t>(i + 1);
                }
            }
            entry.cuts[to] = moved;
            if (wasCurrent) entry.currentCut = static_cast<uint8_t>(to + 1);
            if (reveal != 0) FepMarkModified(fep, to + 1);
        }
    }
    ReleaseMutex(&FepListMutex);
    RequestPanelRefresh();
}

// Returns the index of the first match, ignoring case, or -1. It counts from 0, so add 1 for a cut
// number. A negative fep is refused here and does not stand for the current one.
int32_t FepCutFindByName(int32_t fep, const char16_t* name) {
    if (fep < 0 || static_cast<uint32_t>(fep) >= FepListCount || name == nullptr || name[0] == 0) return -1;
    const FepListEntry& entry = FepListEntries[fep];
    for (int32_t k = 0; k < entry.cutCount; ++k) {
        if (_wcsicoll(entry.cuts[k].name, name) == 0) return k;
    }
    return -1;
}

// Adds a cut to the current Fep and copies the selected part into it, moved so that the first bar
// of the selection starts at 0. The new cut is not activated, because the selection and bar lines
// are still read from the current track. Returns the new track, or -1 when no cut could be added.
int32_t FepCutFromSelection() {
    const int32_t fep = CurrentFep;
    const int32_t source = DLCurrentTrack;
    int32_t cutIndex = -1;
    const int32_t track = FepCutAdd(fep, nullptr, 0, &cutIndex, 0, 1);
    if (track < 0) return -1;
    const NoteSet* selection = NoteSelectionSet;
    // A selection without notes still counts when it covers a stretch of time.
    const bool empty = selection == nullptr || (selection->count == 0 && !(selection->end > selection->start));
    if (empty || source < 0) {
        DLSetBarCount(static_cast<uint32_t>(track), 1, 0.0f);
    } else {
        float editStart = -1.0f;
        float editEnd = -1.0f;
        NoteEditRange(&editStart, &editEnd, false, nullptr);
        float spanStart = 0.0f;
        float spanEnd = 0.0f;
        int32_t firstBar = 0;
        int32_t barCount = 0;
        SelectionBarSpan(&spanStart, &spanEnd, &firstBar, &barCount, false, nullptr);
        // A negative bar index would become a huge one in the unsigned cast below.
        firstBar = std::max(0, firstBar);
        DLTracks[track].startTime = 0.0f;
        for (int32_t i = 0; i < barCount; ++i) {
            // With spanStart 8, a bar line at 10 in the source lands at 2 in the new track.
            const float line = DLBarLineTime(static_cast<uint32_t>(firstBar + i), source) - spanStart;
            if (DLSetBarLine(static_cast<uint32_t>(i), track, line) == 0) break;
        }
        const uint32_t fepId = FepListEntries[fep].cuts[cutIndex].fepId;
        ScriptShiftBarIndices(fepId, 0, static_cast<int32_t>(DLTracks[track].barCount));
        // The copies keep their distance from the first bar line: editStart 9 and spanStart 8 give
        // an offset of 1.
        const float offset = std::max(0.0f, editStart) - spanStart;
        EditLockGuard lock;
        const uint32_t copies = selection->count > 0 ? NoteSetCopyTo(selection->id, track, false, true, true, offset)
                                                     : TimeRangeCopyTo(selection->id, track, true, offset);
        // Both copy calls answer with a note set id, which nothing after this line needs. The two
        // excluded values mean that there is no set to remove.
        if (copies != kNoteSetNoId && copies != 0) NoteSetRemove(copies);
    }
    // The extent depends on the track's contents, so it is computed after the copying.
    DLTrackRecomputeExtent(track);
    DLTrackResetLayerRenderState(track);
    FepListEntries[fep].flags |= kFepShowCuts;
    FepListSetChanged(fep, true, cutIndex);
    AnnounceDocumentChange(
        {DocumentChange::FepCutFlyIn, -1, static_cast<int32_t>(FepListEntries[fep].cuts[cutIndex].fepId)});
    RequestPanelRefresh();
    return track;
}

int32_t CurrentFepCutTrack() {
    const FepCutEntry* cut = CurrentCut(nullptr);
    if (cut == nullptr || cut->track < 0 || static_cast<uint32_t>(cut->track) >= DLNumTracks) return -1;
    return cut->track;
}

// 0 means either no tags or no current FepCut.
uint32_t CurrentFepCutTags() {
    const FepCutEntry* cut = CurrentCut(nullptr);
    return cut != nullptr ? cut->tags : 0;
}

void CurrentFepCutSetTags(uint32_t mask, bool replace) {
    int32_t cutIndex = -1;
    FepCutEntry* cut = CurrentCut(&cutIndex);
    if (cut == nullptr) return;
    // With tags 5 and mask 2, replacing gives 2 and adding gives 7.
    cut->tags = replace ? mask : (cut->tags | mask);
    FepListSetChanged(CurrentFep, true, cutIndex);
}

void CurrentFepCutToggleTags(uint32_t mask) {
    int32_t cutIndex = -1;
    FepCutEntry* cut = CurrentCut(&cutIndex);
    if (cut == nullptr) return;
    // Each bit of the mask flips on its own: tags 5 with mask 6 become 3.
    cut->tags ^= mask;
    FepListSetChanged(CurrentFep, true, cutIndex);
}

void FepShowCuts(int32_t fep, int32_t cutNumber) {
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0) return;
    FepListEntries[index].flags |= kFepShowCuts;
    // A negative cutNumber opens the list and leaves the current document alone, while 0 activates
    // the Fep itself.
    if (cutNumber >= 0) FepViewActivate(index, cutNumber, 0);
}

void FepHideCuts(int32_t fep) {
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0) return;
    FepListEntries[index].flags &= static_cast<uint16_t>(~kFepShowCuts);
}

// A cut whose name is wrapped in square brackets is kept out of the list. The length test makes
// sure that two separate characters are compared, so a lone "[" is still listed.
bool FepCutIsListed(int32_t fep, int32_t cutIndex) {
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0 || cutIndex < 0 || cutIndex >= FepListEntries[index].cutCount) return false;
    const char16_t* name = FepListEntries[index].cuts[cutIndex].name;
    const size_t length = WideLength(name);
    return !(length >= 2 && name[0] == u'[' && name[length - 1] == u']');
}

// Returns the cut's name, followed by its tag texts in brackets when it has any, as in "Intro
// [A,B]". The answer sits in one shared buffer and lasts only until the next call, so callers that
// keep it must copy it.
const char16_t* FepCutTaggedName(const FepCutEntry* cut) {
    taggedName[0] = 0;
    if (cut == nullptr) return taggedName;
    if (cut->tags == 0) {
        WideCopy(taggedName, kTaggedNameCapacity, cut->name);
        return taggedName;
    }
    fb_swprintf(taggedName, kTaggedNameCapacity, u"%s [", cut->name);
    size_t length = WideLength(taggedName);
    bool first = true;
    for (uint32_t k = 0; k < 32; ++k) {
        if ((cut->tags & (1u << k)) == 0) continue;
        const char16_t* text = FepCutServiceTagText(k);
        if (text == nullptr) text = u"";
        // Each tag after the first also needs room for its comma.
        const size_t added = WideLength(text) + (first ? 0 : 1);
        // The test comes before any writing, so a tag is added whole or not at all; the first that
        // does not fit also ends the list.
        if (length + added > kTaggedNameLimit) break;
        if (!first) taggedName[length++] = u',';
        WideCopy(taggedName + length, kTaggedNameCapacity - length, text);
        length += WideLength(text);
        first = false;
    }
    taggedName[length++] = u']';
    taggedName[length] = 0;
    return taggedName;
}

// Asks until the answer is valid or the user cancels, and changes nothing before that. The new
// name then goes to both the record and its track, which FepCutAssignName also keeps equal.
bool FepCutRenameInteractive(int32_t fep, int32_t cutIndex) {
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0) return false;
    FepListEntry& entry = FepListEntries[index];
    if (cutIndex == -1) cutIndex = entry.currentCut - 1;
    if (cutIndex < 0 || cutIndex >= entry.cutCount) return false;
    // Twice the name capacity, so that an answer that is too long reaches the length test and is
    // refused instead of being cut short unnoticed.
    char16_t text[kFepCutNameCapacity * 2];
    WideCopy(text, kFepCutNameCapacity * 2, entry.cuts[cutIndex].name);
    for (;;) {
        if (!FepCutServicePromptForText(u"Enter Name:", text, kFepCutNameCapacity * 2)) return false;
        const size_t length = WideLength(text);
        if (length >= 1 && length < static_cast<size_t>(kFepCutNameCapacity) && !NameHasInvalidChars(text)) break;
        ShowMessage(0,
                    u"Please enter a name between 1 and 127 characters long which does not include the following "
                    u"characters: <>:/\\|?*#[]",
                    0);
    }
    FepCutEntry& cut = entry.cuts[cutIndex];
    WideCopy(cut.name, kFepCutNameCapacity, text);
    if (cut.track >= 0 && static_cast<uint32_t>(cut.track) < DLNumTracks) {
        WideCopy(DLTracks[cut.track].name, kTrackNameUnits, text);
    }
    DLKeepFepple(index, cutIndex);
    FepListSetChanged(index, true, cutIndex);
    FepCutServiceSaveFepList();
    if (FepListEntryIsPalette(index)) AnnounceDocumentChange({DocumentChange::PaletteDocumentsChanged});
    return true;
}
