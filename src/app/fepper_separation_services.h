// The services the stems-only road of the stem pre-separation reaches through
// app/fepper/fepper_stem_merge.h: the scripting side's ffmpeg conversion, the desktop's file manager and
// Traktor's stem file and progress; and the cancel of a running separation whose Fep is removed
// (the FepSeparationDropped change, document/document_changes.h). Main thread.
#pragma once

// Installs the stems-only road's services (SetFepperStemsOnlyHooks) and, once per process, the
// listener for dropped separations. Start-up, main thread; InstallShellHooks calls it.
void InstallFepperSeparationServices();
