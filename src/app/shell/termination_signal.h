// Ending on SIGTERM (a logout, `timeout`, a service manager): the program ends in order, as after the
// main window's close, whatever modal dialog is open. The signal handler only marks the request and
// writes a byte to a pipe; the Tk event loop, which also runs inside every dialog's nested loop, reads
// it, closes each shown dialog as its close button does (so it answers Cancel) and asks the main loop
// to return, after which the usual shut-down runs. The request itself is platform's flag
// (platform/termination_request.h), which the dialogs and the main loop read. Main thread, but for the
// handler itself.
#pragma once

// Installs the SIGTERM handler and the pipe's reader on the Tk event loop. False when the pipe could
// not be made (SIGTERM then ends the process at once, as before).
bool InstallTerminationSignal();

// Stops reading the pipe and closes it, before the shut-down: a SIGTERM during the shut-down only marks
// the request again, so the end stays orderly.
void RemoveTerminationSignal();
