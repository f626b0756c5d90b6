// Storing an undo step (see undo_step_store.h). Main thread.
#include "storage/undo_step_store.h"

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/debug_log_status.h"
#include "platform/file_operations.h"
#include "platform/message_text.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "storage/project_save.h"
#include "storage/undo_change_set.h"
#include "storage/undo_disk_rules.h"
#include "storage/undo_step_files.h"
#include "storage/undo_store.h"
#include "storage/undo_view_slot.h"

namespace {

// Change sets this large post a status text while they are written.
constexpr size_t kStatusSetSize = 16;

// Restores NotesChanging and releases the edit mutex on every way out.
class StoreSession {
public:
    StoreSession() : previous_(NotesChanging) {
        NotesChanging = true;
        WaitForMutex(&EditMutex, kWaitForever);
    }
    ~StoreSession() {
        ReleaseMutex(&EditMutex);
        NotesChanging = previous_;
    }
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

private:
    bool previous_;
};

// Arms every note of the track for later logging with its index at step time.
void ArmNotes(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        note.flags = (note.flags & ~kNoteUndoLogged) | kNoteUndoMark;
        note.undoKey = i;
    }
}

// Writes the step's note files: the highest id, then each pair of the set. Without logLater they are
// ended and closed; with it they stay open in the owner's handles. A failure leaves the snapshot as the
// whole step: the changed notes then keep their changed data on undo.
void WriteNoteFiles(const char16_t* snapshotPath, int32_t track, const UndoChangeSet* set, const UndoOwner& owner,
                    bool logLater) {
    // A step still open from an earlier logged run is finished first, so its files end properly.
    UndoEndNoteFiles(owner.noteFiles);
    FILE* files[2] = {nullptr, nullptr};
    if (!UndoOpenNoteFiles(snapshotPath, UndoHighestNoteDataId(track), files)) return;
    if (set != nullptr) {
        for (const UndoChangeEntry& entry : set->entries) {
            const int32_t noteTrack = TrackOfFepId(entry.fepId, false);
            DLTrack* record = DLTrackRecord(noteTrack);
            if (noteTrack < 0 || record == nullptr || entry.noteIndex >= record->noteLists[0].count) continue;
            UndoWriteNoteRecord(files, entry.fepId, &record->noteLists[0].notes[entry.noteIndex], entry.noteIndex);
        }
    }
    if (!logLater) {
        UndoEndNoteFiles(files);
        return;
    }
    owner.noteFiles[0] = files[0];
    owner.noteFiles[1] = files[1];
}

}  // namespace

uint32_t UndoStoreStep(UndoChangeSet* set, bool isRedo, int32_t track, bool logLater, uint32_t flags) {
    const int32_t t = DLResolveTrack(track);
    const uint32_t fepId = t < 0 ? kNoFepId : FepIdOfTrack(t);
    UndoOwner owner{};
    if (t < 0 || fepId == kNoFepId || !UndoOwnerOfFep(fepId, &owner) || owner.history == nullptr) {
        UndoChangeSetFree(set);
        return 0;
    }
    FepUndoHistory* history = owner.history;
    if ((flags & 1) == 0 && set != nullptr && !set->entries.empty()) {
        for (const UndoChangeEntry& entry : set->entries) {
            AnnounceDocumentChange({DocumentChange::NoteBodyReplaced, -1, static_cast<int32_t>(entry.fepId),
                                    static_cast<int32_t>(entry.noteIndex)});
        }
    }
    history->UndoChangedFlag = 0;
    if (history->count == 0) {
        history->oldest = 0;
        history->position = 0;
    }
    if (!UndoMakeRoom(fepId, t, history, GetFreeDiskSpace(nullptr), UndoSizeEstimate(fepId), isRedo)) {
        UndoChangeSetFree(set);
        return 0;
    }

    StoreSession session;
    FepStoreViewState(flags);
    const int32_t position = history->position;
    UndoFillSlot(&history->slots[position], t, owner);
    const bool largeSet = set != nullptr && set->entries.size() >= kStatusSetSize;
    if (largeSet) {
        char16_t text[256];
        LoadString(0, "MGS_DLstoringundo", text, 256);
        DebugLogStatus(0, 2, text);
    }

    char16_t path[kUndoPathUnits];
    UndoStepPath(fepId, position, !isRedo, u"", path);
    // A step whose snapshot is not on disk could never be restored, so it is not counted.
    if (DLSaveProject(path, owner.entry, true, true, true, t, false, 0) != 1) {
        if (largeSet) DebugLogStatus(0, 2, u"");
        UndoChangeSetFree(set);
        return 0;
    }
    if (logLater) ArmNotes(t);
    WriteNoteFiles(path, t, set, owner, logLater);
    if (largeSet) DebugLogStatus(0, 2, u"");

    history->position = UndoRingNext(position);
    if (history->position == history->oldest) history->oldest = UndoRingNext(history->oldest);
    const int32_t span = UndoRingDistance(history->oldest, history->position);
    history->count = isRedo ? (history->count > span ? history->count : span) : span;
    UndoChangeSetFree(set);
    return 1;
}
