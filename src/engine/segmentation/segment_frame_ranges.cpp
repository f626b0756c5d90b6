// Frame-to-sample mapping and band levels of the segmentation (see segment_frame_ranges.h): window
// length from the run's bin width, a frame's sample range, the query limits by mode, and the layer
// amplitude of a band record. Reads engine settings and the current track; changes nothing.
#include "engine/segmentation/segment_frame_ranges.h"

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"

float DLBandRecordAmplitude(const DLBandRecord* record, uint32_t layer) {
    if (record == nullptr || layer >= kBandRecordLayers) return 0.0f;
    const float* values = record->layers[layer];
    if (AnalysisChannelSlots == 1) return values[4];
    return static_cast<float>((static_cast<double>(values[4]) + values[5]) * 0.5);
}

uint32_t DLFrameWindowLength() {
    const DLTrack* track = DLTrackRecord(-1);
    const float width = DLBandTable.binWidth;
    if (track == nullptr || !(width > 0.0f)) return 0;
    float samples = static_cast<float>(track->sourceFormat.sampleRate) / width;
    if (samples < 0.0f) samples = 0.0f;
    return static_cast<uint32_t>(samples + 0.5001f);
}

uint32_t DLFrameSampleRange(int32_t frame, int32_t offset, int32_t* start, int32_t* end) {
    const DLTrack* track = DLTrackRecord(-1);
    const int32_t length = static_cast<int32_t>(DLFrameWindowLength());
    const int32_t step = track == nullptr ? 0 : static_cast<int32_t>(track->frameSize);
    *start = step / 2 - length / 2 + step * (frame - offset);
    *end = *start + length;
    return static_cast<uint32_t>(length);
}

void DLSegmentFrequencyLimits(const DLRunSettings& run, float* low, float* high) {
    if (run.modeVoice != 0) {
        *low = run.lowestFrequency;
        *high = 24000.0f;
        return;
    }
    *low = 0.0f;
    *high = 0.0f;
}
