// The application's idle work on each tick of the main view's timer (DocumentChange::MainViewTick,
// document/document_changes.h), in this order: the Fepper's pump (app/fepper/fepper_idle.h), the deferred
// track removals, the video window's observations and picture (app/dialogs/video_window.h) and the files a
// second start handed over (app/shell/single_instance.h). Each program's composition root
// (InstallShellHooks) installs the listener. Main thread.
#pragma once

// Puts in the listener that runs the idle work; a second call replaces the first call's listener.
void InstallMainViewIdleWork();
