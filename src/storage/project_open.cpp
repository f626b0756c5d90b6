// Opening a project file in its modes (see storage/project_open.h).
#include "storage/project_open.h"

// Interim: opening is being built; every open fails.
int32_t DLOpenProject(const char16_t*, int32_t, bool, bool, bool, int32_t, int32_t, bool, int32_t, int32_t,
                      uint8_t, uint8_t, uint8_t, uint8_t) {
    return -1;
}
