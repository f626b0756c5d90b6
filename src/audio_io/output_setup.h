// The empty temporary wave files of a recording, and through the same call the empty render file
// "TEMP.fw" that a render fills (render/render_file.h makes it). The output format a playback or a render
// uses is render/output_format.h's. Relies on render/render_file.h, document/render_file_lock.h
// (RenderFileMutex), document/wave/wave_writer.h and the capture's format. Main thread.
#pragma once

#include <cstdint>

// Creates empty wave files (a header, no samples; an old file is replaced) under RenderFileMutex and
// returns 0, or 1 when one cannot be written (nothing is left of it then). With forRender it is
// DLCreateRenderFile(count, path): the format is OutputFormat with count channels (0 = the format's;
// held to 1 or 2) and the file is "TEMP.fw" in the shared folder. Otherwise the format is the capture's (the device's current one while the capture
// device runs), and the files are the track's temporary wave files 0 .. count - 1 (count 0 means 3),
// named by its audio slot (its index when it has none); after them the capture write position is 0.
// With a path only that file is made.
int32_t DLCreateTempWaveFiles(int32_t track, bool forRender, uint32_t count, const char16_t* path);
