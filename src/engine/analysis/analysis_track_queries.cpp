// Track-level figures of the analysis (see analysis_track_queries.h).
#include "engine/analysis/analysis_track_queries.h"

#include "document/note_set.h"
#include "document/track_table.h"

// Each figure is worked out from the track record or note set at the time of the call and nothing
// is cached, so results follow the current fields.
float FrequencyLimitLow = 33.0f;
float FrequencyLimitHigh = 2217.0f;

float DLTrackBinWidth(int32_t track) {
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr || record->frameSize == 0) return 0.0f;
    // frameSize bins span zero to half the sample rate: 44100 Hz with a frame size of 2048 gives
    // 44100 / 4096, about 10.77 Hz.
    return static_cast<float>(record->sourceFormat.sampleRate) / (2.0f * static_cast<float>(record->frameSize));
}

double DLTrackDuration(int32_t track) {
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr) return 0.0;
    if (record->barCount == 0 || record->tables == nullptr) return record->startTime;
    // The cap keeps the index below kMaxBarLines when barCount is larger; barCount is nonzero
    // here, so last - 1 cannot wrap.
    const uint32_t last = record->barCount <= kMaxBarLines ? record->barCount : kMaxBarLines;
    return record->tables->barLineTimes[last - 1];
}

int32_t DLTargetTrack(const NoteSet* set) {
    if (set == nullptr) return -1;
    // Tested before the track field, so a set with Fep id 0 follows the current track even if its
    // own track is negative.
    if (set->fepId == 0) return DLCurrentTrack;
    return set->track < 0 ? -1 : set->track;
}
