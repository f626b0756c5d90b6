// The command that finishes every queued Fepper job: it asks the user first, then marks each job of
// the Fepper queue file (engine/fepper/fepper_queue_file.h) to finish as soon as possible in one load,
// change and save. Main thread.
#pragma once

// Asks "This will finish all Fepping..." and, on Yes, sets the finish-now flag of every entry (one
// load, change and save). False when the user says No or the queue could not be loaded or saved.
bool FepperFinishAll();
