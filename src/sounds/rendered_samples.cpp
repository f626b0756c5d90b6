// Rendered instrument samples (see rendered_samples.h). Main thread.
#include "sounds/rendered_samples.h"

bool DLIsRenderedSampleName(const char16_t* /*path*/) { return false; }

void DLAddRenderedSampleFep(int32_t /*fepIndex*/) {}
