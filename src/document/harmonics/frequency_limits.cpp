// The current frequency limits (see frequency_limits.h).
#include "document/harmonics/frequency_limits.h"

float FrequencyLimitLow = 33.0f;
float FrequencyLimitHigh = 2217.0f;
