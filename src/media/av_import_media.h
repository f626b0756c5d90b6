// Media import through the FFmpeg libraries, standing for the system media framework: every audio track
// of an AIFF, AAC, M4A or movie file becomes a plain 16-bit stereo 44100 Hz PCM wave file, and a movie's
// first playable video track is copied, without sound and cut to the fep range, into the muted movie the
// video window plays. Relies on media/audio_track_decode.h, media/wav_extensible_to_pcm.h,
// media/muted_video_copy.h (run on a platform task while the sound converts), the shared "FepWaves"
// folder, ShowMessageByKey and the import prompt hook (media/import_prompt.h). Main thread.
#pragma once

#include <cstdint>

#include "media/media_time.h"

// Units of the video path buffer AvImportMedia fills.
constexpr uint32_t kVideoPathUnits = 1024;

// Converts source into wave files and, for a movie, a muted movie.
// Sound: each audio track, whole whatever the range, goes through "<destination>.extensible" into
// destination (one track) or NumberedTrackWavePath(destination, n) (two or more; destination is then not
// written). Picture: the first playable video track, cut to [startSeconds, endSeconds] (negative: open)
// in hundredths, is copied into "<destination without extension>.muted.<extension>"; on success its path
// goes into videoPath (kVideoPathUnits units, may be null; left as it was otherwise). A failed copy
// shows "MGS_QDcouldnotimportvideo" with the file name and 1 (empty range), 2 (no container takes the
// codec) or 3 (the copy failed, shown after the wait). A file with a video extension (IsVideoFileExtension)
// and no picture first asks "MGS_QDnovideofoundinavi" (".avi") or "MGS_QDnovideofound" with the buttons
// "Fep audio only" and "Cancel". A failed track shows "MGS_QDerrorimportingaudiointrack" (two or more
// tracks) or "MGS_QDerrorimportingaudio" and ends the sound; its ".extensible" file stays.
// Returns the number of tracks converted; 0 when the source has no audio track (or cannot be read);
// -1 for "Cancel"; the negative code of WavExtensibleToPcm (-1 also when the track could not be decoded
// or written) when the first track failed. Waits for the picture copy before it returns. Main thread.
int32_t AvImportMedia(const char16_t* source, const char16_t* destination, char16_t* videoPath, float startSeconds,
                      float endSeconds);

// The path, in the "FepWaves" folder of the shared folder, of "%s%u.wav" formatted with the file name of
// sourcePath without folder and extension and number, into destination (kVideoPathUnits units).
void NumberedTrackWavePath(char16_t* destination, uint32_t number, const char16_t* sourcePath);

// True when the path's extension is exactly (case-sensitive) "mp4", "m4v", "mov", "qt", "qtm" or "avi".
bool IsVideoFileExtension(const char16_t* path);
