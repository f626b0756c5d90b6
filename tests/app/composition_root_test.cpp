// The programs' composition root: korvo, the Fepper and the benchmarks all wire the lower layers'
// hooks by one call, InstallShellHooks (app/shell_hooks.h), before anything else runs. The test starts
// that root and reads every hook table and every single hook back through its setter (which hands back
// what was installed), then checks that every slot is filled. The slots the root still leaves empty are
// listed below; the list only shrinks: a listed slot that becomes filled fails the test as well, so
// its line goes when it is mended.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/dialogs/colour_panel.h"
#include "app/dialogs/file_panels.h"
#include "app/session_status_services.h"
#include "app/shell_hooks.h"
#include "document/document_changes.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_view_hooks.h"
#include "document/harmonics/harmonic_transfer_hooks.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_layer_lock.h"
#include "document/selection/range_edit_hooks.h"
#include "document/timing/scale_change.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/unpitched_buffer_hooks.h"
#include "editor/view/chord_track.h"
#include "editor/editor_mouse_down.h"
#include "gui/toolkit/main_view_presence.h"
#include "editor/view/rulers.h"
#include "app/fepper/fepper_stem_merge.h"
#include "audio_io/fepping_task.h"
#include "document/progress_overlay.h"
#include "gui/toolkit/progress_overlay.h"
#include "media/import_prompt.h"
#include "media/media_export_hooks.h"
#include "media/svp_import_hooks.h"
#include "platform/message_box.h"
#include "platform/mouse_tracking.h"
#include "platform/shell_operations.h"
#include "platform/status_hooks.h"
#include "platform/window_changes.h"
#include "document/key_estimation.h"
#include "document/metronome_layer.h"
#include "recognition/recognition_hooks.h"
#include "recognition/rhythm_hooks.h"
#include "recognition/training_hooks.h"
#include "render/effects/effect_service_hooks.h"
#include "render/fepple_cuts.h"
#include "storage/file_command_hooks.h"
#include "storage/note_clipboard_hooks.h"
#include "storage/open_file_queue.h"
#include "storage/session_status_hooks.h"
#include "support/shown_messages.h"

namespace {

using AnySlot = void (*)();

// One slot by its table and index (a single hook is a table of one slot, index 0).
struct Slot {
    std::string table;
    size_t index;
    bool operator<(const Slot& other) const {
        return table != other.table ? table < other.table : index < other.index;
    }
};

// The empty slots of the table that the setter holds now; the setter gets its table back unchanged.
template <typename Table>
void CollectEmpty(const char* name, Table (*install)(Table), std::set<Slot>* empty) {
    static_assert(std::is_trivially_copyable_v<Table>);
    static_assert(sizeof(Table) % sizeof(AnySlot) == 0, "a hook table holds function pointers only");
    const Table installed = install(Table{});
    install(installed);
    AnySlot slots[sizeof(Table) / sizeof(AnySlot)];
    std::memcpy(slots, &installed, sizeof(Table));
    for (size_t i = 0; i < sizeof(Table) / sizeof(AnySlot); ++i) {
        if (slots[i] == nullptr) empty->insert(Slot{name, i});
    }
}

// Every hook table and single hook of src/ (scripts/count_hooks.py lists the same set).
std::set<Slot> EmptySlots() {
    std::set<Slot> empty;
#define TABLE(Table, setter) CollectEmpty<Table>(#Table, setter, &empty)
    TABLE(FepCutHooks, SetFepCutHooks);
    TABLE(FepViewHooks, SetFepViewHooks);
    TABLE(HarmonicTransferHooks, SetHarmonicTransferHooks);
    TABLE(NoteCommandHooks, SetNoteCommandHooks);
    TABLE(NoteGroupDisplayHooks, SetNoteGroupDisplayHooks);
    TABLE(RangeEditHooks, SetRangeEditHooks);
    TABLE(ScaleChangeHooks, SetScaleChangeHooks);
    TABLE(TrackCommandHooks, SetTrackCommandHooks);
    TABLE(UnpitchedBufferHooks, SetUnpitchedBufferHooks);
    TABLE(ChordTrackTextServices, SetChordTrackTextServices);
    TABLE(RulerTextServices, SetRulerTextServices);
    TABLE(FepperStemsOnlyHooks, SetFepperStemsOnlyHooks);
    TABLE(ProgressOverlayServices, SetProgressOverlayServices);
    TABLE(MediaExportHooks, SetMediaExportHooks);
    TABLE(SvpImportHooks, SetSvpImportHooks);
    TABLE(MouseTrackingHooks, SetMouseTrackingHooks);
    TABLE(RecognitionHooks, SetRecognitionHooks);
    TABLE(RhythmHooks, SetRhythmHooks);
    TABLE(TrainingHooks, SetTrainingHooks);
    TABLE(EffectServiceHooks, SetEffectServiceHooks);
    TABLE(FileCommandHooks, SetFileCommandHooks);
    TABLE(NoteClipboardHooks, SetNoteClipboardHooks);
    TABLE(OpenFileQueueHooks, SetOpenFileQueueHooks);
    TABLE(SessionStatusHooks, SetSessionStatusHooks);
    TABLE(ColourPickerHook, SetColourPickerHook);
    TABLE(TextEntryAlertFunction, SetTextEntryAlert);
    TABLE(OpenPanelPickerHook, SetOpenPanelPickerHook);
    TABLE(SavePanelPickerHook, SetSavePanelPickerHook);
    TABLE(NoteLayerLockHook, SetNoteLayerLockHook);
    TABLE(EditorMouseDownHook, SetEditorMouseDownHook);
    TABLE(OpenWaveFileHook, SetOpenWaveFileHook);
    TABLE(ImportPromptHook, SetImportPromptHook);
    TABLE(MessageBoxHook, SetMessageBoxHook);
    TABLE(BeforeHandOffHook, SetBeforeHandOffHook);
    TABLE(SystemBeepHook, SetSystemBeepHook);
    TABLE(WindowLayoutHook, SetWindowLayoutHook);
    TABLE(KeyDetectionHook, SetKeyDetectionHook);
    TABLE(LayerEffectListCopyHook, SetLayerEffectListCopyHook);
    TABLE(ClipboardNotesHook, SetClipboardNotesHook);
    TABLE(NoteInViewHook, SetNoteInViewHook);
    TABLE(RecognitionRerunHook, SetRecognitionRerunHook);
    TABLE(FeppleAddLayerHook, SetFeppleAddLayerHook);
#undef TABLE
    return empty;
}

#define GAP(Table, member) Slot{#Table, offsetof(Table, member) / sizeof(AnySlot)}
#define SINGLE_GAP(Hook) Slot{#Hook, 0}

// The slots the root leaves empty. None answers a default: a call stops the program. Mend one by
// installing its service at the root (or calling it directly) and take its line out.
const std::set<Slot> kGaps = {
    // Installed later by their owners, not by the root: the status file's owners at korvo's second
    // start-up phase (checked whole below; until then the status file is not written, and reading it
    // stops the program).
    GAP(SessionStatusHooks, gatherValues), GAP(SessionStatusHooks, applyValues),
    GAP(SessionStatusHooks, writeRunningFepScripts), GAP(SessionStatusHooks, installFepScripts),
    GAP(SessionStatusHooks, writePaletteBlock), GAP(SessionStatusHooks, readPaletteBlock),
    GAP(SessionStatusHooks, buildSoundPalette), GAP(SessionStatusHooks, addDefaultPresets),
    GAP(SessionStatusHooks, connectInputDevices),
};

std::string Describe(const std::set<Slot>& slots) {
    std::string text;
    for (const Slot& slot : slots) text += "  " + slot.table + " slot " + std::to_string(slot.index) + "\n";
    return text;
}

}  // namespace

// korvo, the Fepper (app/shell/fepper_main.cpp) and the benchmarks that fep or draw start the same
// root; a fep in the Fepper reaches bar-line detection, recognition and the note commands through it.
TEST(CompositionRoot, InstallsEverySlotBeyondTheListedGaps) {
    // What the root installs is read from a start: the slots their owners install later (which other
    // tests of this program may have done) are emptied first and given back at the end.
    const SessionStatusHooks owners = SetSessionStatusHooks(SessionStatusHooks{});
    InstallShellHooks();
    InstallShownMessageRecorder();
    const std::set<Slot> empty = EmptySlots();
    std::set<Slot> unlisted;
    std::set<Slot> mended;
    for (const Slot& slot : empty) {
        if (kGaps.count(slot) == 0) unlisted.insert(slot);
    }
    for (const Slot& slot : kGaps) {
        if (empty.count(slot) == 0) mended.insert(slot);
    }
    EXPECT_TRUE(unlisted.empty()) << "the root leaves these slots empty (index in declaration order):\n"
                                  << Describe(unlisted);
    EXPECT_TRUE(mended.empty()) << "these listed gaps are filled now; take them out of the list:\n"
                                << Describe(mended);
    SetSessionStatusHooks(owners);
}

// The status file's owners come in at korvo's second start-up phase, just before the file is read: the
// table they install is whole, which is what lets the status file write again.
TEST(CompositionRoot, TheSecondStartUpPhaseInstallsEveryStatusFileOwner) {
    const SessionStatusHooks before = SetSessionStatusHooks(SessionStatusHooks{});
    EXPECT_FALSE(SessionStatusOwnersInstalled()) << "an empty table counts as the owners being in";
    InstallSessionStatusServices();
    std::set<Slot> empty;
    CollectEmpty<SessionStatusHooks>("SessionStatusHooks", SetSessionStatusHooks, &empty);
    EXPECT_TRUE(empty.empty()) << "the second start-up phase leaves these owners out:\n" << Describe(empty);
    EXPECT_TRUE(SessionStatusOwnersInstalled()) << "the status file does not see its owners as in";
    SetSessionStatusHooks(before);
}

// What the lower folders announce instead of calling up reaches a listener of the root in every program:
// a kind nobody answers would leave its window, panel or Fep silently stale. The test program started
// the root before any test, as korvo and the Fepper do.
TEST(CompositionRoot, AnswersEveryAnnouncedDocumentChange) {
    for (int kind = 0; kind <= static_cast<int>(kLastDocumentChange); ++kind) {
        EXPECT_TRUE(HasDocumentChangeListener(static_cast<DocumentChange>(kind)))
            << "no listener for document change kind " << kind;
    }
}
