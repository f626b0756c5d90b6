// Restoring an undo or redo step (see undo_restore.h). Main thread.
#include "editor/undo_restore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sets_remap.h"
#include "document/notes/undo_note_map.h"
#include "document/panel_refresh.h"
#include "document/script_index_notices.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_table.h"
#include "editor/editor_state_routines.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/view_after_restore.h"
#include "editor/view/view_scroll_state.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/editor_setting_values.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/wide_string.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_list.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_paths.h"
#include "document/notes/note_data_record.h"
#include "storage/project_open.h"
#include "storage/undo_step_files.h"
#include "storage/undo_note_data_apply.h"
#include "storage/undo_store.h"
#include "storage/undo_view_slot.h"

namespace {

// Relink leaves a restored note that carries this key without note data and does not look the key
// up.
constexpr uint32_t kNoStoredId = 0xFFFFFFFF;
// Bars whose times differ by less than this count as the same bar.
constexpr float kBarTolerance = 0.0001f;
// The recognition value and weight a stored layer id starts from (as a project file gives them).
constexpr uint16_t kRecognitionStartValue = 5;

// What the track held before the snapshot was read.
struct TrackBefore {
    // Runs parallel to map: index k names the same old note in both. Relink hands each pointer on
    // to a restored note or deletes it and puts null here.
    std::vector<DLNoteData*> bodies;       // each old note's data, by old index
    std::vector<NoteValue*> notation;  // the old notes' notation lists, freed once replaced
    std::vector<UndoNoteMapEntry> map;
    std::vector<float> barTimes;
    uint32_t barCount = 0;
    float startTime = 0.0f;
};

// Takes pointers and numbers only, no copies of the note data, so it has to run before the open
// replaces the list. A note without data still gets an entry, with a null body and kUndoNoteNoData
// as its id, so that old indexes stay aligned.
void Remember(const DLTrack& record, TrackBefore* before) {
    const DLNoteList& list = record.noteLists[0];
    const uint32_t n = list.count;
    before->bodies.resize(n);
    before->map.resize(n);
    // A note has at most two notation lists, so this one reservation covers the worst case.
    before->notation.reserve(static_cast<size_t>(n) * 2);
    for (uint32_t i = 0; i < n; ++i) {
        const DLNote& note = list.notes[i];
        DLNoteData* body = note.partCount > 0 ? note.part.body : nullptr;
        before->bodies[i] = body;
        before->map[i] = UndoNoteMapEntry{i, body == nullptr ? kUndoNoteNoData : body->id, 0};
        if (note.notationA != nullptr) before->notation.push_back(note.notationA);
        if (note.notationB != nullptr) before->notation.push_back(note.notationB);
    }
    before->barCount = record.barCount;
    before->startTime = record.startTime;
    // Without tables barTimes stays empty although barCount is kept; ReportBars then reads a time
    // of 0 for each missing entry.
    if (record.tables != nullptr) {
        before->barTimes.assign(record.tables->barLineTimes, record.tables->barLineTimes + record.barCount);
    }
}

// Whether the track still holds exactly what was remembered (an open that failed before reading).
bool Untouched(const DLTrack& record, const TrackBefore& before) {
    // Compares the note count and the identity of each body pointer, not the contents. A track
    // that had no notes and still has none counts as untouched.
    const DLNoteList& list = record.noteLists[0];
    if (list.count != before.bodies.size()) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if ((note.partCount > 0 ? note.part.body : nullptr) != before.bodies[i]) return false;
    }
    return true;
}

// Gives each restored note the remembered note data of its stored id. The old index after the last
// match is tried first, so an unchanged order links in linear time; otherwise the id is looked up.
void Relink(DLTrack& record, TrackBefore& before) {
    // Example: old ids 10, 11, 12 and restored ids 10, 12. The first note matches at next = 0; the
    // second finds 11 at next = 1, so the id index is built and gives old index 2. Old note 1
    // stays unclaimed: its body is deleted and its map entry becomes kNoteIndexGone.
    const uint32_t n = static_cast<uint32_t>(before.bodies.size());
    // One old body may go to one restored note only; two notes pointing at the same body would
    // both own it.
    std::vector<uint8_t> taken(n, 0);
    std::unordered_map<uint32_t, uint32_t> firstOfId;
    bool indexed = false;
    uint32_t next = 0;
    DLNoteList& list = record.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        // The snapshot's id travels in undoKey just until here. Key and body are cleared before
        // any of the early exits below, so a note without a match ends with a null body.
        const uint32_t id = note.undoKey;
        note.undoKey = 0;
        note.part.body = nullptr;
        if (id == kNoStoredId) continue;
        uint32_t match = n;
        if (next < n && taken[next] == 0 && before.map[next].dataId == id) match = next;
        if (match == n) {
            if (!indexed) {
                // Walking down lets the lowest index win when an id occurs twice: for ids 7, 9, 7
                // the entry for 7 ends as 0.
                for (uint32_t k = n; k-- > 0;) {
                    if (before.map[k].dataId != kUndoNoteNoData) firstOfId[before.map[k].dataId] = k;
                }
                indexed = true;
            }
            const auto found = firstOfId.find(id);
            if (found != firstOfId.end()) {
                match = found->second;
                // Two old notes that shared an id: the next one still free, searched in order.
                for (uint32_t k = match; taken[match] != 0 && k < n; ++k) {
                    if (taken[k] == 0 && before.map[k].dataId == id) match = k;
                }
                // Every old note of this id is already linked, so this one counts as not found.
                if (taken[match] != 0) match = n;
            }
        }
        if (match == n) continue;
        note.part.body = before.bodies[match];
        taken[match] = 1;
        before.map[match].newIndex = i;
        // After a jump the guess continues behind the match, so a block of notes that moved
        // together needs one lookup and then links in sequence.
        next = match + 1;
    }
    // Whatever no restored note claimed is released here. The null keeps a stale pointer out of
    // bodies, and the gone mark reaches the note sets through the remap table in
    // DLRestoreUndoStep.
    for (uint32_t k = 0; k < n; ++k) {
        if (taken[k] != 0) continue;
        UndoDeleteNoteBody(before.bodies[k]);
        before.bodies[k] = nullptr;
        before.map[k].newIndex = kNoteIndexGone;
    }
}

// Step 8 of a restore: each body takes the note's carried effect list and layer id, and recognition
// starts again from that layer.
void AttachCarriedValues(DLTrack& record) {
    DLNoteList& list = record.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        DLNoteData* body = note.part.body;
        if (body == nullptr) {
            // With no body to take it, the carried effect list is freed here. The note stores no
            // capacity of its own, so its count stands in for one.
            uint16_t capacity = note.undoEffectCount;
            EffectListFree(&note.undoEffects, nullptr, &note.undoEffectCount, &capacity);
            continue;
        }
        // The body's previous list has to go before its pointer is overwritten. The carried list
        // then moves over without a copy, and clearing the note's pointer leaves the body as its
        // one owner.
        EffectListFree(&body->effects, nullptr, &body->effectCount, &body->effectCapacity);
        body->effects = note.undoEffects;
        body->effectCount = note.undoEffects == nullptr ? 0 : note.undoEffectCount;
        body->effectCapacity = body->effectCount;
        note.undoEffects = nullptr;
        note.undoEffectCount = 0;
        const float weight = 1.0f;
        uint32_t weightBits = 0;
        // Copies the bit pattern of 1.0f into the integer field; a plain assignment would store
        // the number 1 instead.
        std::memcpy(&weightBits, &weight, sizeof(weightBits));
        body->layerBlock[0] = NoteLayerEntry{note.undoLayerId, kRecognitionStartValue, weightBits};
        // The remaining entries are overwritten too, so that no layer candidate from before the
        // restore is left beside the stored one.
        for (uint32_t e = 1; e < kNoteLayerEntryCount; ++e) body->layerBlock[e] = NoteLayerEntry{65535, 0, 0};
    }
}

// Tells the scripting side which bars changed: the first bar (from 0) that differs went, with all
// after it, and the new ones came in.
void ReportBars(uint32_t fepId, const DLTrack& record, const TrackBefore& before) {
    const uint32_t newCount = record.barCount;
    uint32_t first = 0;
    // The first bar begins at the track's start time, which is not among the bar lines, so a moved
    // start changes bar 0 even when every line is equal.
    if (std::fabs(record.startTime - before.startTime) >= kBarTolerance) {
        first = 0;
    } else {
        const uint32_t common = std::min(newCount, before.barCount);
        // If all common bars agree, only the tail is reported: going from 4 bars to 6 removes
        // nothing and inserts two at index 4. With equal counts neither call is made.
        first = common;
        for (uint32_t k = 0; k < common; ++k) {
            const float now = record.tables == nullptr ? 0.0f : record.tables->barLineTimes[k];
            const float then = k < before.barTimes.size() ? before.barTimes[k] : 0.0f;
            if (std::fabs(now - then) >= kBarTolerance) {
                first = k;
                break;
            }
        }
    }
    if (first < before.barCount) {
        ScriptShiftBarIndices(fepId, first, -static_cast<int32_t>(before.barCount - first));
    }
    if (newCount > first) ScriptShiftBarIndices(fepId, first, static_cast<int32_t>(newCount - first));
}

// The last part of a restore, after the edit lock is released.
void RefreshAfterRestore(int32_t track) {
    SmoothScrollCancel();
    if (NoteSelectionSet != nullptr && NoteSelectionSet->count == 1) ReloadNoteWaveformEditor();
    DLTrackSetModified(track, 1);
    RequestPanelRefresh();
}

}  // namespace

// The order matters: remember the old notes, open the snapshot over them, re-link their data by
// id, apply the step's data file, attach the carried values, then report the index changes and
// bring back the view. It reads history->position but does not set it; UndoCommand and RedoCommand
// move the position before the call and move it back when the result is false.
bool DLRestoreUndoStep(bool isUndo, bool keepView) {
    const int32_t track = DLResolveTrack(-1);
    const uint32_t fepId = track < 0 ? kNoFepId : FepIdOfTrack(track);
    UndoOwner owner{};
    if (track < 0 || fepId == kNoFepId || !UndoOwnerOfFep(fepId, &owner) || owner.history == nullptr) return false;
    FepUndoHistory* history = owner.history;
    const int32_t position = history->position;

    // Read before playback is stopped below, because UndoApplySlot needs to know the state from
    // before the restore.
    const bool wasPlaying = DLPlayingTrackIndex() >= 0;
    DLStopPreviewPlayback(true, false);
    LockDocuments(kWaitForever);
    ResetEditorTransientState(false);
    // The earlier value is kept and put back on both ways out, so a caller that had already set
    // the flag finds it still set.
    const bool notesWereChanging = NotesChanging;
    NotesChanging = true;
    EditLock();

    DLTrack& record = DLTracks[track];
    TrackBefore before;
    Remember(record, &before);

    char16_t path[kUndoPathUnits];
    UndoStepPath(fepId, position, isUndo, u"", path);
    const int32_t opened = DLOpenProject(path, owner.entry, true, true, true, 0, 0, false, -1, track, 0, 0, 0, 1);
    // Only a failure that left the track as it was can be abandoned. Once the notes have been
    // replaced the old state is gone, so the rest of the restore runs on whatever was read.
    if (opened < 0 && Untouched(record, before)) {
        EditUnlock();
        NotesChanging = notesWereChanging;
        UnlockDocuments();
        return false;
    }
    // The notes were read anew, each with notation lists of its own.
    for (NoteValue* list : before.notation) DLNotationListFree(list);

    const FepUndoSlot& slot = history->slots[position];
    const DLTrack* slotTrack = slot.wasCurrentTrack != 0 ? DLTrackRecord(slot.currentTrack) : nullptr;
    // The default instrument follows the name of the track recorded in the slot, except when that
    // track has flag 0x80 or the slot recorded no current track.
    if (slotTrack != nullptr && (slotTrack->flags & 0x80) == 0) {
        WideCopy(DLSettings.defaultInstrument, kDefaultInstrumentUnits, slotTrack->name);
    }

    // Has to come before the data file is applied, since that step is handed the map whose new
    // indexes are filled in here.
    Relink(record, before);
    char16_t dataPath[kUndoPathUnits];
    UndoStepPath(fepId, position, isUndo, u"D", dataPath);
    FILE* dataFile = OpenFile(dataPath, kFileModeRead, false, kUndoNoteFileBufferBytes);
    // A step without a note-data file is no failure: the notes then go on with their re-linked
    // data.
    if (dataFile != nullptr) {
        UndoApplyNoteDataFile(dataFile, track, before.map.data(), static_cast<uint32_t>(before.map.size()));
        CloseFile(dataFile);
    }
    // Waits until the data file has been applied, because a note that still has no body at this
    // point loses its carried effect list.
    AttachCarriedValues(record);

    const uint32_t n = static_cast<uint32_t>(before.map.size());
    DocumentChangeRecord restored{DocumentChange::FepNotesRestored, track, static_cast<int32_t>(fepId)};
    restored.count = static_cast<int32_t>(n);
    // Points into before.map, whose storage ends with this function.
    restored.restoredNotes = before.map.data();
    AnnounceDocumentChange(restored);
    ReportBars(fepId, record, before);
    // The table is indexed by old note index and holds the new one: if the middle one of three
    // notes went, it reads 0, kNoteIndexGone, 1.
    std::vector<uint32_t> oldToNew(n);
    for (uint32_t k = 0; k < n; ++k) oldToNew[k] = before.map[k].newIndex;
    NoteSetsRemapIndices(oldToNew.data(), n, fepId);
    UndoApplySlot(&slot, track, owner, keepView, wasPlaying);

    FepStoreDurationAndTempo();
    NoteGroupsMarkChanged(track);
    history->UndoChangedFlag = 0;
    DLUpdateLayerSoloState();
    SetViewStateWord(PlaybackModeSetting, 0);
    ResetScaleMode(kScaleModeDefault, 0);
    // The edit lock ends before the refresh, while the documents lock is held until the refresh is
    // done.
    EditUnlock();
    NotesChanging = notesWereChanging;
    RefreshAfterRestore(track);
    UnlockDocuments();

    ReloadBackgroundTexture();
    ChordTrackDirty = true;
    const char16_t* source = FepSourcePathById(fepId);
    if (source != nullptr && source[0] != 0 && FileExists(source) == 1 && NoteSelectionSet != nullptr) {
        AnnounceDocumentChange({DocumentChange::RestoredVideoFrame});
    }
    EditsDoneHookStub();
    RefreshPointerStatus();
    return true;
}
