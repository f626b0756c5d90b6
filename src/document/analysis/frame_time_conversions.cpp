// Frame, time and sample conversions of a track (see frame_time_conversions.h).
#include "document/analysis/frame_time_conversions.h"

#include "document/notes/note_access.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

namespace {

// The record of a track argument, a negative index meaning the current track; null when the index
// names no counted slot.
const DLTrack* AnalysisTrack(int32_t track) {
    // The sign is tested after the substitution, so a negative DLCurrentTrack also ends as null,
    // and before the cast, which would turn a negative index into a huge unsigned one.
    const int32_t index = track < 0 ? DLCurrentTrack : track;
    if (index < 0 || static_cast<uint32_t>(index) >= DLNumTracks) return nullptr;
    return &DLTracks[index];
}

}  // namespace

uint32_t DLTrackFrameCount(int32_t track) {
    const DLTrack* record = AnalysisTrack(track);
    return record == nullptr ? 0 : record->frameCount;
}

double DLFrameToTime(uint32_t frame, int32_t track) {
    const DLTrack* record = AnalysisTrack(track);
    return record == nullptr ? 0.0 : static_cast<double>(frame) * record->timeStep;
}

double DLFrameEndTime(uint32_t frame, int32_t track) {
    const DLTrack* record = AnalysisTrack(track);
    // The 1 is added in double, so the highest uint32_t frame does not wrap to 0.
    return record == nullptr ? 0.0 : (static_cast<double>(frame) + 1.0) * record->timeStep;
}

double DLTimeToFrameExact(int32_t track, double seconds) {
    const DLTrack* record = AnalysisTrack(track);
    if (record == nullptr || record->timeStep == 0.0) return 0.0;
    // The added millisecond lets a time just short of a frame's start count as in that frame: with
    // a step of 0.01, 0.0295 s gives 3.05, not 2.95.
    const double frame = (seconds + 0.001) / record->timeStep;
    return frame > 0.0 ? frame : 0.0;
}

uint32_t DLFrameToSample(uint32_t frame, int32_t track) {
    const DLTrack* record = AnalysisTrack(track);
    if (record == nullptr) return 0;
    const double sample = DLFrameToTime(frame, track) * static_cast<double>(record->sourceFormat.sampleRate) + 0.5001;
    // Written as a negation so that NaN also gives 0; this and the upper bound keep the cast below
    // in range, where truncation after adding 0.5001 rounds to nearest (10.5 becomes 11).
    if (!(sample > 0.0)) return 0;
    if (sample >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(sample);
}

uint32_t DLSamplesToFrame(uint32_t samples, int32_t track) {
    const DLTrack* record = AnalysisTrack(track);
    if (record == nullptr || record->sourceFormat.sampleRate == 0) return 0;
    const double seconds = static_cast<double>(samples) / static_cast<double>(record->sourceFormat.sampleRate);
    // Every negative track is passed on as -1.
    const int32_t frame = DLTimeToFrame(track < 0 ? -1 : track, seconds);
    return frame < 0 ? 0 : static_cast<uint32_t>(frame);
}

float DLBinToFrequency(uint32_t band) {
    const DLTrack* record = AnalysisTrack(-1);
    if (record == nullptr) return 0.0f;
    // With a step of 10 and an origin of 20, band 3 gives 55.001.
    return (static_cast<float>(band) + 0.5001f) * record->bandStep + record->bandOrigin;
}

double DLLongestTrackDuration() {
    if (DLNumTracks == 0) return 0.0;
    const int32_t best = DLBestTrackIndex();
    return DLFrameToTime(DLTrackFrameCount(best), best);
}
