// Video export (see video_export.h): the temporary sound, the set-up kept between the three calls and
// the file-type table. Main thread.
#include "media/video_export.h"

#include <cstdlib>
#include <unistd.h>

#include "media/aac_file_writer.h"
#include "media/codec_temp_files.h"
#include "media/media_export_hooks.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/system_string.h"

// Rebuilt together with setUp, so the identifiers VideoExportRun accepts always belong to the
// set-up it writes. An index from VideoExportFindFileType holds only until the next successful
// VideoExportCompose.
std::vector<VideoExportFileType> VideoExportFileTypes;

namespace {

// The order counts: entries enter the table muxer by muxer and VideoExportFindFileType returns the
// first match, so an extension that two muxers list resolves to the earlier one.
constexpr const char* kMovieMuxers[] = {"mov", "mp4", "ipod"};
constexpr const char* kSoundOnlyMuxer = "ipod";

// The render target of the current export; empty when none.
std::u16string temporarySoundPath;

// The set-up export: its sound and movie (UTF-8), the sound's rate and channels.
struct VideoExportSetUp {
    bool made = false;
    std::string soundPath;
    std::string videoPath;
    uint32_t rate = 0;
    uint16_t channels = 0;
};
// Replaced as a whole by a successful VideoExportCompose and read by VideoExportRun.
VideoExportSetUp setUp;

// Widens byte by byte, which is exact for 7-bit names such as muxers and extensions but does not
// decode UTF-8. The unsigned step keeps a byte above 127 from being sign-extended.
std::u16string Wide(const std::string& text) {
    std::u16string wide;
    for (char unit : text) wide += static_cast<char16_t>(static_cast<unsigned char>(unit));
    return wide;
}

// Makes a new, uniquely named, empty ".wav" in the system temporary folder (owner only); empty when
// it cannot be made.
std::u16string MakeTemporarySoundPath() {
    std::string path;
    if (!CodecPath(TempFolderFile16(u"korvo_video_sound_XXXXXX.wav").c_str(), &path)) return {};
    // Fills in the six X characters inside path itself and creates the file, which reserves the
    // name. The 4 is the length of ".wav", the suffix left untouched.
    const int descriptor = mkstemps(path.data(), 4);
    if (descriptor < 0) return {};
    // Only the name is needed from here on; the renderer gets the path, not the descriptor.
    close(descriptor);
    return Utf8ToWide(path);
}

void DeleteTemporarySound() {
    if (!temporarySoundPath.empty()) DeleteFileChecked(temporarySoundPath.c_str());
    // Clearing the path makes a second call do nothing.
    temporarySoundPath.clear();
}

}  // namespace

int32_t VideoExportRenderAudio(const char16_t* videoPath, uint32_t sampleRate, uint16_t channels,
                               uint16_t bitsPerSample, int32_t track, const NoteSet* range) {
    // The previous export's sound is forgotten, not deleted: its export deleted it.
    temporarySoundPath = MakeTemporarySoundPath();
    if (temporarySoundPath.empty()) return 0;
    MediaExportRenderToWave(temporarySoundPath.c_str(), sampleRate, channels, bitsPerSample, track, range);
    // The render reports nothing here; a file without usable sound is caught by the format test in
    // VideoExportCompose. On success the file must stay, since VideoExportRun still reads it and
    // then deletes it.
    const int32_t made = VideoExportCompose(temporarySoundPath.c_str(), videoPath);
    if (made == 0) DeleteTemporarySound();
    return made;
}

int32_t VideoExportCompose(const char16_t* audioPath, const char16_t* videoPath) {
    // Everything is gathered in a local first, so each early return leaves setUp and the table as
    // they were.
    VideoExportSetUp next;
    uint32_t rate = 0;
    uint16_t channels = 0;
    if (!CodecPath(audioPath, &next.soundPath) || !FirstAudioFormat(next.soundPath, &rate, &channels) || rate == 0 ||
        channels == 0)
        return 0;
    // -1 stands for sound only, and next.videoPath then stays empty.
    int videoCodec = -1;
    if (videoPath != nullptr && videoPath[0] != u'\0') {
        if (!CodecPath(videoPath, &next.videoPath)) return 0;
        videoCodec = FirstVideoCodec(next.videoPath);
        if (videoCodec < 0) return 0;
    }
    next.rate = rate;
    // More than two channels are written as two: 6 becomes 2, while 1 stays 1.
    next.channels = channels > 2 ? 2 : channels;
    next.made = true;
    setUp = next;

    VideoExportFileTypes.clear();
    const auto add = [](const char* muxer, int codec) {
        // A muxer that cannot hold AAC beside this picture codec adds no entry. The table can
        // therefore end up empty although the set-up succeeds, and VideoExportRun then finds no
        // type to write.
        if (!MuxerTakesAacWith(muxer, codec)) return;
        for (const std::string& extension : MuxerExtensions(muxer))
            VideoExportFileTypes.push_back({Wide(muxer), Wide(extension)});
    };
    if (videoCodec < 0) {
        add(kSoundOnlyMuxer, -1);
    } else {
        for (const char* muxer : kMovieMuxers) add(muxer, videoCodec);
    }
    return 1;
}

int32_t VideoExportFindFileType(const char16_t* extension) {
    for (size_t i = 0; i < VideoExportFileTypes.size(); ++i)
        if (_wcsicoll(VideoExportFileTypes[i].extension.c_str(), extension) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t VideoExportRun(const char16_t* fileType, const char16_t* outputPath) {
    std::string muxer;
    // A muxer has one entry per extension, so several may match; all give the same name. The
    // comparison is exact, and a null or unknown type leaves muxer empty, which stops the write
    // below.
    for (const VideoExportFileType& type : VideoExportFileTypes)
        if (fileType != nullptr && type.identifier == fileType) muxer = WideToUtf8(fileType);
    std::string output;
    const bool written = setUp.made && !muxer.empty() && CodecPath(outputPath, &output) &&
                         WriteAacMedia(setUp.soundPath, setUp.videoPath, muxer.c_str(), output, setUp.rate,
                                       setUp.channels);
    // Runs after the write because the writer reads this file. Only VideoExportRenderAudio sets
    // the path, so a sound the caller gave straight to VideoExportCompose is not deleted.
    DeleteTemporarySound();
    return written ? 1 : 0;
}
