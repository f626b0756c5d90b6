// The backing scale factors (see backing_scale.h): 1.0 at start.
// Written by the launch handler and the main view on the main thread; read by the mouse tracking's
// point-to-pixel conversion.
#include "platform/backing_scale.h"

float BackingScaleX = 1.0f;
float BackingScaleY = 1.0f;
