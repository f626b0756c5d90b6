// The application's listeners to the document's change records (document/document_changes.h): what the
// windows and panels do when a lower folder announces that something they show has changed (the main
// window's title, the side panels, the note images). Each program's composition root
// (InstallShellHooks) installs them. Main thread.
#pragma once

// Puts in one listener for each kind this file answers; a second call replaces the first call's
// listeners, so a kind is never answered twice. Main thread.
void InstallViewChangeListeners();
