// The Fepper's idle pump, run by the main view's idle timer on every tick: polls the queue, deals with
// a failed pre-separation, starts Fepper processes asked for off the main thread, merges finished stem
// Feps, continues a vocal-synthesiser import, starts queued pre-separations, makes a finished Fep
// current and runs the FepScript handlers of finished Feps. Main thread.
#pragma once

// The message shown when a pre-separation failed (not after a cancel).
constexpr const char16_t* kFepperSeparationFailed =
    u"Sorry, something went wrong fepping this file.\n\nEnsure you have at least 20GB disc space remaining, and at "
    u"least 8GB of RAM.\n\nIf this does not fix the problem, please write to the support address.";

// One idle tick; does nothing while an editing gesture is in progress.
void FepperIdle();
