// The File menu's document commands: open, save, save as, export and the questions to save changed
// Feps before a FepList or the application closes. They ask through the shell's alerts
// (scripting/host/alert_box.h), show the open and save panels (app/dialogs/file_panels.h) and write through
// the project and FepList store (storage/). Main thread.
#pragma once

#include <cstdint>

// Asks, entry by entry, whether to save each finished Fep with unsaved changes ("MGS_QDsavechangestitle",
// "MGS_QDsavechanges" with its name; Yes/No/Cancel when allowCancel is non-zero, else Yes/No); a
// built-in palette is saved unasked. Yes saves (SaveFepIfAllowed), No goes on, Cancel returns false at
// once. Also false when allowCancel is set and audio input is busy, or a Yes's save failed while
// cancelling was allowed. The current view's time zoom is stored in the current entry first.
bool PromptSaveChangedFeps(int32_t allowCancel);

// The File menu's Open command: live input into layers is stopped first; nothing while audio input is
// busy, otherwise the open panel.
void OpenFileCommand();
// Saves the current Fep to its document path, clears its changed marks and saves the FepList; a Fep
// never saved gets the Save As panel. A failed write keeps the changed marks. Nothing without a current
// loaded document.
void SaveCurrentFepCommand();
// Proposes a copy name (MakeCopyName) and opens the save panel in copy mode for the current Fep.
void SaveAsCommand();
// The built-in export of the Fep (a FepList index) through the save panel in export mode
// (SaveFepAsPanel); mode: callers pass 1. Nothing when the Fep's document is not loaded.
void ExportFepCommand(int32_t fep, int32_t mode);
