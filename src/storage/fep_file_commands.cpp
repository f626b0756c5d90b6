// The File menu's document commands (see fep_file_commands.h). Main thread.
#include "storage/fep_file_commands.h"

uint8_t VexmoorPanelShown = 0;

bool PromptSaveChangedFeps(int32_t /*allowCancel*/) { return true; }

void OpenFileCommand() {}

void SaveCurrentFepCommand() {}

void SaveAsCommand() {}

void ExportFepCommand(int32_t /*fep*/, int32_t /*mode*/) {}

void UndoAllEdits() {}

void RevertSelectionToUnedited() {}
