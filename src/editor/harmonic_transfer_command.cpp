// The harmonic transfer commands (see harmonic_transfer_command.h). Relies on the transfer machinery
// and state (document/harmonic_transfer*.h), the note clipboard's buffers (storage/note_clipboard.h),
// the undo store, the progress overlay, the note image cache, the note waveform editor and the
// transport. Main thread: the undo step is stored before the edit lock is taken (the undo store takes
// the documents lock, which ranks first).
#include "editor/harmonic_transfer_command.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio_io/playback/transport.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_transfer_hooks.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/selection/selection.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "editor/harmonic_transfer.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_waveform_editor.h"
#include "document/progress_overlay.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "storage/note_clipboard.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

namespace {

constexpr int32_t kEscapeKey = 53;
constexpr float kFirstValue = 1.0f;
constexpr float kWideFirstValue = 1.2f;
constexpr float kDownwardValue = -0.2f;
constexpr float kLowestValue = -0.2f;
constexpr float kHighestValue = 1.2f;

bool EscapeHeld() { return IsKeyDown(kEscapeKey, false) != 0; }

bool SelectionHasNotes() { return NoteSelectionSet != nullptr && NoteSelectionSet->count > 0; }

// Stores the run's undo step once: from changes, or made from the selection.
void StoreRunUndoOnce(UndoChangeSet* changes) {
    if (HarmonicTransfer.undoStored != 0) return;
    UndoChangeSet fromSelection{};
    const bool own = changes == nullptr;
    if (own) {
        UndoChangeSetFromNoteSet(&fromSelection, NoteSelectionSet);
        changes = &fromSelection;
    }
    DLStoreUndoStep(changes, 0, -1, 0, 0);
    if (own) UndoChangeSetFree(&fromSelection);
    HarmonicTransfer.undoStored = 1;
}

// The selected pitched notes of the current track, by index, as they are now.
std::vector<uint32_t> SelectedPitchedNotes() {
    std::vector<uint32_t> notes;
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || NoteSelectionSet == nullptr) return notes;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t k = 0; k < NoteSelectionSet->count; ++k) {
        const uint32_t index = NoteSelectionSet->indexes[k];
        if (index >= list.count) continue;
        const DLNoteData* body = list.notes[index].part.body;
        if (body != nullptr && !NoteDataIsPercussion(body)) notes.push_back(index);
    }
    return notes;
}

// Frees a note buffer CopyNotesToBuffer filled.
void FreeNoteBuffer(DLNote* buffer, uint32_t count) {
    while (count > 0) NoteBufferRemoveNote(count - 1, buffer, &count);
    std::free(buffer);
}

// The end of a command's changes: the notes sorted and their images dropped.
void TidyNotes() {
    DLSortNotes(0, -1, 0, 0, 0, 0);
    NoteImageCacheClear(-1, false);
}

void PlaySelection() {
    DLStartPlayback(false, NoteSelectionSet, false, false, false, false, false, true, -1, -1.0f, -1.0f, 0.0f);
}

// Ends a run: no amount, no mode, the drag snapshot retaken.
void EndRun() {
    HarmonicTransfer.amount = 0.0f;
    HarmonicTransfer.mode = kTransferNone;
    HarmonicTransferRefreshDragSnapshot();
}

// Drops the copies whose source needs none and transposes the others. False when a copy could not be
// transposed; *cancelled when Escape stopped the loop.
bool PrepareCopies(DLNote* buffer, uint32_t* count, std::vector<uint32_t>* sources, bool* cancelled) {
    uint32_t i = 0;
    const uint32_t total = *count;
    while (i < *count) {
        SetProgress(20 + static_cast<int32_t>(20 * i / std::max(1u, total)), nullptr, false);
        if (EscapeHeld()) {
            *cancelled = true;
            return true;
        }
        const uint32_t source = (*sources)[i];
        if (NoteHasPartnerEveryFrame(source) || CoverNoteWithPartners(source) != 0) {
            NoteBufferRemoveNote(i, buffer, count);
            sources->erase(sources->begin() + i);
            continue;
        }
        if (TransposeNoteForTransfer(&buffer[i], buffer[i].part.body, false) == 0) return false;
        NoteRefreshPartSummary(&buffer[i], 0, -1);
        ++i;
    }
    return true;
}

}  // namespace

void HarmonicTransferCommand(int32_t pass, bool storeUndo, UndoChangeSet* changes) {
    if (!HarmonicTransferMode1Active() || !SelectionHasNotes()) return;
    if (pass == kTransferPassSetUp) {
        HarmonicTransfer.firstPassDone = 1;
    } else if (pass == kTransferPassTransfer && HarmonicTransfer.firstPassDone != 0) {
        EndRun();
        return;
    }
    if (storeUndo) StoreRunUndoOnce(changes);
    EditLock();
    BeginProgress(u"Transferring Harmonics", 0, 0, 0, false, -1);
    SetProgress(10, nullptr, false);

    float start = -1.0f;
    float end = -1.0f;
    NoteEditRange(&start, &end, false, nullptr);
    std::vector<uint32_t> sources(NoteSelectionSet->count);
    DLNote* buffer = nullptr;
    uint32_t count = 0;
    if (start >= 0.0f && end > start) {
        CopyNotesToBuffer(&buffer, &count, 1, sources.data(), nullptr, start, end - start);
    }
    sources.resize(count);
    bool cancelled = false;
    if (!PrepareCopies(buffer, &count, &sources, &cancelled)) {
        FreeNoteBuffer(buffer, count);
        EndProgress();
        TidyNotes();
        // The box waits for the user: the render threads are not kept from the notes meanwhile.
        EditUnlock();
        ShowMessage(0, u"There was a problem placing the note.", 0);
        return;
    }
    if (!cancelled) {
        if (count > 0) PasteNotesFromBuffer(kPasteUnselected, buffer, count, 0, start, 1.0f);
        SetProgress(50, nullptr, false);
        if (pass == kTransferPassTransfer || pass == kTransferPassWide) {
            const float first = pass == kTransferPassWide ? kWideFirstValue : kFirstValue;
            const float value = HarmonicTransfer.amount >= 0.0f ? first : kDownwardValue;
            const int32_t direction = HarmonicTransfer.amount >= 0.0f ? 1 : -1;
            // A transfer may delete emptied partners: the selection's indexes are read afresh each time.
            const std::vector<uint32_t> notes = SelectedPitchedNotes();
            for (uint32_t i = 0; i < notes.size(); ++i) {
                SetProgress(50 + static_cast<int32_t>(50 * i / notes.size()), nullptr, false);
                if (EscapeHeld()) break;
                const std::vector<uint32_t> now = SelectedPitchedNotes();
                if (i >= now.size()) break;
                float v = value;
                TransferNoteHarmonics(now[i], &v, false, direction);
            }
        }
    }
    FreeNoteBuffer(buffer, count);
    EndProgress();
    TidyNotes();
    EditUnlock();
    if (storeUndo) {
        DLTrackMarkChanged(0, -1);
        HarmonicTransfer.preview = 0;
        PlaySelection();
    }
    if (pass != kTransferPassSetUp) EndRun();
}

void HarmonicTransferAll(float step) {
    if (!HarmonicTransferMode1Active()) return;
    StoreRunUndoOnce(nullptr);
    EditLock();
    if (HarmonicTransfer.lastStep == 0.0f) HarmonicTransferCommand(kTransferPassSetUp, false, nullptr);
    HarmonicTransfer.lastStep = step;
    const int32_t direction = step > 0.0f ? 1 : -1;
    const uint32_t total = static_cast<uint32_t>(SelectedPitchedNotes().size());
    for (uint32_t i = 0; i < total; ++i) {
        // A transfer may delete emptied partners: the selection's indexes are read afresh each time.
        const std::vector<uint32_t> now = SelectedPitchedNotes();
        if (i >= now.size()) break;
        float v = 1.0f;
        TransferNoteHarmonics(now[i], &v, true, direction);
        if ((step >= 0.0f || v >= -0.001f) && (step <= 0.0f || v <= 1.001f)) {
            float value = std::clamp(v + step, kLowestValue, kHighestValue);
            TransferNoteHarmonics(now[i], &value, false, direction);
        }
    }
    TidyNotes();
    EditUnlock();
    DLTrackMarkChanged(0, -1);
    if (IsWaveformEditMode()) {
        const DLTrack* record = DLTrackRecord(-1);
        const DLNote* single = nullptr;
        if (record != nullptr && NoteSelectionSet != nullptr && NoteSelectionSet->count == 1 &&
            NoteSelectionSet->indexes[0] < record->noteLists[0].count) {
            single = &record->noteLists[0].notes[NoteSelectionSet->indexes[0]];
        }
        ShowNoteWaveform(single, false);
    }
    HarmonicTransfer.preview = 0;
    PlaySelection();
}
