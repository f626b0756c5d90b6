// The exporters' shared steps: the render into "TEMP.fw" and its opening under the render-file lock,
// the frame count, the progress text and the track check. Relies on render/render_file.h,
// media/render_file_input.h, document/wave/wave_header_guard.h, document/tracks/track_table.h,
// document/notes/note_edit_range.h, document/notes/note_set.h, document/tracks/track_extent.h,
// storage/fep_list_lookup.h and the message texts. Main thread.
#include "media/export_render.h"

#include <algorithm>

#include "platform/message_by_key.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/wave/wave_header_guard.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "render/render_file.h"
#include "document/feps/fep_list_queries.h"

namespace {

// Frames of a span of seconds at the rate, rounded; 0 for an empty or negative span.
uint64_t FramesOf(double seconds, uint32_t rate) {
    const double frames = seconds * rate + 0.5;
    return frames >= 1.0 ? static_cast<uint64_t>(frames) : 0;
}

}  // namespace

int32_t ExportTrackIndex(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || (record->flags & kTrackSlotInUse) == 0) return -1;
    return DLResolveTrack(track);
}

int32_t RenderToTempFile(RenderFileInput* input, bool* wasScrambled, uint32_t sampleRate, uint16_t channels,
                         uint16_t bitsPerSample, int32_t track, const NoteSet* range) {
    *input = RenderFileInput{};
    *wasScrambled = false;
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, u"TEMP.fw");
    if (FepRenderToWaveFile(nullptr, sampleRate, channels, bitsPerSample, track, range) != 1) return -1;

    WaitForMutex(&RenderFileMutex, kWaitForever);
    if (DLWaveHeaderIsScrambled(path)) {
        *wasScrambled = true;
        DLRenderFileMakePlain(1);
    }
    if (OpenRenderFileInput(path, input) != 0) {
        if (*wasScrambled) DLRenderFileRestoreHeader(1);
        ReleaseMutex(&RenderFileMutex);
        return -1;
    }
    return 0;
}

void FinishRenderFileRead(RenderFileInput* input, bool wasScrambled) {
    CloseRenderFileInput(input);
    if (wasScrambled) DLRenderFileRestoreHeader(1);
    ReleaseMutex(&RenderFileMutex);
}

uint64_t ExportFrameCount(int32_t track, const NoteSet* range, uint32_t sampleRate) {
    const int32_t index = ExportTrackIndex(track);
    if (index < 0) return 0;
    if (range != nullptr) return FramesOf(static_cast<double>(range->end) - range->start, sampleRate);
    const uint64_t frames = FramesOf(DLTrackDuration(index), sampleRate);
    if (!ExportSelectionSetting || index != DLCurrentTrack) return frames;
    float start;
    float end;
    NoteEditRange(&start, &end, false, nullptr);
    if (end < 0.0f || end - start < DLTracks[index].timeStep * 0.5) return frames;
    // The edges are truncated to frames, as the renderer cuts them.
    const double rate = sampleRate;
    const uint64_t startFrame = std::min(frames, static_cast<uint64_t>(std::max(0.0f, start) * rate));
    const uint64_t endFrame = std::min(frames, static_cast<uint64_t>(end * rate));
    return endFrame > startFrame ? endFrame - startFrame : 0;
}

void ExportProgressText(char16_t* destination, int32_t track) {
    const char16_t* name = FepNameById(FepIdOfTrack(track));
    char16_t format[kExportProgressTextUnits];
    LoadString(0, "MGS_DLexportingf", format, kExportProgressTextUnits);
    fb_swprintf(destination, kExportProgressTextUnits, format, name != nullptr ? name : u"Fep");
}

int32_t ExportThroughRenderFile(RenderFileEncoder encode, const char16_t* outputPath, uint32_t sampleRate,
                                uint16_t channels, uint16_t bitsPerSample, int32_t track, const NoteSet* range) {
    const int32_t index = ExportTrackIndex(track);
    if (index < 0) return -1;
    char16_t progressText[kExportProgressTextUnits];
    ExportProgressText(progressText, index);
    RenderFileInput input;
    bool wasScrambled = false;
    if (RenderToTempFile(&input, &wasScrambled, sampleRate, channels, bitsPerSample, index, range) != 0) {
        ShowMessageByKey(0, "ER_DLODLSaveError");
        return -1;
    }
    // The frame count is taken at the rate the render file was written at: a rate of 0 asks the renderer
    // for its own format, and counting at 0 Hz would export nothing. The lock stays held until the
    // encoder has read the whole render file.
    const uint64_t frameCount = ExportFrameCount(index, range, input.sampleRate);
    if (frameCount == 0 && input.dataFrames > 0) {
        // Rendered sound that the export would drop: say so rather than write an empty file.
        FinishRenderFileRead(&input, wasScrambled);
        ShowMessageByKey(0, "ER_DLODLSaveError");
        return -1;
    }
    const int32_t result = encode(input, frameCount, outputPath, progressText);
    FinishRenderFileRead(&input, wasScrambled);
    return result;
}
