// The editing gesture test (see edit_gesture.h). Main thread.
#include "document/edit_gesture.h"

bool DLEditInProgress() { return false; }
