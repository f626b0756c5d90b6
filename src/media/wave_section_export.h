// Exporting a time section of the current track's audio as a wave file: the track's temporary wave
// is copied between two times into a new file with a 44-byte header. Relies on
// media/wave_section_copy.h, document/wave/wave_header_guard.h, the track table, document/tracks/track_temp_files.h,
// document/tracks/stereo_tracks_setting.h and the track duration. Takes RenderFileMutex
// (render/render_file.h) for its whole run, since the renderer rewrites temporary waves under it.
// Main thread.
#pragma once

#include <cstdint>

// Writes the section [startSeconds, endSeconds) of the current track's temporary wave to outputPath.
// A negative start means the start of the track and a negative end its end (the track's duration);
// times are cut to the track, and an end before the start gives an empty section. The header carries
// the track's source format with the track's channel count when StereoTracksSetting is on, else one
// channel. 1 when written; 0 when there is no current track, it has no temporary wave, or the wave
// cannot be read or the output written.
int32_t WavExportSection(const char16_t* outputPath, double startSeconds, double endSeconds);
