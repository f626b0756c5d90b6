// The bar-line steps that end a file fep (see rhythm_command.h).
#include "document/rhythm_command.h"

#include "document/track_table.h"

void DLDetectRhythmCommand(int32_t keepBars, int32_t ignored, int32_t track) {
    (void)keepBars;
    (void)ignored;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    record->startTime = 0.0f;
}

void DLDefaultBarLines(int32_t first, int32_t second) {
    (void)first;
    (void)second;
}
