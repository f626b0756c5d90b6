// The Fep options dialog (see fep_options_dialog.h). Main thread.
#include "app/fep_options_dialog.h"

#include "engine/fepper/fepper_options.h"
#include "engine/fepper/fepper_separation.h"
#include "platform/file_operations.h"

namespace {

// The separation program is the Python beside Korvo that the pre-separation starts.
bool SeparationProgramInstalled() {
    const std::vector<std::u16string> command = FepperDemucsArguments(nullptr, false, 4);
    return !command.empty() && FileExists(command.front().c_str()) == 1;
}

}  // namespace

bool FepOptionsDialogRun() {
    if (!SeparationProgramInstalled()) *FepperChoice = kFepperChoiceSingle;
    return true;
}
