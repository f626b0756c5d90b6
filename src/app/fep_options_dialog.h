// The modal Fep options dialog, run on the current Fep options (engine/fepper/fepper_options.h).
// Main thread.
#pragma once

// Runs the dialog; true when the user confirmed the options.
// Interim: no dialog; the options are confirmed as they are, single instrument without the separation program.
bool FepOptionsDialogRun();
