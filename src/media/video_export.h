// Video export: a movie whose picture is the movie a Fep came from and whose sound is the Fep as
// edited. The Fep is rendered into a uniquely named wave file in the system temporary folder, the
// export is set up over that sound and the movie's first video track, and then written in the file
// type the caller picks from the table of types the set-up can write. libavformat and libavcodec
// (media/aac_file_writer.h) stand for the system media framework's composition and export session:
// the picture is copied unchanged and the sound encoded as AAC; the file types are the muxers "mov",
// "mp4" and "ipod" that take the streams ("ipod" alone for sound only), one entry per extension of the
// muxer's own list. The module state (one export set up at a time) is not locked: the three calls
// come from one thread, the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NoteSet;

// One file type the current export can write: the muxer's name and one of its filename extensions.
struct VideoExportFileType {
    std::u16string identifier;
    std::u16string extension;
};

// The file types of the current export, rebuilt by each successful VideoExportCompose.
extern std::vector<VideoExportFileType> VideoExportFileTypes;

// Renders the track (-1 = current) or range in the format (FepRenderToWaveFile) into a new uniquely
// named ".wav" in the system temporary folder and sets the export up over it and the movie at
// videoPath (VideoExportCompose). 1 when the export is set up; 0 when the render wrote no sound or the
// set-up failed (the temporary sound is then deleted).
int32_t VideoExportRenderAudio(const char16_t* videoPath, uint32_t sampleRate, uint16_t channels,
                               uint16_t bitsPerSample, int32_t track, const NoteSet* range);

// Sets the export up: the first audio track of the sound at audioPath, cut to the movie's duration
// when longer, under the first video track of the movie at videoPath (null or empty: sound only), and
// rebuilds VideoExportFileTypes. 1 when set up; 0 when the sound has no audio track or the movie no
// video track, leaving the previous set-up and table in place.
int32_t VideoExportCompose(const char16_t* audioPath, const char16_t* videoPath);

// The index in VideoExportFileTypes of the first entry whose extension equals extension, case and
// width ignored (_wcsicoll); -1 when none does.
int32_t VideoExportFindFileType(const char16_t* extension);

// Writes the set-up export to outputPath in the file type fileType (an identifier of the table). The
// temporary sound is deleted when the export ends, whether or not it succeeded. 1 when the movie was
// written completely; 0 otherwise (also without a set-up or for an identifier not in the table).
int32_t VideoExportRun(const char16_t* fileType, const char16_t* outputPath);
