// The output format and the empty temporary wave files (see output_setup.h). Takes RenderFileMutex
// while it writes the files, then WaveFileMutex for the capture write position. Main thread.
#include "audio_io/output_setup.h"

#include <string>
#include <vector>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture_control.h"
#include "document/analysis/capture_work_state.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "engine/fepping/engine_mutexes.h"
#include "media/wave_writer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/mutex.h"
#include "render/output_format.h"
#include "render/render_file.h"

namespace {

std::u16string SharedPath(const char16_t* name) {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, name);
    return path;
}

}  // namespace

bool DLSetPlaybackFormat(uint32_t rate, uint32_t channels, uint32_t bits) {
    return MakeOutputFormat(&OutputFormat, rate, channels, bits);
}

int32_t DLCreateTempWaveFiles(int32_t track, bool forRender, uint32_t count, const char16_t* path) {
    WaveFormat format{};
    if (forRender) {
        if (!MakeOutputFormat(&format, OutputFormat.sampleRate, count != 0 ? count : OutputFormat.channels,
                              OutputFormat.bitsPerSample)) {
            return 1;
        }
    } else if (CaptureUnitRunning.load()) {
        GetCurrentCaptureFormat(&format);
    } else {
        // The file takes the recording's own channels: count says how many files, and a header of
        // another channel count would misread every frame the capture writes.
        format = CaptureFormat;
    }
    std::vector<std::u16string> paths;
    if (path != nullptr) {
        paths.emplace_back(path);
    } else if (forRender) {
        paths.push_back(SharedPath(u"TEMP.fw"));
    } else {
        const DLTrack* record = DLTrackRecord(track);
        const uint32_t slot = record != nullptr && record->audioTrack != kNoAudioTrack ? record->audioTrack
                                                                                       : static_cast<uint32_t>(track);
        const uint32_t files = count == 0 ? 3 : count;
        for (uint32_t n = 0; n < files; ++n) paths.push_back(SharedPath(DLTrackTempFileName(slot, u"fw", n).text));
    }
    {
        MutexGuard lock(&RenderFileMutex);
        for (const std::u16string& file : paths) {
            DLWaveWriter writer;
            DLWaveWriterInit(&writer);
            if (DLWaveWriterOpen(&writer, file.c_str(), &format, kWaveWriterModeHeader) != 0) {
                if (FileExists(file.c_str()) != 0) DeleteFileChecked(file.c_str());
                return 1;
            }
            DLWaveWriterClose(&writer);
        }
    }
    if (!forRender) {
        MutexGuard guard(&WaveFileMutex);
        CapturedByteCount = 0;
        CaptureDataSize = 0;
    }
    return 0;
}
