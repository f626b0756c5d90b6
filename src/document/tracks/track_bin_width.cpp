// The frequency step of one spectral bin of a track (see track_bin_width.h).
#include "document/tracks/track_bin_width.h"

#include "document/tracks/track_table.h"

float DLTrackBinWidth(int32_t track) {
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr || record->frameSize == 0) return 0.0f;
    return static_cast<float>(record->sourceFormat.sampleRate) / (2.0f * static_cast<float>(record->frameSize));
}
