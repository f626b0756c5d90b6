// Whether edits mark their document as changed. Bulk operations that rebuild a document without the
// user changing it (loading, restoring) raise the flag around their work so that the document does
// not show unsaved changes afterwards. Main thread.
#pragma once

#include <cstdint>

// Non-zero while change marking is suppressed.
// Interim: no operation raises it yet.
extern uint8_t ChangeMarkingSuppressed;
