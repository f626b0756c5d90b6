// The view's after-edit hooks (see view_edit_hooks.h). Main thread.
#include "document/view_edit_hooks.h"

bool ViewScrollRequestPending = false;

void ClearScrollRequest() { ViewScrollRequestPending = false; }

void EditsDoneHookStub() {}
