// The muted movie of the media import: one video stream of a movie copied unchanged (no decoding) into
// a new movie file without sound, cut to a time range in hundredths of a second. libavformat stands for
// the system media framework's passthrough export; the container is the first muxer of a fixed table
// that takes the stream's codec. No state; each call runs on one thread (the import runs the copy on a
// platform task while the sound converts).
#pragma once

#include <cstdint>
#include <string>

// One container the copy can write: the muxer's name and the filename extension it gives.
struct MutedVideoContainer {
    const char* muxer;      // libavformat output format name
    const char* extension;  // without the dot
};

// Picks the container for a stream of codec codecId (an AVCodecID) among "mov" (.mov), "mp4" (.mp4)
// and "ipod" (.m4v), in that order, keeping those whose muxer takes the codec: the first whose
// extension equals sourceExtension exactly wins, else the first kept. False when none takes the codec.
bool ChooseMutedVideoContainer(int codecId, const std::u16string& sourceExtension, MutedVideoContainer* chosen);

// Copies the video stream streamIndex of sourcePath (a UTF-8 file-system path) into outputPath with
// container's muxer, from the keyframe at or before startHundredths up to the frames that begin before
// startHundredths + durationHundredths (times from the start of the file), its timestamps moved to
// begin at 0. Returns true when the movie was written completely; false, after removing a partial
// file, when anything failed.
bool CopyMutedVideo(const std::string& sourcePath, int streamIndex, const MutedVideoContainer& container,
                    const std::string& outputPath, int64_t startHundredths, int64_t durationHundredths);
