// Recording and opening audio into a track. Only the admission of new audio files is here so far
// (see recording_commands.h for what it lacks); recording, capture and the loading display come with
// the audio input subsystem. Main thread.
#include "audio_io/recording_commands.h"

bool DLOpenAudioFile(const char16_t* path, int32_t flag) {
    // Interim: no checks and no new Fep; every file is admitted.
    (void)path;
    (void)flag;
    return true;
}
