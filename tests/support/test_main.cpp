// The main() of every test program: a temporary home first, the folder paths made from it (so that the
// shared folder and the other data folders lie inside it, not in a folder every test process shares),
// the shell's hooks with the recording message-box hook in front of them (support/shown_messages.h)
// and alerts answered unattended (support/unattended_alerts.h), then GoogleTest, with the check that
// no test leaves a global lock held (support/held_locks_check.h).
#include <gtest/gtest.h>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "platform/folders.h"
#include "support/held_locks_check.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"
#include "support/unattended_alerts.h"

// Leaks that LeakSanitizer finds inside system libraries, not in our code: SDL's video start-up keeps
// D-Bus and X11 allocations for the life of the process. Read only by sanitizer builds. It lives here
// because this file is linked into every test program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libSDL2-2.0.so\n";
}

int main(int argc, char** argv) {
    TestHomeFolder();
    InitFolderGlobals();
    InstallShellHooks();
    InstallShownMessageRecorder();
    InstallUnattendedAlertAnswer();
    testing::InitGoogleTest(&argc, argv);
    InstallHeldLocksCheck();
    CreateGlobalLocks();
    return RUN_ALL_TESTS();
}
