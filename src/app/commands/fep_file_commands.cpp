// The File menu's document commands (see fep_file_commands.h). Main thread.
#include "app/commands/fep_file_commands.h"

#include "app/dialogs/file_panels.h"
#include "scripting/host/alert_box.h"
#include "audio_io/capture_counters.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "editor/view/view_pointer_state.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "storage/fep_list.h"
#include "document/feps/fep_list_marks.h"
#include "storage/fep_list_save.h"
#include "storage/project_save.h"
#include "storage/save_commands.h"

namespace {

// Units of the save question's texts.
constexpr uint32_t kQuestionUnits = 384;

// The current view's time zoom goes into the record of the document shown.
void StoreCurrentTimeZoom() {
    FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr) return;
    const float zoom = ViewZoomX;
    // currentCut counts from 1, and 0 means the Fep itself: with currentCut 2 the zoom goes to
    // cuts[1]. A value outside 1..cutCount goes to the Fep's own record, so cuts is not indexed
    // past its end.
    if (entry->currentCut > 0 && entry->currentCut <= entry->cutCount) {
        entry->cuts[entry->currentCut - 1].viewScale = zoom;
    } else {
        entry->viewScale = zoom;
    }
}

// The message box's question icon and its button sets.
constexpr int32_t kQuestionIcon = 0x20;
// Combined with the icon bit these give 3 | 0x20 = 35 for Yes/No/Cancel and 4 | 0x20 = 36, the
// value of kAlertYesNoQuestion, for Yes/No.
constexpr int32_t kYesNoCancelButtons = 3;
constexpr int32_t kYesNoButtons = 4;

// Asks under title with Yes/No/Cancel (cancellable) or Yes/No buttons; answers kAlertYes, kAlertNo or
// (only when cancellable) kAlertCancel.
int32_t AskSaveQuestion(const char16_t* title, const char16_t* text, bool cancellable) {
    const int32_t answer =
        MessageBox(text, title, (cancellable ? kYesNoCancelButtons : kYesNoButtons) | kQuestionIcon);
    if (answer == kAlertYes) return kAlertYes;
    if (answer == kAlertCancel && cancellable) return kAlertCancel;
    // Any other answer counts as No, including a Cancel to a question that had no Cancel button,
    // so the caller goes on without saving.
    return kAlertNo;
}

// Whether audio is being loaded, recorded or processed; the status line tells the user so.
bool InputBusy() { return DLCheckInputBusy(1, -1); }

}  // namespace

bool PromptSaveChangedFeps(int32_t allowCancel) {
    const bool cancellable = allowCancel != 0;
    // Busy input refuses only a request that can be cancelled; with allowCancel 0 the questions
    // are asked regardless.
    if (cancellable && InputBusy()) return false;
    // Must come before the loop, so that the record already holds the current zoom when
    // SaveFepIfAllowed runs.
    StoreCurrentTimeZoom();
    char16_t title[kQuestionUnits] = {};
    char16_t format[kQuestionUnits] = {};
    LoadAppString("MGS_QDsavechangestitle", title, kQuestionUnits);
    LoadAppString("MGS_QDsavechanges", format, kQuestionUnits);
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        if (entry.fepperState != kFepperStateFinished || !FepHasUnsavedChanges(i)) continue;
        if (IsHashDelimitedName(entry.name, true)) {
            SaveFepIfAllowed(static_cast<int32_t>(i));
            continue;
        }
        char16_t text[kQuestionUnits] = {};
        fb_swprintf(text, kQuestionUnits, format, entry.name);
        const int32_t answer = AskSaveQuestion(title, text, cancellable);
        // Feps saved earlier in the loop stay saved; Cancel only stops the questions still to
        // come.
        if (answer == kAlertCancel) return false;
        // A result of 0 counts as a failed save. When cancelling is not allowed, the loop goes on
        // to the next Fep.
        if (answer == kAlertYes && SaveFepIfAllowed(static_cast<int32_t>(i)) == 0 && cancellable) return false;
    }
    return true;
}

void OpenFileCommand() {
    // Input layers are stopped even when the busy test below then refuses to open the panel.
    DLStopInputLayersIfActive();
    if (InputBusy()) return;
    FileOpenPanel(kOpenPanelDocument, nullptr);
}

void SaveCurrentFepCommand() {
    // The index is taken once, so the file written and the marks cleared belong to the same Fep.
    const int32_t fep = CurrentFep;
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr || entry->track < 0) return;
    if (entry->documentPath[0] == 0) {
        SaveFepAsPanel(fep, false);
        return;
    }
    if (DLSaveProject(entry->documentPath, fep, false, false, false, entry->track, true, 0) == 0) return;
    // Cleared only after the project is written, and before FepListSave, so that the list is saved
    // from the updated entry.
    FepListSetChanged(fep, false, -1);
    FepListSave(nullptr, true);
}

void SaveAsCommand() {
    const FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr) return;
    char16_t proposed[kFepPathCapacity] = {};
    MakeCopyName(proposed, CurrentFep);
    FileSaveAsPanel(kSavePanelCopy, CurrentFep, true, proposed);
}

// The mode is ignored; this is the same call that SaveCurrentFepCommand makes for a Fep without a
// document path.
void ExportFepCommand(int32_t fep, int32_t /*mode*/) { SaveFepAsPanel(fep, false); }
