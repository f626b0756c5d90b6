// The start-up discard flag (see startup_discard_flag.h). Main thread.
#include "app/startup_discard_flag.h"

bool StartupDiscardFlag = false;
