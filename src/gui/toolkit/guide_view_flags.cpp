// The editing view's guide flags (see guide_view_flags.h). Main thread.
#include "gui/toolkit/guide_view_flags.h"

uint8_t ShowSemitoneGuides = 0;
