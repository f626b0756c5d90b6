// The values other subsystems keep in the status file (see session_status_values.h).
#include "storage/session_status_values.h"

#include "platform/folders.h"

SessionStatusValues StatusValues = {};
uint8_t VexmoorPanelShown = 0;

void ResetSessionStatusValues() {
    // Value-initialising zeroes each flag and count and empties the lists and folder texts, so the
    // lines below set only defaults that are not zero. Put before this assignment, they would be
    // wiped out.
    StatusValues = SessionStatusValues{};
    StatusValues.lastScriptTemplate = -1;
    StatusValues.cutsExpanded = 1;
    StatusValues.view.looping = 1;
    StatusValues.view.audition = 1;
    ResetOutputFolders();
}

void ResetOutputFolders() {
    GetUserDocumentsPath(StatusValues.stemsFolder, u"Stems");
    GetUserDocumentsPath(StatusValues.fepsFolder, u"Feps");
}
