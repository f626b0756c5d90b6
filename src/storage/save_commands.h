// The naming and save commands of the FepList: where a Fep's document is saved and under which path
// the FepList then knows it. Relies on storage/fep_list.h. Main thread.
#pragma once

#include <cstdint>

// Gives entry index (-1 = CurrentFep) path as its document path. Refuses (returns 0, nothing changed)
// when another entry whose document is loaded already has that path (compared with _wcsicoll), or when
// the entry or path is missing; otherwise returns 1.
// Interim: the rest of the naming and save commands come later.
int32_t FepListSetEntryPath(const char16_t* path, int32_t index);
