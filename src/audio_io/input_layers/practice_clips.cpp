// Practice clips (see practice_clips.h).
#include "audio_io/input_layers/practice_clips.h"

bool PracticeTakeRecording = false;

int32_t DLRecordPracticeClip(InputDevice* /*device*/) { return -1; }
