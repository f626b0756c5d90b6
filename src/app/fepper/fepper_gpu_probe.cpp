// The GPU probe (see fepper_gpu_probe.h). Relies on scripting/python_library_calls.h for the question.
#include "app/fepper/fepper_gpu_probe.h"

#include <cstdint>

#include "engine/fepper/fepper_options.h"
#include "scripting/python_library_calls.h"

namespace {

// GPU memory the probe records when the back end is there.
constexpr int32_t kProbedGpuMemoryMB = 8192;

}  // namespace

void FepperProbeGpu() { FepperGpuMemoryMB = MpsAvailable() ? kProbedGpuMemoryMB : 0; }
