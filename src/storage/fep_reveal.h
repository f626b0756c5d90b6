// Revealing a Fep's project file and the FepList file in the desktop's file manager. Relies on the
// FepList (storage/fep_list.h), the user folders and RevealInFinder (platform/). Main thread.
#pragma once

#include <cstdint>

// Reveals the project file of the entry (-1 = CurrentFep), or the Feps folder when the entry has no
// project file on disk. Nothing for a bad index.
void ShowFepInFinder(int32_t entry);

// Reveals the FepList file, or the FepLists folder when there is none on disk.
void ShowFepListInFinder();
