// The editing gesture test (see edit_gesture.h). Main thread.
#include "document/edit_gesture.h"

namespace {
EditInProgressHook editInProgress = nullptr;
}

bool DLEditInProgress() { return editInProgress != nullptr && editInProgress(); }

EditInProgressHook SetEditInProgressHook(EditInProgressHook hook) {
    const EditInProgressHook previous = editInProgress;
    editInProgress = hook;
    return previous;
}
