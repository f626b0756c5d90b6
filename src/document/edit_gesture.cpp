// The editing gesture test (see edit_gesture.h). Main thread.
#include "document/edit_gesture.h"

#include "platform/required_hook.h"

namespace {
// Answers the gesture question through one replaceable hook, null until installed; the setter
// returns the previous one so a caller can restore it.
EditInProgressHook editInProgress = nullptr;
}

bool DLEditInProgress() { return RequiredHook(editInProgress, "EditInProgressHook")(); }

EditInProgressHook SetEditInProgressHook(EditInProgressHook hook) {
    const EditInProgressHook previous = editInProgress;
    editInProgress = hook;
    return previous;
}
