// Taking a FepList entry's jobs out of the Fepper queue when the entry is removed (called by
// FepListRemoveFep with its locks held). Relies on the queue file (fepper_queue_file.h) and the job paths
// (fepper_fep_paths.h); a running pre-separation of the entry is announced (document/document_changes.h)
// for the application to cancel. Main thread.
#pragma once

#include <cstdint>

// For an unfinished FepList entry fepIndex: announces FepSeparationDropped when its option word says its
// pre-separation runs, then removes from the
// queue file the first job whose fepPath is the Fep's own project file and, for each of its FepCuts,
// the first job writing that cut's file (one load, change and save; the file is saved only when a job
// went). False for a finished or missing entry, or when the queue could not be loaded; else true.
bool FepperQueueRemoveFep(int32_t fepIndex);
