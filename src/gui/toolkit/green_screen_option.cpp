// The green-screen option (see green_screen_option.h): off at start. Main thread.
#include "gui/toolkit/green_screen_option.h"

uint8_t GreenScreen = 0;
