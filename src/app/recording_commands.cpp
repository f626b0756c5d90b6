// Recording and opening audio into a track (see recording_commands.h). Main thread.
#include "app/recording_commands.h"

#include "audio_io/capture_control.h"
#include "document/feps/fep_loading.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_visibility.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_pending_files.h"
#include "engine/fepping_options.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"

// Admission runs as a chain of checks that stops at the first refusal, and the Fep is created only
// after the last one, so a refused check creates none. The space limit itself is enough:
// 104,857,600 free bytes pass, 104,857,599 do not.
bool OpenAudioSpaceIsEnough(uint64_t freeBytes) { return freeBytes >= kOpenAudioSpareBytes; }

bool DLOpenAudioFile(const char16_t* path, int32_t /*flag*/) {
    // For the track and the stop index a negative value means idle, so index 0 already refuses.
    if (InputLayerTrack >= 0 || CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0 ||
        InputCapturePending || RecordStopIndex.load() >= 0) {
        ShowMessageByKey(0, "ER_DLcapturing");
        return false;
    }
    if (FeppingInProgress) {
        ShowMessageByKey(0, "ER_DLopening");
        return false;
    }
    char16_t shared[kFolderPathCapacity];
    GetSharedFilePath(shared, nullptr);
    if (!OpenAudioSpaceIsEnough(GetFreeDiskSpace(shared))) {
        ShowMessageByKey(0, "ER_DLdiscsp1min");
        return false;
    }
    // The fep runs here, in one process: it can only take one instrument.
    if (!FepperShowOptions(false, 0, true)) return false;
    // The code 0xFFFF keeps the current analysis mode; another code replaces it before the Fep is
    // created.
    if (FepperMaxNotesCode != 0xFFFF) FepAnalysisMode = FepperMaxNotesCode;
    return FepCreate(path, 1, 0, 0) >= 0;
}
