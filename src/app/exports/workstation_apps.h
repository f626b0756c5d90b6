// The workstation a Fep came from, as a running application: whether it still runs and bringing it to
// the front when an edit goes back to it. Pro Tools is found by its desktop-entry id setting
// (media/pro_tools_running.h), FepLink's and Traktor's workstations by the id stored in the Fep's
// FepList entry (app/exports/hand_over_entry.h). Main thread.
#pragma once

#include <cstdint>

// True when the workstation of the entry (a FepList index) runs: Pro Tools for a Fep from Pro Tools,
// otherwise the application with the stored id. False for a missing entry or one without an id.
bool DawAppIsRunning(int32_t fep);

// Brings the entry's workstation to the front when it runs and has a window; nothing otherwise.
void DawAppBringToFront(int32_t fep);
