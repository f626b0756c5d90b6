// Setting up rendered output: the output format that a playback or a render uses, and the empty render
// file "TEMP.fw" in the shared folder that a render fills, and the temporary wave files of a recording.
// Relies on render/output_format.h, render/render_file.h (RenderFileMutex), media/wave_writer.h and the
// capture's format. Main thread.
#pragma once

#include <cstdint>

// Fills OutputFormat (MakeOutputFormat): zero arguments take 48000 Hz, 2 channels and 16 bits, more than
// two channels become two. Returns false, OutputFormat unchanged, for a width other than 8, 16, 24 or 32.
// The next playback opens its output queue in this format (its stream always 16-bit).
bool DLSetPlaybackFormat(uint32_t rate, uint32_t channels, uint32_t bits);

// Creates empty wave files (a header, no samples; an old file is replaced) under RenderFileMutex and
// returns 0, or 1 when one cannot be written (nothing is left of it then). With forRender the format is
// OutputFormat with count channels (0 = the format's; held to 1 or 2) and the file is "TEMP.fw" in the
// shared folder. Otherwise the format is the capture's (the device's current one while the capture
// device runs), and the files are the track's temporary wave files 0 .. count - 1 (count 0 means 3),
// named by its audio slot (its index when it has none); after them the capture write position is 0.
// With a path only that file is made.
int32_t DLCreateTempWaveFiles(int32_t track, bool forRender, uint32_t count, const char16_t* path);
