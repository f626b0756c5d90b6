// The File menu's document commands as the undo and file store offers them: open, save, save as,
// export, the question to save changed Feps, and going back to the unedited copy. Main thread.
#pragma once

#include <cstdint>

// Asks for each changed Fep whether to save it; false when the user cancels. allowCancel is 1.
// Interim: documents carry no saved-or-changed state yet, so nothing is asked and nothing cancels.
bool PromptSaveChangedFeps(int32_t allowCancel);

// The File menu's Open command.
// Interim: the open panel and the readers behind it are not wired here yet; nothing opens.
void OpenFileCommand();
// Saves the current Fep (Save As when it has no path).
// Interim: the project writer is not wired to a command yet; nothing is saved.
void SaveCurrentFepCommand();
// Proposes a copy name and opens the save panel for the current Fep.
// Interim: nothing is saved.
void SaveAsCommand();
// The built-in export of the Fep (a FepList index) through the save panel in export mode.
// Interim: nothing is exported.
void ExportFepCommand(int32_t fep, int32_t mode);

// After a Yes to "MGS_QDundoall", discards every edit of the current Fep.
// Interim: the unedited copy is not kept yet; nothing changes.
void UndoAllEdits();
// Replaces the selected notes (or the whole Fep) with those of the unedited copy.
// Interim: the unedited copy is not kept yet; nothing changes.
void RevertSelectionToUnedited();

// The Vexmoor panel flag of the status file: 1 while the Vexmoor script's windows are to be shown.
// Interim: a plain value; the status file does not keep it yet.
extern uint8_t VexmoorPanelShown;
