// The engine's loudness table (see loudness_tables.h).
#include "engine/analysis/loudness_tables.h"

float* DLLoudnessTable = nullptr;
