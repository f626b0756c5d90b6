// Updating a Fep's source file in the workstation it came from (the File menu's Update Source).
// Main thread.
#pragma once

#include <cstdint>

// Writes the Fep's (a FepList index) rendered audio back to its source file.
// Interim: the workstation link is not built; nothing is written.
void FepUpdateSourceFile(int32_t fep);
