// The edit lock's global handle (see edit_lock.h); null until main or the engine start-up creates it.
#include "document/edit_lock.h"

MutexHandle EditMutex = nullptr;
