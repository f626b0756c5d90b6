// Renders into the render file and onto destinations (see render_file.h). The render file is made and
// filled under RenderFileMutex (by DLCreateRenderFile and DLWriteRenderBlock); a destination is
// touched only once the render is complete. Main thread.
#include "render/render_file.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/message_box.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/wave/wave_header_guard.h"
#include "document/wave/wave_writer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/posix_path.h"
#include "platform/settings_store.h"
#include "render/render_chunks.h"

bool ExportSelectionSetting = false;

namespace {

constexpr char16_t kCreateFailedText[] =
    u"The audio rendering file could not be created.\n\nPlease save your work, restart the computer and try again.";
constexpr char16_t kTooLargeText[] =
    u"Sorry, a WAV file cannot be created for the selected duration, sample-rate and bit-depth.\n\nPlease choose a "
    u"lower sample-rate or bit-depth, or export a shorter selection.";
constexpr char16_t kSettingsGroup[] = u"General settings";
constexpr char16_t kLastExportKey[] = u"DL Last export path";
// Beside the destination while a copy is made, so the old file stays until the copy is whole.
constexpr char16_t kCopySuffix[] = u".partial";

int32_t RoundFrames(double value) { return static_cast<int32_t>(value + 0.5); }

// True when both paths name one file: the same text, or the same file on disk.
bool SameFile(const char16_t* a, const char16_t* b) {
    if (std::u16string(a) == std::u16string(b)) return true;
    std::string first;
    std::string second;
    if (!WidePathToPosixString(a, &first) || !WidePathToPosixString(b, &second)) return false;
    std::error_code error;
    return std::filesystem::equivalent(first, second, error) && !error;
}

void DeleteIfThere(const char16_t* path) {
    if (FileExists(path) != 0) DeleteFileChecked(path);
}

// Puts the finished render file at dest: a rename, else a copy beside dest renamed over it. The render
// file is removed only when dest holds a complete copy. True when dest holds the render.
bool MoveRenderTo(const char16_t* renderPath, const char16_t* dest) {
    if (RenameFile(renderPath, dest) == nullptr && FileExists(dest) != 0) return true;
    const std::u16string partial = std::u16string(dest) + kCopySuffix;
    if (CopyFile(renderPath, partial.c_str()) != nullptr || RenameFile(partial.c_str(), dest) != nullptr) {
        DeleteIfThere(partial.c_str());
        return false;
    }
    DeleteFileChecked(renderPath);
    return true;
}

}  // namespace

bool RenderSizeFits(uint64_t frames, uint32_t channels, uint32_t bits) {
    return static_cast<uint64_t>(bits / 8) * channels * frames < kMaxRenderDataBytes;
}

int32_t DLRenderTrackToWav(const NoteSet* source, const char16_t* dest, uint32_t flags, bool singleTrack,
                           uint32_t rate, uint32_t channels, uint32_t bits, int32_t track, double t0, double t1) {
    const int32_t index = source != nullptr ? DLTargetTrack(source) : DLResolveTrack(track);
    const DLTrack* record = DLTrackRecord(index);
    if (record == nullptr || (record->flags & kTrackSlotInUse) == 0) return 0;
    // A width the writer cannot write is refused before any file is touched.
    if (!DLSetPlaybackFormat(rate, channels, bits)) return 0;
    if (t1 < 0.0) {
        t0 = 0.0;
        t1 = DLTrackDuration(index);
    } else {
        t0 = std::max(0.0, t0);
    }

    char16_t renderPath[kFolderPathCapacity];
    GetSharedFolderPath(renderPath, u"TEMP.fw");
    DeleteIfThere(renderPath);
    if (DLCreateRenderFile(OutputFormat.channels, nullptr) != 0) {
        ShowMessage(0, kCreateFailedText, 0);
        return 0;
    }
    const double outputRate = OutputFormat.sampleRate;
    const double frames = t1 * outputRate + 0.5;
    if (frames >= 2147483647.0 ||
        !RenderSizeFits(static_cast<uint64_t>(std::max(0.0, frames)), OutputFormat.channels, OutputFormat.bitsPerSample)) {
        ShowMessage(0, kTooLargeText, 0);
        DeleteIfThere(renderPath);
        return 0;
    }
    if (DLRenderRange(RoundFrames(t0 * outputRate), static_cast<int32_t>(frames), source, flags, singleTrack, index) !=
        1) {
        DeleteIfThere(renderPath);
        return 0;
    }
    if (dest == nullptr) return 1;
    DLRenderFileMakePlain(1);
    if (SameFile(dest, renderPath)) return 1;
    return MoveRenderTo(renderPath, dest) ? 1 : 0;
}

int32_t FepRenderToWaveFile(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t bits, int32_t track,
                            const NoteSet* range) {
    const int32_t index = DLResolveTrack(track);
    const DLTrack* record = DLTrackRecord(index);
    if (record == nullptr || (record->flags & kTrackSlotInUse) == 0) return 0;

    const NoteSet* source = nullptr;
    double t0 = 0.0;
    double t1 = -1.0;
    if (range != nullptr) {
        t0 = std::max(0.0f, range->start);
        t1 = std::max(t0, static_cast<double>(range->end));
        if (range->count > 0) source = range;
    } else if (ExportSelectionSetting) {
        if (index != DLCurrentTrack) return 0;
        float editStart = 0.0f;
        float editEnd = -1.0f;
        NoteEditRange(&editStart, &editEnd, false, nullptr);
        if (editEnd >= 0.0f && editEnd - editStart >= record->timeStep * 0.5) {
            t0 = std::max(0.0f, editStart);
            t1 = editEnd;
        }
        source = NoteSelectionSet;
    }
    const int32_t rendered = DLRenderTrackToWav(source, dest, 0, true, rate, channels, bits, index, t0, t1);
    if (rendered == 1 && dest != nullptr && track == -1) WriteSettingString(kSettingsGroup, kLastExportKey, dest, 0);
    return rendered;
}

int32_t DLCreateRenderFile(uint32_t channels, const char16_t* path) {
    WaveFormat format{};
    if (!MakeOutputFormat(&format, OutputFormat.sampleRate, channels != 0 ? channels : OutputFormat.channels,
                          OutputFormat.bitsPerSample)) {
        return 1;
    }
    char16_t renderPath[kFolderPathCapacity];
    if (path == nullptr) GetSharedFolderPath(renderPath, u"TEMP.fw");
    MutexGuard lock(&RenderFileMutex);
    return DLWaveWriterCreateEmptyFiles({path != nullptr ? path : renderPath}, format);
}

const char16_t* LastExportedPath() { return ReadSettingString(kSettingsGroup, kLastExportKey, u"", 0); }
