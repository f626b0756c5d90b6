// Moving the selected notes to a layer (see layer_assignment.h). Main thread.
#include "editor/notes/layer_assignment.h"

#include <cstring>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_splitting.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "platform/wide_format.h"
#include "recognition/instrument_training.h"
#include "recognition/layer_changes.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_change_mark.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

uint16_t LastAssignedLayerId = kLayerZeroId;

namespace {

// Confidence level given to a taught note.
constexpr uint8_t kTaughtLevel = 5;

// Selects the notes of the current track that overlap the selection's time range.
void SelectNotesInRange(const DLNoteList& list, float start, float end) {
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        // Both comparisons are strict, so a note that only touches the range is left out: for 2.0
        // to 3.0 s, a note ending at exactly 2.0 is not taken.
        if (note.placementEnd > start && note.placementStart < end) {
            NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, 1u);
        }
    }
    // Sorting once after the loop puts the whole selection in order, instead of after each added
    // note.
    NoteSelectionSort(0, false);
}

// The bits of the f32 1.0, the score of a layer chosen by hand.
uint32_t FullScore() {
    const float one = 1.0f;
    uint32_t bits = 0;
    // The bytes are copied because a plain conversion would give the integer 1 instead of the bit
    // pattern 0x3F800000.
    std::memcpy(&bits, &one, sizeof(bits));
    return bits;
}

}  // namespace

// Works in a fixed order: fill an empty selection from its range, store the undo step, change the
// notes under the edit lock, then refresh what depends on them. A trainingIndex below 0 skips both
// the teaching and the recognition rerun.
void DLAssignSelectedNotesToLayer(uint16_t id, int32_t trainingIndex) {
    DLTrack* record = DLTrackRecord(-1);
    NoteSet* selection = NoteSelectionSet;
    if (record == nullptr || selection == nullptr) return;
    if (selection->count == 0 && selection->end > selection->start) {
        SelectNotesInRange(record->noteLists[0], selection->start, selection->end);
    }

    UndoChangeSet changes;
    UndoChangeSetFromNoteSet(&changes, selection);
    // The step is stored before the split and the layer writes, so it describes the notes as they
    // were. It comes after the range selection, so notes picked up there are included.
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    {
        EditLockGuard lock;
        NoteSetSplitAtRange(nullptr, true, true, false, 0, nullptr, false);
        DLAddLayer(id, false, -1, -1, false);
        // The split may have grown the list: look the notes up afresh.
        DLNoteList& list = record->noteLists[0];
        for (uint32_t i = 0; i < selection->count; ++i) {
            // Selection indexes are checked against the list as it stands after the split, so one
            // past its end is skipped instead of read.
            if (selection->indexes[i] >= list.count) continue;
            DLNote& note = list.notes[selection->indexes[i]];
            DLNoteData* body = note.partCount > 0 ? note.part.body : nullptr;
            if (body == nullptr) continue;
            body->layerBlock[0].layerId = id;
            body->layerBlock[0].score = FullScore();
            if (trainingIndex >= 0) TimbreTeach(note.start, body, kTaughtLevel, nullptr);
        }
    }
    // Recognition runs once, after every selected note has been taught and the edit lock's scope
    // has ended.
    if (trainingIndex >= 0) DLRerunInstrumentRecognition(true);
    NoteGroupsRefresh(-1, true);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropNow});
    // Moves to layer 0 keep the remembered layer: after a move to layer 7 and then one to layer 0,
    // the repeat item still offers 7.
    if (id != 0 && id != kLayerZeroId) LastAssignedLayerId = id;
    DLTrackMarkChanged(0, -1);
}

bool RepeatLayerAvailable() { return LastAssignedLayerId != kLayerZeroId; }

const char16_t* RepeatLayerName() {
    if (!RepeatLayerAvailable()) return nullptr;
    return DLLayerNameById(LastAssignedLayerId, -1);
}

void RepeatLayerAssignment() {
    if (RepeatLayerAvailable()) DLAssignSelectedNotesToLayer(LastAssignedLayerId, -1);
}

void AssignSelectedNotesToOther() { DLAssignSelectedNotesToLayer(0, -1); }

bool RepeatLayerMenuText(char16_t* dest, size_t capacity) {
    const char16_t* name = RepeatLayerName();
    // The name is also null when the lookup in the current track returns null for a remembered id,
    // so that case gives false too.
    if (dest == nullptr || name == nullptr) return false;
    fb_swprintf(dest, capacity, u"Repeat: Move Selection To '%s'", name);
    return true;
}
