// The empty temporary wave files (see output_setup.h). Takes RenderFileMutex while it writes the files,
// then WaveFileMutex for the capture write position. Main thread.
#include "audio_io/output_setup.h"

#include <string>
#include <vector>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture_control.h"
#include "document/analysis/capture_work_state.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/render_file_lock.h"
#include "document/wave/wave_writer.h"
#include "engine/fepping/engine_mutexes.h"
#include "platform/folders.h"
#include "platform/mutex.h"
#include "render/render_file.h"

namespace {

std::u16string SharedPath(const char16_t* name) {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, name);
    return path;
}

}  // namespace

int32_t DLCreateTempWaveFiles(int32_t track, bool forRender, uint32_t count, const char16_t* path) {
    if (forRender) return DLCreateRenderFile(count, path);
    WaveFormat format{};
    if (CaptureUnitRunning.load()) {
        GetCurrentCaptureFormat(&format);
    } else {
        // The file takes the recording's own channels: count says how many files, and a header of
        // another channel count would misread every frame the capture writes.
        format = CaptureFormat;
    }
    std::vector<std::u16string> paths;
    if (path != nullptr) {
        paths.emplace_back(path);
    } else {
        const DLTrack* record = DLTrackRecord(track);
        const uint32_t slot = record != nullptr && record->audioTrack != kNoAudioTrack ? record->audioTrack
                                                                                       : static_cast<uint32_t>(track);
        const uint32_t files = count == 0 ? 3 : count;
        for (uint32_t n = 0; n < files; ++n) paths.push_back(SharedPath(DLTrackTempFileName(slot, u"fw", n).text));
    }
    {
        MutexGuard lock(&RenderFileMutex);
        if (DLWaveWriterCreateEmptyFiles(paths, format) != 0) return 1;
    }
    MutexGuard guard(&WaveFileMutex);
    CapturedByteCount = 0;
    CaptureDataSize = 0;
    return 0;
}
