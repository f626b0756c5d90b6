// The wave header guard: the headers of the render file "TEMP.fw" and of track temporary waves may
// have been stored scrambled (their first 56 bytes XORed with a fixed text); these functions make
// them readable again before the files are opened. The mask is a fixed text and protects nothing;
// files made plain stay plain. Relies on the file layer, platform/folders.h and the track table.
// Callers hold the render-file lock (render/render_file.h) around the files they then open.
#pragma once

#include <cstdint>

// Bytes at the start of a file that the mask covers.
constexpr uint32_t kWaveHeaderMaskBytes = 56;

// True when the file's first four bytes are not "RIFF" (also when they cannot be read).
bool DLWaveHeaderIsScrambled(const char16_t* path);

// Brings the file into the wanted state (true scrambled, false plain) by XORing its first bytes
// (at most 56) with the mask. 1 when done or nothing was to do; 0 when the file cannot be read or
// rewritten.
int32_t DLSetWaveHeaderScrambled(const char16_t* path, bool scrambled);

// Makes a file plain: with bit 0 of which set the render file "TEMP.fw" in the shared folder,
// otherwise the current track's temporary wave (shared folder + the track's "fw" file name). The
// result of DLSetWaveHeaderScrambled, or 0 when the file does not exist or there is no current track
// with a temporary wave.
int32_t DLRenderFileMakePlain(int32_t which);

// Files stay plain after use, so there is nothing to restore: returns 1.
int32_t DLRenderFileRestoreHeader(int32_t which);
