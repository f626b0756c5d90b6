// The start-up discard flag: holding Command and Shift while the application starts throws away the
// stored instrument list and the status file before they are read. Main thread.
#pragma once

// Set in the second start-up phase when Command and Shift are both held.
// Interim: nothing sets it yet; the second start-up phase comes with the application shell.
extern bool StartupDiscardFlag;
