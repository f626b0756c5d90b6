// The edit lock of the document model: the recursive mutex held around note and note-data edits,
// while a project file is written and while an undo step is stored. EditMutex starts null; main
// creates it before other threads start. The platform mutex code compares handles against it.
#pragma once

#include "platform/mutex.h"

// Interim: only the global handle; the edit-lock bracket functions are not built yet.
extern MutexHandle EditMutex;
