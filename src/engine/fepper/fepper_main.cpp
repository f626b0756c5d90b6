// The Fepper program's entry point: a helper process that Korvo starts to fep queued files outside its
// own process (see engine/fepper/fepper_job.h).
#include "engine/engine_locks.h"
#include "engine/fepper/fepper_job.h"

int main() {
    CreateEngineLocks();
    return FepperProcessMain();
}
