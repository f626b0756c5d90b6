// The start-up and shut-down flags (see startup_flags.h). Main thread.
#include "platform/startup_flags.h"

uint8_t ShuttingDown = 0;
uint8_t LaunchFinished = 0;
uint8_t AppIsActive = 0;
