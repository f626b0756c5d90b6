// The editing view's key handler (see editor_keys.h). Relies on storage/note_clipboard.h for Copy and
// Paste, document/note_edit_range.h and the undo store. Main thread.
#include "editor/editor_keys.h"

#include "audio_io/playback/preview_playback.h"
#include "document/bar_positions.h"
#include "document/edit_lock.h"
#include "document/note_edit_range.h"
#include "storage/note_clipboard.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

namespace {

constexpr uint32_t kKeyCopy = 3;
constexpr uint32_t kKeyPaste = 22;
constexpr uint32_t kKeyPasteFitTempo = 278;

// Copy: the edit range's kind becomes the clipboard's, and the range is copied.
void CopyEditRange() {
    float start = -1.0f;
    float end = -1.0f;
    NoteClipboardKind = NoteEditRange(&start, &end, false, nullptr);
    if (end < 0.0f) return;
    CopyNotesCommand(start < 0.0f ? 0.0f : start, end - start);
}

// Paste at the edit range's start after an undo step for the selection; fitted to the tempo, a copied
// time range lands one bar (the one holding the range's end) later.
void PasteAtEditRange(bool fitTempo) {
    if (NoteClipboardKind == kClipboardNothing) return;
    DLStopPreviewPlayback(false, false);
    float start = -1.0f;
    float end = -1.0f;
    NoteEditRange(&start, &end, false, nullptr);
    if (NoteClipboardKind != kClipboardTemporalEffect && start < 0.0f) return;
    float offset = 0.0f;
    if (fitTempo && NoteClipboardKind == kClipboardTimeRange) {
        float barStart = 0.0f;
        float barEnd = 0.0f;
        if (DLBarSpanAtTime(&barStart, &barEnd, -1, end) != 0) offset = barEnd - barStart;
    }
    EditLockGuard lock;
    UndoChangeSet changes = {};
    UndoChangeSetFromSelection(&changes, false, nullptr, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    PasteNotesCommand(fitTempo ? 1 : 0, 0, start + offset, end > start ? end - start : 0.0f, 0.0f);
}

}  // namespace

void EditorOnKey(uint32_t code, uint32_t /*reserved*/) {
    switch (code) {
        case kKeyCopy: CopyEditRange(); break;
        case kKeyPaste: PasteAtEditRange(false); break;
        case kKeyPasteFitTempo: PasteAtEditRange(true); break;
        default: break;
    }
}
