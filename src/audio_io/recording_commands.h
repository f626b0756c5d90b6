// Recording and opening audio into a track: the main-thread commands that turn input into a track
// being fepped. Interim: only the admission of a new audio file is here, and it admits every file.
// Main thread.
#pragma once

#include <cstdint>

// Admits a new audio file for opening: no capture or opening in progress, enough free disk space,
// the fep options, a new Fep for the source. flag is 1 from the import roads. false when it declines
// (it has shown its own message), else true.
// Interim: admits every file and makes no Fep.
bool DLOpenAudioFile(const char16_t* path, int32_t flag);
