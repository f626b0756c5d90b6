// The section export of the current track: the frame range from the track's duration and the asked
// times, then the copy under the render-file lock. Relies on media/wave_section_copy.h,
// document/wave/wave_header_guard.h, document/tracks/track_table.h, document/tracks/track_temp_files.h,
// document/tracks/stereo_tracks_setting.h, document/tracks/track_extent.h and render/render_file.h.
// Main thread.
#include "media/wave_section_export.h"

#include <algorithm>

#include "document/render_file_lock.h"
#include "document/tracks/stereo_tracks_setting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/wave/wave_header_guard.h"
#include "media/wave_section_copy.h"
#include "platform/folders.h"

namespace {

// The frame of a time at the rate, as the section's edges are measured: in single precision,
// truncated. Times are not negative here.
uint32_t FrameAt(uint32_t rate, double seconds) {
    const float frame = static_cast<float>(rate) * static_cast<float>(seconds);
    return frame >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(frame);
}

}  // namespace

int32_t WavExportSection(const char16_t* outputPath, double startSeconds, double endSeconds) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->audioTrack == kNoAudioTrack) return 0;
    const WaveFormat format = track->sourceFormat;
    const uint32_t rate = format.sampleRate;
    const double trackEnd = DLTrackDuration(-1) * rate + 0.5001;
    uint32_t endFrame = trackEnd >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(trackEnd);
    // Any negative time stands for the track's edge: a frame before 0 has no meaning.
    uint32_t startFrame = 0;
    if (startSeconds >= 0.0) startFrame = std::min(endFrame, FrameAt(rate, startSeconds));
    if (endSeconds >= 0.0) endFrame = std::min(endFrame, FrameAt(rate, endSeconds));
    const uint16_t channels = StereoTracksSetting ? format.channels : 1;

    MutexGuard lock(&RenderFileMutex);
    char16_t sourcePath[kFolderPathCapacity];
    GetSharedFolderPath(sourcePath, DLTrackTempFileName(track->audioTrack, u"fw", 0).text);
    DLRenderFileMakePlain(0);
    const int32_t result = WaveSectionCopy(sourcePath, outputPath, format, channels, startFrame, endFrame);
    DLRenderFileRestoreHeader(0);
    return result;
}
