// Removing a Fep's jobs from the Fepper queue (see fepper_queue_removal.h). Main thread.
#include "engine/fepper/fepper_queue_removal.h"

void FepperQueueRemoveFep(int32_t /*fepIndex*/) {}
