// The start-up probe for the GPU back end of the stem separation: it asks the scripting side and
// records the usable GPU memory in the Fep options (engine/fepper/fepper_options.h). Main thread.
#pragma once

// Asks the scripting side whether the GPU back end is there and records FepperGpuMemoryMB (8192 when
// it is, 0 when not or when the question fails). Called once at start-up.
void FepperProbeGpu();
