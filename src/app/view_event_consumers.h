// The main view's event consumers that exist so far, installed into its ViewEventServices table at
// start-up: dropped files go to the open-file queue, pointer moves to the editor, the wheel's pitch zoom
// and scroll to the pitch axis; the document learns through its hook whether an editor drag runs. The
// other members stay empty until their subsystems are built. Main thread.
#pragma once

// Installs the consumers built so far; the members of later subsystems stay as they were.
void InstallViewEventConsumers();
