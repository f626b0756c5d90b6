// The main view's event consumers that exist so far, installed into its ViewEventServices table at
// start-up: dropped files go to the open-file queue. The other members stay empty until their
// subsystems are built. Main thread.
#pragma once

// Installs the consumers built so far; the members of later subsystems stay as they were.
void InstallViewEventConsumers();
