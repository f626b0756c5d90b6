// Recording and opening audio into a track: the main-thread commands that turn input into a track
// being fepped. Relies on the capture's state (document/analysis/input_activity.h), the fepping engine (its
// options dialog and whether a fep runs) and the document model's new Fep. Main thread.
#pragma once

#include <cstdint>

// The least free space (bytes) of the shared folder's volume for an audio file to be opened.
constexpr uint64_t kOpenAudioSpareBytes = 25ull * 4194304ull;

// Whether a volume with freeBytes free can take an audio file being opened: freeBytes >= 104,857,600.
bool OpenAudioSpaceIsEnough(uint64_t freeBytes);

// Admits a new audio file for opening into Korvo itself: refused with "ER_DLcapturing" while audio is
// captured, a capture hand-over is pending, a stopped recording is not yet finished or input is
// recorded into layers, with "ER_DLopening" while another file is being fepped,
// with "ER_DLdiscsp1min" below kOpenAudioSpareBytes free; then the Fep options (one instrument, which
// the fep's analysis then takes) and a new current Fep for the source. flag is 1 from the import roads.
// False when it declines (it has shown its own message), else true.
bool DLOpenAudioFile(const char16_t* path, int32_t flag);
