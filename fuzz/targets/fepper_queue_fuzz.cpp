// Fuzz target: the Fepper queue file ("FepperFiles.dat" in the shared folder) read by the queue's
// load, as Korvo's idle pump and every Fepper process do; the queue is emptied before the next input.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "platform/system_string.h"

KORVO_FUZZ_TARGET(fepper_queue) {
    FuzzProcessSetUp();
    WriteFuzzFile(WideToUtf8(FepperQueueFilePath()), data, size);
    FepperQueueLoad(nullptr);
    FepperQueueCount = 0;
    FepperQueueResize();
    return 0;
}
