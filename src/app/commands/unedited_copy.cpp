// Untouched copies and revert (see unedited_copy.h). Main thread.
#include "app/commands/unedited_copy.h"

#include <cstdlib>

#include "scripting/host/yes_no_question.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cuts.h"
#include "app/activation/fep_activation.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_visibility.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/selection.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/file_operations.h"
#include "platform/key_state.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "scripting/events/builtin_script_calls.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "document/feps/fep_list_marks.h"
#include "storage/project_open.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"
#include "storage/undo_store.h"
#include "storage/untouched_copy.h"

namespace {

// Units of the question's text.
constexpr uint32_t kQuestionUnits = 384;

// The identity number of a body that has none.
constexpr uint32_t kNoIdentity = 0xFFFFFFFF;

// Note flags that belong to the note's place in this document (selection, groups, undo logging,
// drawing) rather than to its content: a reverted note keeps its own.
constexpr uint32_t kPlaceFlags = kNoteOpensGroup | kNoteUndoLogged | kNoteUndoMark | kNoteHidden | kNoteSelectedMark |
                                 kNoteInOpenGroup | kNoteRenderHook;

// The first note of the track whose body carries the identity number; null when none.
const DLNote* FindByIdentity(int32_t track, uint32_t identity) {
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t j = 0; j < list.count; ++j) {
        const DLNoteData* body = list.notes[j].part.body;
        if (body != nullptr && body->originId == identity) return &list.notes[j];
    }
    return nullptr;
}

// A range [from, to) moved to start at start, keeping its length.
void MoveRange(float* from, float* to, float start) {
    *to = start + (*to - *from);
    *from = start;
}

// Puts the untouched version of note index of the track back from the workspace track. False (the note
// unchanged) when the note has no identity number, the workspace has no note of it or memory fails.
// Caller holds the edit lock.
bool RevertNote(int32_t track, uint32_t index, int32_t workspace) {
    DLNote& note = DLTracks[track].noteLists[0].notes[index];
    DLNoteData* body = note.part.body;
    if (body == nullptr || body->originId == kNoIdentity) return false;
    const DLNote* source = FindByIdentity(workspace, body->originId);
    if (source == nullptr || source->part.body == nullptr) return false;
    // The new body is made first, so a failed copy leaves the note as it was.
    DLNoteData* copy = nullptr;
    if (NoteDataCopy(source->part.body, &copy, false, false, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0 ||
        copy == nullptr) {
        return false;
    }
    copy->id = body->id;
    const uint16_t layerId = copy->layerBlock[0].layerId;
    if (DLFindLayerRecord(layerId, workspace) != nullptr) {
        RangeEditAddCopiedLayer(layerId, track, workspace, false, false);
    } else {
        copy->layerBlock[0].layerId = 0;
    }

    if (note.groupId != 0) NoteGroupRemoveNote(index, track, 0);
    const float start = note.start;
    const float length = note.end - note.start;
    DLFreeNoteData(&note, -1);
    // The workspace's record lends its content only: its notation lists, script attributes, group and
    // undo carry belong to the workspace note and go with the workspace.
    DLNote reverted = note;
    reverted.sourceStart = source->sourceStart;
    reverted.sourceEnd = source->sourceEnd;
    reverted.placementStart = source->placementStart;
    reverted.placementEnd = source->placementEnd;
    reverted.sortedStart = source->sortedStart;
    reverted.sortedEnd = source->sortedEnd;
    MoveRange(&reverted.sourceStart, &reverted.sourceEnd, start);
    MoveRange(&reverted.placementStart, &reverted.placementEnd, start);
    MoveRange(&reverted.sortedStart, &reverted.sortedEnd, start);
    reverted.start = start;
    reverted.end = start + length;
    reverted.part = source->part;
    reverted.part.body = copy;
    reverted.partCount = source->partCount;
    for (uint32_t k = 0; k < 3; ++k) reverted.levels[k] = source->levels[k];
    reverted.levelFlags = source->levelFlags;
    reverted.flags = (source->flags & ~kPlaceFlags) | (note.flags & kPlaceFlags & ~kNoteRenderHook);
    note = reverted;
    return true;
}

// Widens the selection's range (unset when its start is negative) to cover the note.
void CoverNote(NoteSet* selection, const DLNote& note) {
    if (selection->start < 0.0f || note.start < selection->start) selection->start = note.start;
    if (selection->end < 0.0f || note.end > selection->end) selection->end = note.end;
}

}  // namespace

void RevertToUnedited() {
    if (!CurrentFepHasUneditedCopy()) return;
    char16_t question[kQuestionUnits] = {};
    LoadAppString("MGS_QDundoall", question, kQuestionUnits);
    if (AskYesNo(question) != kAnswerYes) return;

    const int32_t fep = CurrentFep;
    TrackCommandStopPreview();
    if (!ReplaceWithUntouchedCopy(FepListEntries[fep])) return;

    FepListSetChanged(fep, false, -1);
    FepListRemoveFep(fep, kRemoveFepThroughUnload, kRemoveFepKeepJobs, kRemoveFepKeepEntry, kRemoveFepKeepFiles);
    FepListEntry& entry = FepListEntries[fep];
    if (entry.undo == nullptr) {
        entry.undo = static_cast<FepUndoHistory*>(calloc(1, sizeof(FepUndoHistory)));
    }
    entry.fepId = TakeNextFepId();
    entry.selStart = -1.0f;
    entry.selEnd = -1.0f;
    entry.scriptMark = -1;
    FepActivate(fep, 0, 0);
}

void RevertSelectionToUnedited() {
    NoteSet* selection = NoteSelectionSet;
    const bool noNotes = selection == nullptr || selection->count == 0;
    const bool wholeRange = selection == nullptr || (selection->start == 0.0f && selection->end == kWholeRangeEnd);
    if (noNotes && wholeRange) {
        RevertToUnedited();
        return;
    }
    if (!CurrentFepHasUneditedCopy()) return;
    const int32_t track = DLCurrentTrack;
    if (track < 0 || track >= static_cast<int32_t>(DLNumTracks)) return;

    // A range-only selection reverts the notes of its range and stays a range.
    const float rangeStart = selection->start;
    const float rangeEnd = selection->end;
    NoteSet* notes = selection;
    uint32_t collected = kNoteSetNoId;
    if (noNotes) {
        if (!(rangeStart < rangeEnd)) return;
        collected = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false,
                                              false, nullptr, 0, rangeStart, rangeEnd);
        notes = NoteSetFind(collected);
        if (notes == nullptr || notes->count == 0) {
            if (collected != kNoteSetNoId) NoteSetRemove(collected);
            return;
        }
    }

    UndoChangeSet changes = {};
    UndoChangeSetFromSelection(&changes, false, notes, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    UndoChangeSetFree(&changes);

    const int32_t fep = CurrentFep;
    int32_t cutIndex = -1;
    const int32_t workspace = FepCutAdd(fep, u"<Reset Selection Workspace>", 0, &cutIndex, 0, 1);
    if (workspace < 0 || cutIndex < 0) {
        if (collected != kNoteSetNoId) NoteSetRemove(collected);
        return;
    }
    // Read with the stored ids kept and the document title left as it is. A failed read leaves the
    // workspace without notes: no note finds its match.
    DLOpenProject(FepListEntries[fep].uneditedPath, -1, false, true, false, 0, 0, false, -1, workspace, 1, 0, 0, 0);

    EditLock();
    TrackCommandBeginProgress(u"Resetting Selection");
    selection->start = -1.0f;
    selection->end = -1.0f;
    const uint32_t count = notes->count;
    for (uint32_t i = 0; i < count; ++i) {
        TrackCommandSetProgress(static_cast<int32_t>(uint64_t{i} * 100 / count));
        if (IsUserCancelKeyDown() != 0) break;
        const uint32_t index = notes->indexes[i];
        if (index >= DLTracks[track].noteLists[0].count) continue;
        if (RevertNote(track, index, workspace)) CoverNote(selection, DLTracks[track].noteLists[0].notes[index]);
    }
    TrackCommandEndProgress();
    EditUnlock();
    if (collected != kNoteSetNoId) NoteSetRemove(collected);
    DLSortNotes(0, track, 0, 0, 0, true);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    FepListSetChanged(fep, true, -1);
    FepCutDelete(fep, cutIndex, 1);
    HarmonicEditorRefresh();
    if (noNotes) {
        selection->start = rangeStart;
        selection->end = rangeEnd;
    }
}
