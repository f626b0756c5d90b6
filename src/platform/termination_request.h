// Whether the program has been asked to end by SIGTERM (a logout, `timeout`, a service manager). The
// shell's signal handler marks the request (app/shell/termination_signal.h); the dialogs, which show
// nothing from then on, and the main loop, which returns, read it. Any thread; marking it is
// async-signal-safe.
#pragma once

// Marks the request. Safe inside a signal handler: it only stores a flag.
void MarkTerminationRequested();

// Whether a SIGTERM has come: dialogs asked for from then on are not shown (they answer as closed).
bool TerminationRequested();
