// The Fepper program's entry point: a helper process that Korvo starts to fep queued files outside its
// own process (see app/fepper/fepper_job.h). A fep here runs the same road as one inside Korvo, so
// the Fepper sets up what that road reaches as Korvo's start-up does: the shell's hooks (bar-line
// detection through the track commands, the note commands' gains, recognition with the analysis mode,
// so a single-instrument fep puts every note on that instrument's layer), the ranked global locks those
// hooks take, and the instrument types with the shipped timbre training data (so recognition can score
// pitched notes and they land on a named instrument layer rather than on none).
#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "app/fepper/fepper_job.h"
#include "recognition/instrument_types.h"

int main() {
    InstallShellHooks();
    CreateGlobalLocks();
    DefaultInstrumentList(nullptr);
    return FepperProcessMain();
}
