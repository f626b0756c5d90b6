// Media import through the FFmpeg libraries (see av_import_media.h): the source is probed once for its
// tracks, the picture copy starts on a platform task, the audio tracks are decoded one by one on the
// calling thread and rewritten into plain wave files, then the call waits for the picture.
// Relies on the decoders of this folder, platform/task.h, the shared folders and the message texts.
// Main thread; the picture task touches only its own job record and signals its semaphore last.
#include "media/av_import_media.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/audio_track_decode.h"
#include "media/import_prompt.h"
#include "media/media_internal.h"
#include "media/muted_video_copy.h"
#include "media/wav_extensible_to_pcm.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/path_strings.h"
#include "platform/posix_path.h"
#include "platform/task.h"
#include "platform/wide_format.h"

namespace {

constexpr int32_t kPromptType = 0x21;  // OK and Cancel, informational style
constexpr int32_t kPromptCancel = 2;
constexpr int32_t kVideoRangeFailed = 1;
constexpr int32_t kVideoNoContainer = 2;
constexpr int32_t kVideoCopyFailed = 3;
constexpr int32_t kPictureTaskWeight = 50;

// What the import needs to know of the source before it starts.
struct SourceTracks {
    std::vector<int> videoStreams;  // playable video streams (a decoder, not an attached picture), in order
    std::vector<int> videoCodecs;   // their AVCodecID values
    uint32_t audioTracks = 0;       // audio streams
    int64_t durationHundredths = 0;
};

// An unreadable source has no tracks.
SourceTracks ProbeSource(const std::string& path) {
    SourceTracks tracks;
    AVFormatContext* context = nullptr;
    if (!OpenMediaSource(path, &context)) return tracks;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++tracks.audioTracks;
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
                   (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 &&
                   avcodec_find_decoder(parameters->codec_id) != nullptr) {
            tracks.videoStreams.push_back(static_cast<int>(i));
            tracks.videoCodecs.push_back(static_cast<int>(parameters->codec_id));
        }
    }
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        tracks.durationHundredths = av_rescale(context->duration, 100, AV_TIME_BASE);
    avformat_close_input(&context);
    return tracks;
}

// The extension of the path's last component (after its last "."), empty without one.
std::u16string PathExtension(const char16_t* path) {
    const char16_t* name = PointAfterLastSlash(path);
    const std::u16string text(name);
    const size_t dot = text.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : text.substr(dot + 1);
}

// The picture range {start, duration} in hundredths; false when it holds nothing of the track.
bool PictureRange(float startSeconds, float endSeconds, int64_t durationHundredths, int64_t* start,
                  int64_t* duration) {
    const int64_t d = durationHundredths;
    const int64_t s = CMTimeFromSeconds(startSeconds).value;
    const int64_t e = std::min(CMTimeFromSeconds(endSeconds).value, d);
    if (startSeconds < 0.0f) {
        *start = 0;
        *duration = endSeconds < 0.0f ? d : e;
    } else {
        *start = s;
        *duration = (endSeconds < 0.0f ? d : e) - s;
    }
    return *duration > 0 && *start < d;
}

// One picture copy handed to a platform task; the calling thread reads succeeded after the wait.
struct PictureJob {
    std::string source;
    int stream = -1;
    MutedVideoContainer container{};
    std::string output;
    int64_t start = 0;
    int64_t duration = 0;
    bool succeeded = false;
    SemaphoreId done = nullptr;
};

void RunPictureJob(void* parameter) {
    PictureJob* job = static_cast<PictureJob*>(parameter);
    job->succeeded = CopyMutedVideo(job->source, job->stream, job->container, job->output, job->start, job->duration);
    SignalSemaphore(job->done);
}

// Starts the copy on a task, or runs it here when no task can be made. False when no semaphore exists.
bool StartPictureJob(PictureJob* job) {
    job->done = CreateTaskSemaphore(1, 0);
    if (job->done == nullptr) return false;
    TaskHandle handle;
    if (CreateTask(&handle, RunPictureJob, job, nullptr, false, kPictureTaskWeight) == nullptr || handle.taskId == 0)
        RunPictureJob(job);
    return true;
}

void WaitForPictureJob(PictureJob* job) {
    WaitOnSemaphore(job->done, kWaitForever);
    DestroyTaskSemaphore(job->done);
    job->done = nullptr;
}

// destination without its extension, then ".muted." and extension.
std::u16string MutedMoviePath(const char16_t* destination, const char* extension) {
    std::u16string path(destination);
    const size_t slash = path.rfind(u'/');
    const size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) path.resize(dot);
    path += u".muted.";
    for (const char* unit = extension; *unit != '\0'; ++unit) path += static_cast<char16_t>(*unit);
    return path;
}

// Copies text into destination of kVideoPathUnits units: at most kVideoPathUnits - 1 and the terminator.
void CopyPath(char16_t* destination, const char16_t* text) {
    size_t length = 0;
    while (text[length] != u'\0' && length + 1 < kVideoPathUnits) {
        destination[length] = text[length];
        ++length;
    }
    destination[length] = u'\0';
}

// Asks whether to go on with the sound of a movie file that gave no picture. True for "Fep audio only".
bool AskAudioOnly(const char16_t* fileName, bool isAvi) {
    char16_t format[kMessageByKeyUnits];
    LoadString(0, isAvi ? "MGS_QDnovideofoundinavi" : "MGS_QDnovideofound", format, kMessageByKeyUnits);
    char16_t text[kMessageByKeyUnits];
    fb_swprintf(text, kMessageByKeyUnits, format, fileName);
    const char16_t* const titles[2] = {u"Fep audio only", u"Cancel"};
    return AskImportPrompt(text, u"", kPromptType, titles) != kPromptCancel;
}

}  // namespace

void NumberedTrackWavePath(char16_t* destination, uint32_t number, const char16_t* sourcePath) {
    char16_t title[kPathStringCapacity];
    GetFileTitleNoExt(title, sourcePath);
    char16_t name[kPathStringCapacity + 16];
    fb_swprintf(name, kPathStringCapacity + 16, u"%s%u.wav", title, number);
    GetFepWavesPath(destination, name);
}

bool IsVideoFileExtension(const char16_t* path) {
    static const char16_t* const kExtensions[] = {u"mp4", u"m4v", u"mov", u"qt", u"qtm", u"avi"};
    const std::u16string extension = PathExtension(path);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&extension](const char16_t* known) { return extension == known; });
}

int32_t AvImportMedia(const char16_t* source, const char16_t* destination, char16_t* videoPath, float startSeconds,
                      float endSeconds) {
    const char16_t* fileName = PointAfterLastSlash(source);
    const std::u16string extension = PathExtension(source);
    std::string sourcePath;
    if (!WidePathToPosixString(source, &sourcePath)) sourcePath.clear();
    const SourceTracks tracks = sourcePath.empty() ? SourceTracks() : ProbeSource(sourcePath);

    // Picture: one copy at most, from the first video track that gets one started.
    PictureJob picture;
    std::u16string mutedPath;
    bool pictureStarted = false;
    for (size_t i = 0; i < tracks.videoStreams.size() && !pictureStarted; ++i) {
        if (!PictureRange(startSeconds, endSeconds, tracks.durationHundredths, &picture.start, &picture.duration)) {
            ShowMessageByKey(0, "MGS_QDcouldnotimportvideo", fileName, kVideoRangeFailed);
            continue;
        }
        if (!ChooseMutedVideoContainer(tracks.videoCodecs[i], extension, &picture.container)) {
            ShowMessageByKey(0, "MGS_QDcouldnotimportvideo", fileName, kVideoNoContainer);
            continue;
        }
        mutedPath = MutedMoviePath(destination, picture.container.extension);
        if (!WidePathToPosixString(mutedPath.c_str(), &picture.output)) {
            ShowMessageByKey(0, "MGS_QDcouldnotimportvideo", fileName, kVideoCopyFailed);
            continue;
        }
        picture.source = sourcePath;
        picture.stream = tracks.videoStreams[i];
        pictureStarted = StartPictureJob(&picture);
    }
    if (!pictureStarted && IsVideoFileExtension(source) && !AskAudioOnly(fileName, extension == u"avi")) return -1;

    // Sound: every track from its start, through the extensible file.
    const std::u16string extensiblePath = std::u16string(destination) + u".extensible";
    int32_t result = 0;
    int32_t converted = 0;
    for (uint32_t track = 0; track < tracks.audioTracks; ++track) {
        char16_t target[kVideoPathUnits];
        if (tracks.audioTracks == 1) {
            CopyPath(target, destination);
        } else {
            char16_t folder[kFolderPathCapacity];
            GetFepWavesPath(folder, nullptr);
            if (FileExists(folder) == 0) CreateFolder(folder);
            NumberedTrackWavePath(target, static_cast<uint32_t>(converted), destination);
        }
        result = DecodeAudioTrackToExtensible(sourcePath, track, extensiblePath.c_str())
                     ? WavExtensibleToPcm(extensiblePath.c_str(), target)
                     : kExtensibleNoRiff;
        if (result < 0) {
            if (tracks.audioTracks >= 2) {
                ShowMessageByKey(0, "MGS_QDerrorimportingaudiointrack", converted, fileName, result);
            } else {
                ShowMessageByKey(0, "MGS_QDerrorimportingaudio", fileName, result);
            }
            if (converted > 0) result = 0;
            break;
        }
        ++converted;
    }

    // The picture copy's failure is reported here, on the calling thread, once it has ended.
    if (pictureStarted) {
        WaitForPictureJob(&picture);
        if (!picture.succeeded) {
            ShowMessageByKey(0, "MGS_QDcouldnotimportvideo", fileName, kVideoCopyFailed);
        } else if (videoPath != nullptr) {
            CopyPath(videoPath, mutedPath.c_str());
        }
    }
    return result < 0 ? result : converted;
}
