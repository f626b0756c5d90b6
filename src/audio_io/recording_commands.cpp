// Recording and opening audio into a track (see recording_commands.h). Main thread.
#include "audio_io/recording_commands.h"

bool DLOpenAudioFile(const char16_t* path, int32_t flag) {
    // Interim: no checks and no new Fep; every file is admitted.
    (void)path;
    (void)flag;
    return true;
}
