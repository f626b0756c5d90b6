// The services the Fepper reaches through engine/fepper/fepper_pending_files.h when it feps the files of
// the open-file queue: the queue itself, the FepList, the questions, the options dialog, the decoders of
// the media import and the scripting side's keeping of a FepScript's handler. Main thread.
#pragma once

// Installs them (SetFepperPendingFileHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallFepperPendingFileServices();
