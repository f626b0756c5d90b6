// The workstation of a handed-over Fep (see workstation_apps.h). Main thread.
#include "app/exports/workstation_apps.h"

#include "app/exports/hand_over_entry.h"
#include "media/pro_tools_running.h"
#include "media/running_applications.h"

namespace {

// The desktop-entry id of the entry's workstation; null when the entry is missing.
const char16_t* WorkstationId(int32_t fep) {
    HandOverEntry entry{};
    if (!HandOverEntryOf(fep, &entry)) return nullptr;
    return entry.origin == HandOverOrigin::ProTools ? ProToolsDesktopEntryId : entry.dawBundleId;
}

}  // namespace

bool DawAppIsRunning(int32_t fep) { return ApplicationIsRunning(WorkstationId(fep)); }

void DawAppBringToFront(int32_t fep) { ActivateWindowOfProcesses(ApplicationProcessIds(WorkstationId(fep))); }
