// Update Source (see source_file_update.h): the workstation checks, the questions and the backup, the
// render into a temporary file beside the source and its move over the source, and the hand-back to
// the workstation. Main thread.
#include "app/exports/source_file_update.h"

#include <string>

#include "app/exports/hand_over_entry.h"
#include "app/exports/workstation_apps.h"
#include "scripting/host/yes_no_question.h"
#include "audio_io/playback/transport.h"
#include "document/tracks/track_table.h"
#include "media/flac_export.h"
#include "media/media_export_hooks.h"
#include "media/mp3_export.h"
#include "media/ogg_export.h"
#include "media/pro_tools_running.h"
#include "media/running_applications.h"
#include "script_api/stem_export.h"
#include "media/traktor_progress.h"
#include "platform/collation.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"

namespace {

constexpr uint32_t kQuestionUnits = 4096;

// The encoders of the source types Update Source writes.
enum class SourceType { Unsupported, Wave, Mp3, Flac, Ogg };

SourceType TypeOfExtension(const char16_t* extension) {
    if (_wcsicoll(extension, u".wav") == 0) return SourceType::Wave;
    if (_wcsicoll(extension, u".mp3") == 0) return SourceType::Mp3;
    if (_wcsicoll(extension, u".flac") == 0) return SourceType::Flac;
    if (_wcsicoll(extension, u".ogg") == 0 || _wcsicoll(extension, u".oga") == 0) return SourceType::Ogg;
    return SourceType::Unsupported;
}

// The render format: the entry's stored source format, each value that is 0 taken from the track.
struct UpdateFormat {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
};

UpdateFormat FormatOf(const HandOverEntry& entry) {
    const DLTrack* track = DLTrackRecord(entry.track);
    const WaveFormat source = track != nullptr ? track->sourceFormat : WaveFormat{};
    UpdateFormat format{};
    format.rate = entry.sampleRate > 0 ? static_cast<uint32_t>(entry.sampleRate) : source.sampleRate;
    // The renderer mixes at most two channels.
    format.channels = entry.channels > 0 ? static_cast<uint16_t>(entry.channels)
                                         : static_cast<uint16_t>(source.channels >= 2 ? 2 : 1);
    format.bits = entry.bitsPerSample > 0 ? static_cast<uint16_t>(entry.bitsPerSample) : source.bitsPerSample;
    return format;
}

// Renders the track into path with the encoder of the type; true on success.
bool RenderInto(SourceType type, const char16_t* path, const UpdateFormat& format, int32_t track) {
    switch (type) {
        case SourceType::Wave:
            return MediaExportRenderToWave(path, format.rate, format.channels, format.bits, track, nullptr) == 1;
        case SourceType::Mp3: return Mp3Export(path, format.rate, format.channels, format.bits, track, nullptr) == 0;
        case SourceType::Flac: return FlacExport(path, format.rate, format.channels, format.bits, track, nullptr) == 0;
        case SourceType::Ogg: return OggExport(path, format.rate, format.channels, format.bits, track, nullptr) == 0;
        case SourceType::Unsupported: break;
    }
    return false;
}

// The workstation check: false after its message when the Fep's workstation no longer runs;
// *bringToFront tells whether it is to be brought to the front at the end.
bool WorkstationStillRuns(const HandOverEntry& entry, bool* bringToFront) {
    *bringToFront = false;
    if (entry.origin == HandOverOrigin::ProTools) {
        if (ProToolsIsRunning()) return true;
        ShowMessage(0, u"Pro Tools no longer appears to be running.", 0);
        return false;
    }
    if (entry.origin == HandOverOrigin::None || entry.dawBundleId[0] == u'\0' || entry.dawName[0] == u'\0')
        return true;
    if (!ApplicationIsRunning(entry.dawBundleId)) {
        char16_t text[kQuestionUnits];
        fb_swprintf(text, kQuestionUnits, u"%s no longer appears to be running.", entry.dawName);
        ShowMessage(0, text, 0);
        return false;
    }
    *bringToFront = true;
    return true;
}

// The parts of the source path.
struct SourceParts {
    char16_t folder[kSplitPathPartCapacity];
    char16_t name[kSplitPathPartCapacity];
    char16_t extension[kSplitPathPartCapacity];
};

// Renders into a temporary file beside the source, makes the backup when one is due and moves the
// render over the source. False when any step fails; the source and the backup then stay as they were.
bool ReplaceSource(const HandOverEntry& entry, const SourceParts& parts, SourceType type, const UpdateFormat& format,
                   const std::u16string& backup) {
    const std::u16string temporary =
        std::u16string(parts.folder) + u"." + parts.name + u" [Updating]" + parts.extension;
    if (!RenderInto(type, temporary.c_str(), format, entry.track)) {
        if (FileExists(temporary.c_str()) != 0) DeleteFileChecked(temporary.c_str());
        return false;
    }
    if (!backup.empty()) {
        RenameFile(entry.sourcePath, backup.c_str());
        if (FileExists(entry.sourcePath) != 0 || FileExists(backup.c_str()) == 0) {
            DeleteFileChecked(temporary.c_str());
            ShowMessage(0,
                        u"There was a problem creating the back-up file.\n\nPlease ensure the source file is not "
                        u"currently being edited or played back in another app.",
                        0);
            return false;
        }
    }
    if (RenameFile(temporary.c_str(), entry.sourcePath) != nullptr) {
        DeleteFileChecked(temporary.c_str());
        if (!backup.empty()) RenameFile(backup.c_str(), entry.sourcePath);
        ShowMessage(0,
                    u"The source file cannot be replaced.\n\nPlease ensure it is not currently being edited or played "
                    u"back in another app.",
                    0);
        return false;
    }
    return true;
}

// Asks before a Fep of no workstation updates its source. False for No; *backup receives the backup
// to make (empty when one exists already).
bool ConfirmUpdate(const HandOverEntry& entry, const SourceParts& parts, std::u16string* backup) {
    char16_t backupPath[kFolderPathCapacity];
    fb_swprintf(backupPath, kFolderPathCapacity, u"%s%s%s [Original]%s", parts.folder, u"", parts.name,
                parts.extension);
    char16_t question[kQuestionUnits];
    const bool backupExists = FileExists(backupPath) != 0;
    if (backupExists) {
        fb_swprintf(question, kQuestionUnits, u"This will update the following file:\n\n%s\n\nDo you want to go ahead?",
                    entry.sourcePath);
    } else {
        fb_swprintf(question, kQuestionUnits,
                    u"This will update:\n\n%s\n\nA backup '%s [Original]%s' will be created.\n\nDo you want to go "
                    u"ahead?",
                    entry.sourcePath, parts.name, parts.extension);
    }
    if (AskYesNo(question) != kAnswerYes) return false;
    // An existing backup is never overwritten: it keeps the first unedited file.
    *backup = backupExists ? std::u16string() : std::u16string(backupPath);
    return true;
}

}  // namespace

int32_t FepUpdateSourceFile(int32_t fep) {
    HandOverEntry entry{};
    if (!HandOverEntryOf(fep, &entry) || entry.sourcePath == nullptr || entry.sourcePath[0] == u'\0' ||
        entry.track < 0)
        return 0;
    DLStopPlayback(false, false);
    bool bringToFront = false;
    if (!WorkstationStillRuns(entry, &bringToFront)) return 0;

    SourceParts parts{};
    _wsplitpath(entry.sourcePath, nullptr, parts.folder, parts.name, parts.extension);
    const UpdateFormat format = FormatOf(entry);

    if (entry.origin == HandOverOrigin::Traktor) {
        char16_t stemPath[kFolderPathCapacity];
        fb_swprintf(stemPath, kFolderPathCapacity, u"%s%s%s.stem.mp4", u"", parts.folder, parts.name);
        const int32_t exported =
            StemExportRender(stemPath, format.rate, format.channels, format.bits, entry.track, nullptr);
        TraktorWriteProgress(entry.sourcePath, 100);
        if (exported != 0) return 0;
    } else {
        // The extension is tested before anything is asked or touched.
        const SourceType type = TypeOfExtension(parts.extension);
        if (type == SourceType::Unsupported) return 0;
        std::u16string backup;
        if (entry.origin == HandOverOrigin::None && FileExists(entry.sourcePath) != 0 &&
            !ConfirmUpdate(entry, parts, &backup))
            return 0;
        if (!ReplaceSource(entry, parts, type, format, backup)) return 0;
    }

    if (bringToFront || entry.origin == HandOverOrigin::ProTools) DawAppBringToFront(fep);
    if (entry.origin == HandOverOrigin::ProTools) {
        char16_t marker[kFolderPathCapacity];
        GetSharedFolderPath(marker, u"ProToolsTemp");
        if (FileExists(marker) == 0) CreateFolder(marker);
        GetSharedFolderPath(marker, u"ProToolsTemp/source_updated");
        FILE* file = OpenFile(marker, kFileModeWrite, false, 0);
        if (file != nullptr) CloseFile(file);
    }
    return 1;
}
