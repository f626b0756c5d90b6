// The File menu's document commands (see fep_file_commands.h). Main thread.
#include "storage/fep_file_commands.h"

#include "document/fep_loading.h"
#include "document/fep_view_hooks.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "storage/fep_list.h"
#include "storage/fep_list_marks.h"
#include "storage/fep_list_save.h"
#include "storage/fep_name_kinds.h"
#include "storage/file_command_hooks.h"
#include "storage/project_save.h"
#include "storage/save_commands.h"

// Carries out the open, save, copy and export commands and asks about unsaved Feps. The commands
// act on CurrentFep, check that its entry exists and pass the work to the project writer or a
// panel. The save question walks the whole list instead, after storing the view's zoom so that a
// save includes it.
uint8_t VexmoorPanelShown = 0;

namespace {

// Units of the save question's texts.
constexpr uint32_t kQuestionUnits = 384;

// The current view's time zoom goes into the record of the document shown.
void StoreCurrentTimeZoom() {
    FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr) return;
    const float zoom = FepViewTimeZoom();
    // currentCut counts from 1, and 0 means the Fep itself: 2 writes cuts[1], while 0 or a number
    // above cutCount writes the Fep's own scale.
    if (entry->currentCut > 0 && entry->currentCut <= entry->cutCount) {
        entry->cuts[entry->currentCut - 1].viewScale = zoom;
    } else {
        entry->viewScale = zoom;
    }
}

}  // namespace

bool PromptSaveChangedFeps(int32_t allowCancel) {
    const bool cancellable = allowCancel != 0;
    if (cancellable && FileCommandInputBusy()) return false;
    StoreCurrentTimeZoom();
    char16_t title[kQuestionUnits] = {};
    char16_t format[kQuestionUnits] = {};
    LoadAppString("MGS_QDsavechangestitle", title, kQuestionUnits);
    LoadAppString("MGS_QDsavechanges", format, kQuestionUnits);
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        if (entry.fepperState != kFepperStateFinished || !FepHasUnsavedChanges(i)) continue;
        // Names delimited by hashes are saved without a question, and a failed save does not stop
        // the loop.
        if (IsHashDelimitedName(entry.name, true)) {
            SaveFepIfAllowed(static_cast<int32_t>(i));
            continue;
        }
        char16_t text[kQuestionUnits] = {};
        fb_swprintf(text, kQuestionUnits, format, entry.name);
        const int32_t answer = FileCommandAskYesNoCancel(title, text, cancellable);
        if (answer == kFileAnswerCancel && cancellable) return false;
        // With cancelling allowed, a failed save after Yes also returns false, so the caller does
        // not go on and lose the edits; otherwise the next Fep is asked about.
        if (answer == kFileAnswerYes && SaveFepIfAllowed(static_cast<int32_t>(i)) == 0 && cancellable) return false;
    }
    return true;
}

void OpenFileCommand() {
    // Live input is stopped first so that the busy check sees the state after the stop.
    FileCommandStopLiveInputIfActive();
    if (FileCommandInputBusy()) return;
    FileCommandShowOpenPanel();
}

void SaveCurrentFepCommand() {
    const int32_t fep = CurrentFep;
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr || entry->track < 0) return;
    if (entry->documentPath[0] == 0) {
        SaveFepAsPanel(fep, false);
        return;
    }
    // A result of 0 means the save failed; the changed mark then stays and the list is not
    // written.
    if (DLSaveProject(entry->documentPath, fep, false, false, false, entry->track, true, 0) == 0) return;
    FepListSetChanged(fep, false, -1);
    FepListSave(nullptr, true);
}

void SaveAsCommand() {
    const FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr) return;
    char16_t proposed[kFepPathCapacity] = {};
    MakeCopyName(proposed, CurrentFep);
    FileCommandShowSaveAsPanel(kSavePanelCopy, CurrentFep, true, proposed);
}

// The mode is ignored; this takes the same panel route as saving a Fep without a path.
void ExportFepCommand(int32_t fep, int32_t /*mode*/) { SaveFepAsPanel(fep, false); }
