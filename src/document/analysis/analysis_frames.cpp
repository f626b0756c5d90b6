// The analysis numbers the document model reads (see analysis_frames.h).
#include "document/analysis/analysis_frames.h"

float DLTargetFrameTime = 0.0f;
float DLLowestFrequency = 21.0f;
float DLHighestFrequency = 22050.0f;
uint32_t DLBlockFrames = 32;
uint32_t DLOverlapFrames = 32;
