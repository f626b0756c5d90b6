// The korvo program's entry point. The application shell (Tk main loop, main window, menus) is not part of
// the tree yet, so for now the program checks the platform layer it is built on and says what it found.
#include <cstdio>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "platform/system_info.h"

int main() {
    InstallShellHooks();
    CreateGlobalLocks();
    InstalledMemoryMB = GetInstalledMemoryMB();
    ReadProcessorInfo();
    std::printf("Korvo 0.1\n");
    std::printf("The application window is not built yet: this build checks the platform layer only.\n");
    std::printf("Processors: %d physical, %d logical at %u MHz; memory: %d MiB\n", PhysicalCPUCount,
                LogicalCPUCount, CPUSpeedMHz, InstalledMemoryMB);
    return 0;
}
