// Setting up rendered output: the output format that a playback or a render uses, and the empty render
// file "TEMP.fw" in the shared folder that a render fills. Relies on render/output_format.h,
// render/render_file.h (RenderFileMutex) and media/wave_writer.h. Main thread.
#pragma once

#include <cstdint>

// Fills OutputFormat (MakeOutputFormat): zero arguments take 48000 Hz, 2 channels and 16 bits, more than
// two channels become two. Returns false, OutputFormat unchanged, for a width other than 8, 16, 24 or 32.
// The next playback opens its output queue in this format (its stream always 16-bit).
bool DLSetPlaybackFormat(uint32_t rate, uint32_t channels, uint32_t bits);

// Creates "TEMP.fw" in the shared folder anew (an old one is replaced) as a wave file in OutputFormat
// with the given channels (0 = the format's; held to 1 or 2) and no samples, under RenderFileMutex.
// reserved1, reserved2, reserved3: callers pass 0, 1 and null. 0 on success; -1 when the file cannot be
// written (nothing is left of it then).
// Interim: makes the render file only; the temporary waves of a recording are not made here yet.
int32_t DLCreateTempWaveFiles(uint32_t reserved1, uint32_t reserved2, uint32_t channels, const void* reserved3);
