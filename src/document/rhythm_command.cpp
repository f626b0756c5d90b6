// The detect-rhythm command (see rhythm_command.h).
#include "document/rhythm_command.h"

#include "document/track_table.h"

namespace {

DetectRhythmHook InstalledDetector = nullptr;

}  // namespace

DetectRhythmHook SetDetectRhythmHook(DetectRhythmHook hook) {
    const DetectRhythmHook previous = InstalledDetector;
    InstalledDetector = hook;
    return previous;
}

void DLDetectRhythmCommand(int32_t keepBars, int32_t ignored, int32_t track) {
    (void)ignored;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    record->startTime = 0.0f;
    // A negative keepBars becomes 0, since the cast alone would turn -1 into 4294967295. The
    // detector runs after startTime is 0, gets track as passed in, -1 included, and its result is
    // dropped.
    if (InstalledDetector != nullptr) InstalledDetector(keepBars > 0 ? static_cast<uint32_t>(keepBars) : 0, 0, 0, track);
}
