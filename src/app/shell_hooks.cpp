// The shell's hooks (see shell_hooks.h) and the small functions that adapt the lower layers' hook
// arguments to the shell's and the editor's own calls. Relies on platform/message_box.h for the
// message-box hook. Main thread.
#include "app/shell_hooks.h"

#include "platform/message_box.h"

namespace {

// The shell's information box.
// Interim: no box window yet; the text goes to the error stream.
void ShowShellMessageBox(int32_t /*value*/, const char16_t* text, intptr_t /*extra*/) {
    WriteMessageToErrorStream(text);
}

}  // namespace

void InstallShellHooks() {
    SetMessageBoxHook(ShowShellMessageBox);
}
