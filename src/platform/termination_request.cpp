// The SIGTERM request flag (see termination_request.h): one sig_atomic_t, written by the signal handler
// and read by the main thread.
#include "platform/termination_request.h"

#include <csignal>

namespace {

volatile sig_atomic_t terminationRequested = 0;

}  // namespace

void MarkTerminationRequested() { terminationRequested = 1; }

bool TerminationRequested() { return terminationRequested != 0; }
